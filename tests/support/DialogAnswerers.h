#pragma once

// Answering Qt's own dialogs (message boxes, file dialogs) as a person does. Whatever opens such a
// dialog returns only once it is answered, so the answers come from timers started before the
// action that opens them; each answerer tells the flow's watch which dialogs it takes, and the
// watch fails the test at once on a dialog none takes. A person types only into the window that
// has the keys: an answerer waits until the dialog's window is active and its field has the keys
// before typing, and looks at what the dialog would take before pressing its button. One that
// cannot answer fails the test with what the dialog showed, and closes it: it never leaves a
// dialog open for the test to wait on. Part of the window driver.
#include "FlowWatch.h"
#include "KyWait.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace WindowDriver {

// Waits until the dialog's window is active, asking the window system again each second as a
// person clicks a window that did not come forward: a window system refuses the keys to a window
// it has not mapped yet, and a busy machine maps late. False after `timeoutMs`.
inline bool activated(QWidget *window, int timeoutMs = 20000)
{
    const QPointer<QWidget> kept(window);
    QElapsedTimer clock;
    clock.start();
    while (kept && !kept->isActiveWindow()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        kept->raise();
        kept->activateWindow();
        (void)KyWait::until([&] { return !kept || kept->isActiveWindow(); }, 1000);
    }
    return kept;
}

// Puts `text` into a line field of a dialog as a person does: the dialog's window active, a click
// into the field, which then has the keys, everything in it selected and the text pasted over it
// (Ctrl+A, Ctrl+V). Pasted rather than typed: typed one key at a time, an absolute path gets every
// folder on the way completed in a file dialog. True once the field holds the text, with the keys.
inline bool pasteInto(QLineEdit *field, const QString &text, int timeoutMs = 20000)
{
    const QPointer<QLineEdit> kept(field);
    const QString where = QStringLiteral("the field of \"%1\"").arg(field->window()->windowTitle());
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!kept || !activated(kept->window(), timeoutMs))
            return false;
        if (!kept->hasFocus()) {
            FlowWatch::event(QStringLiteral("click into ") + where);
            QTest::mouseClick(kept, Qt::LeftButton, Qt::NoModifier, kept->rect().center());
            if (!KyWait::until([&] { return !kept || kept->hasFocus(); }, 2000))
                continue;
        }
        QGuiApplication::clipboard()->setText(text);
        if (!KyWait::until([&] { return QGuiApplication::clipboard()->text() == text; }, 2000) || !kept)
            continue;
        FlowWatch::event(QStringLiteral("Ctrl+A, then \"%1\" pasted with Ctrl+V into %2").arg(text, where));
        QTest::keyClick(kept, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(kept, Qt::Key_V, Qt::ControlModifier);
        if (KyWait::until([&] { return !kept || (kept->text() == text && kept->hasFocus()); }, 2000))
            return kept;
    }
    return false;
}

// The dialog's button that accepts ("Open", "Save", "Choose").
inline QAbstractButton *acceptButton(QFileDialog *dialog)
{
    auto *box = dialog->findChild<QDialogButtonBox *>();
    if (!box)
        return nullptr;
    for (QAbstractButton *button : box->buttons()) {
        if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
            return button;
    }
    return nullptr;
}

// The same file, named either way (a link on the way, a folder's path with a last "/").
inline bool samePath(const QString &one, const QString &other)
{
    const auto canonical = [](const QString &path) {
        const QFileInfo info(QDir::cleanPath(path));
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
    };
    return QDir::cleanPath(one) == QDir::cleanPath(other) || canonical(one) == canonical(other);
}

// The file dialog's button would take `entry` (a path, or a name in the dialog's folder) and that
// alone, whatever its list still holds selected; with the dialog's own suffix added when it adds one.
inline bool takes(QFileDialog *dialog, const QString &entry)
{
    const QStringList files = dialog->selectedFiles();
    if (files.size() != 1)
        return false;
    const QString wanted = dialog->directory().absoluteFilePath(entry);
    return samePath(files.first(), wanted) ||
           (!dialog->defaultSuffix().isEmpty() &&
            samePath(files.first(), wanted + QLatin1Char('.') + dialog->defaultSuffix()));
}

// Forgets the dialogs no longer shown: one shown again (a dialog kept between uses) is new.
template<class Dialog>
void keepShown(QList<QPointer<Dialog>> *dialogs)
{
    dialogs->erase(
        std::remove_if(dialogs->begin(), dialogs->end(),
                       [](const QPointer<Dialog> &dialog) { return !dialog || !dialog->isVisible(); }),
        dialogs->end());
}

// Fails the test with `why` and what the dialog shows, then closes it, so that what opened it returns.
inline void giveUpOn(QDialog *dialog, const QString &why)
{
    const QPointer<QDialog> kept(dialog);
    FlowWatch::fail(kept ? QStringLiteral("%1: %2").arg(why, FlowWatch::describe(kept)) : why);
    if (kept && kept->isVisible())
        kept->reject();
}

// Clicks the dialog's button and waits until the dialog has closed; what the click opens over it
// meanwhile (a question) is left to its answerer. The click is given again when the dialog stayed.
inline bool closeWith(QDialog *dialog, QAbstractButton *button, int timeoutMs = 30000)
{
    const QPointer<QDialog> kept(dialog);
    const QPointer<QAbstractButton> pressed(button);
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!kept || !kept->isVisible())
            return true;
        if (!pressed || !pressed->isEnabled())
            return false;
        FlowWatch::event(QStringLiteral("click on \"%1\" of \"%2\"")
                             .arg(pressed->text().remove(QLatin1Char('&')), kept->windowTitle()));
        QTest::mouseClick(pressed, Qt::LeftButton);
        if (KyWait::until([&] { return !kept || !kept->isVisible(); }, timeoutMs / 3))
            return true;
    }
    return !kept || !kept->isVisible();
}

// Answers each message box with `button` as it shows; keeps the title and text of each.
class BoxAnswerer
{
public:
    explicit BoxAnswerer(QMessageBox::StandardButton button, std::function<void(QMessageBox *)> seenHook = {})
        : m_button(button)
        , m_seenHook(std::move(seenHook))
    {
        m_claim = FlowWatch::claim([this](QWidget *widget) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            return box && box->button(m_button) && !m_failed.contains(box);
        });
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answerShown(); });
        m_timer.start(150);
    }
    ~BoxAnswerer() { FlowWatch::release(m_claim); }
    BoxAnswerer(const BoxAnswerer &) = delete;
    BoxAnswerer &operator=(const BoxAnswerer &) = delete;

    // Waits until `count` boxes have been answered; false after `timeoutMs`.
    bool answered(int count = 1, int timeoutMs = 60000) const
    {
        return KyWait::until([&] { return seen.size() >= count; }, timeoutMs);
    }

    // "Title|text" of each box, as read: the word joiners that keep names whole on a line are not seen.
    QStringList seen;

private:
    void answerShown()
    {
        keepShown(&m_answered);
        keepShown(&m_failed);
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible() || m_answered.contains(box) || !box->button(m_button))
                continue;
            m_answered << box;
            seen << box->windowTitle() + QLatin1Char('|') + QString(box->text()).remove(QChar(0x2060));
            const QPointer<QMessageBox> kept(box);
            if (m_seenHook)
                m_seenHook(box);
            if (kept && !closeWith(kept, kept->button(m_button))) {
                m_failed << kept;
                giveUpOn(kept, QStringLiteral("The message box stayed open after its button was clicked"));
            }
            // What the answer did may have closed or opened other windows: the next tick looks again.
            return;
        }
    }

    QMessageBox::StandardButton m_button;
    std::function<void(QMessageBox *)> m_seenHook;
    QTimer m_timer;
    QList<QPointer<QMessageBox>> m_answered;
    QList<QPointer<QMessageBox>> m_failed;
    int m_claim = 0;
};

// Answers Qt's own file dialog as a person does: `entry` (a path, or a name in the dialog's
// folder) pasted into its name field once the dialog has the keys, then, once the dialog would
// take that file and its button is enabled (it reads folders in the background), a click on
// "Save", "Open" or "Choose". A null `entry` presses Escape instead (the dialog cancelled). The
// file the dialog's list holds selected is never what gets written: the field with the keys
// unselects it as the name is pasted, and the button is clicked only once the dialog takes the
// name pasted. What each dialog showed as it opened, before any answer, is kept: its title, its
// folder and its name field; `seenHook` runs once the name is in, before the click.
class FileDialogAnswerer
{
public:
    FileDialogAnswerer(const QString &entry, std::function<void(QFileDialog *)> seenHook = {})
        : m_entry(entry)
        , m_seenHook(std::move(seenHook))
    {
        m_claim = FlowWatch::claim([this](QWidget *widget) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            return dialog && !m_failed.contains(dialog);
        });
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answerShown(); });
        m_timer.start(150);
    }
    ~FileDialogAnswerer() { FlowWatch::release(m_claim); }
    FileDialogAnswerer(const FileDialogAnswerer &) = delete;
    FileDialogAnswerer &operator=(const FileDialogAnswerer &) = delete;

    // Waits until `count` dialogs have shown; false after `timeoutMs`.
    bool shown(int count = 1, int timeoutMs = 60000) const
    {
        return KyWait::until([&] { return titles.size() >= count; }, timeoutMs);
    }

    QStringList titles;
    QStringList folders;
    QStringList names;

private:
    void answerShown()
    {
        keepShown(&m_seen);
        keepShown(&m_failed);
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            if (!dialog || !dialog->isVisible() || m_seen.contains(dialog))
                continue;
            auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!field || !field->isVisible())
                continue;
            m_seen << dialog;
            titles << dialog->windowTitle();
            folders << dialog->directory().absolutePath();
            names << field->text();
            answer(dialog, field);
            return;
        }
    }

    void answer(QFileDialog *dialog, QLineEdit *field)
    {
        const QPointer<QFileDialog> kept(dialog);
        const QPointer<QLineEdit> name(field);
        if (m_entry.isNull()) {
            if (!activated(dialog))
                return giveUp(kept, QStringLiteral("The file dialog never became active"));
            if (m_seenHook)
                m_seenHook(dialog);
            if (!kept || !name)
                return;
            FlowWatch::event(QStringLiteral("Escape in \"%1\"").arg(kept->windowTitle()));
            QTest::keyClick(name, Qt::Key_Escape);
            if (!KyWait::until([&] { return !kept || !kept->isVisible(); }, 10000))
                giveUp(kept, QStringLiteral("Escape did not close the file dialog"));
            return;
        }
        bool hooked = false;
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!kept || !name || !kept->isVisible())
                return;
            if (!pasteInto(name, m_entry))
                continue;
            // The dialog reads what was pasted (and folders, in the background) before it takes it.
            QAbstractButton *button = acceptButton(kept);
            if (!KyWait::until(
                    [&] {
                        return !kept || (button && button->isEnabled() && name && name->text() == m_entry &&
                                         (m_entry.contains(QLatin1Char('"')) || takes(kept, m_entry)));
                    },
                    10000))
                continue;
            if (!kept)
                return;
            if (m_seenHook && !hooked) {
                hooked = true;
                m_seenHook(kept);
            }
            if (closeWith(kept, button))
                return;
        }
        giveUp(kept, QStringLiteral("The file dialog did not take \"%1\"").arg(m_entry));
    }

    void giveUp(const QPointer<QFileDialog> &dialog, const QString &why)
    {
        if (!dialog || !dialog->isVisible())
            return;
        m_failed << dialog;
        giveUpOn(dialog, why);
    }

    QString m_entry;
    std::function<void(QFileDialog *)> m_seenHook;
    QTimer m_timer;
    QList<QPointer<QFileDialog>> m_seen;
    QList<QPointer<QFileDialog>> m_failed;
    int m_claim = 0;
};

// Answers Qt's own open dialog with a whole folder, as a user who brings a library does: the
// folder's path pasted into the name field and "Open" clicked (the dialog goes into it), then,
// once the folder's `count` files are listed, a click in the list, Ctrl+A and a click on "Open".
class FolderSelectionAnswerer
{
public:
    // `beforeOpen` runs just before the click on "Open".
    FolderSelectionAnswerer(const QString &folder, int count, std::function<void()> beforeOpen = {})
        : m_folder(folder)
        , m_count(count)
        , m_beforeOpen(std::move(beforeOpen))
    {
        // The first file dialog shown, alone.
        m_claim = FlowWatch::claim([this](QWidget *widget) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            return dialog && !m_failed.contains(dialog) && (m_timer.isActive() || dialog == m_current);
        });
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answerShown(); });
        m_timer.start(150);
    }
    ~FolderSelectionAnswerer() { FlowWatch::release(m_claim); }
    FolderSelectionAnswerer(const FolderSelectionAnswerer &) = delete;
    FolderSelectionAnswerer &operator=(const FolderSelectionAnswerer &) = delete;

    QStringList titles;
    // How many files the list held selected when "Open" was clicked.
    int selected = 0;

private:
    void answerShown()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!field || !field->isVisible())
                continue;
            titles << dialog->windowTitle();
            m_current = dialog;
            m_timer.stop();
            answer(dialog, field);
            return;
        }
    }

    // The view the dialog shows (a list or the detailed view) once it lists the folder's files.
    QAbstractItemView *listed(QFileDialog *dialog) const
    {
        QAbstractItemView *list = nullptr;
        for (QAbstractItemView *view : dialog->findChildren<QAbstractItemView *>()) {
            if (view->isVisible() && (view->objectName() == QLatin1String("listView") ||
                                      view->objectName() == QLatin1String("treeView")))
                list = view;
        }
        return list && QDir(dialog->directory()) == QDir(m_folder) && list->model() &&
                       list->model()->rowCount(list->rootIndex()) == m_count
                   ? list
                   : nullptr;
    }

    void answer(QFileDialog *dialog, QLineEdit *field)
    {
        const QPointer<QFileDialog> kept(dialog);
        QAbstractButton *open = acceptButton(dialog);
        // Into the folder: its path pasted, "Open" clicked once the dialog has read it.
        if (!pasteInto(field, m_folder) ||
            !KyWait::until([&] { return !kept || (open && open->isEnabled() && takes(kept, m_folder)); },
                           10000))
            return giveUp(kept, QStringLiteral("The open dialog did not take the folder %1").arg(m_folder));
        if (!kept)
            return;
        FlowWatch::event(QStringLiteral("click on \"%1\" to go into %2").arg(open->text(), m_folder));
        QTest::mouseClick(open, Qt::LeftButton);
        // The folder is read in the background, then sorted, into the view.
        QAbstractItemView *list = nullptr;
        if (!KyWait::until([&] { return !kept || (list = listed(kept)) != nullptr; }, 60000) || !kept)
            return giveUp(
                kept,
                QStringLiteral("The open dialog did not list the %1 files of %2").arg(m_count).arg(m_folder));
        for (int attempt = 0; attempt < 3 && selected != m_count; ++attempt) {
            FlowWatch::event(QStringLiteral("click on the first file of %1, then Ctrl+A").arg(m_folder));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualRect(list->model()->index(0, 0, list->rootIndex())).center());
            QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
            (void)KyWait::until(
                [&] { return !kept || list->selectionModel()->selectedRows().size() == m_count; }, 5000);
            if (!kept)
                return;
            selected = list->selectionModel()->selectedRows().size();
        }
        if (!KyWait::until([&] { return !kept || open->isEnabled(); }, 10000) || !kept)
            return giveUp(kept, QStringLiteral("\"Open\" stayed disabled with the files selected"));
        if (m_beforeOpen)
            m_beforeOpen();
        if (kept && !closeWith(kept, open))
            giveUp(kept, QStringLiteral("The open dialog stayed open after \"Open\""));
    }

    void giveUp(const QPointer<QFileDialog> &dialog, const QString &why)
    {
        if (!dialog || !dialog->isVisible())
            return;
        m_failed << dialog;
        giveUpOn(dialog, why);
    }

    QString m_folder;
    int m_count;
    std::function<void()> m_beforeOpen;
    QTimer m_timer;
    QPointer<QFileDialog> m_current;
    QList<QPointer<QFileDialog>> m_failed;
    int m_claim = 0;
};

// A dialog the test looks over itself (its labels, its list) before it closes it: found once
// shown, and left to the test while this lives.
template<class Dialog>
class HeldDialog
{
public:
    HeldDialog()
    {
        m_claim = FlowWatch::claim([](QWidget *widget) { return qobject_cast<Dialog *>(widget) != nullptr; });
    }
    ~HeldDialog() { FlowWatch::release(m_claim); }
    HeldDialog(const HeldDialog &) = delete;
    HeldDialog &operator=(const HeldDialog &) = delete;

    // The dialog once it shows; nullptr after `timeoutMs`.
    Dialog *wait(int timeoutMs = 10000)
    {
        Dialog *found = nullptr;
        (void)KyWait::until(
            [&] {
                for (QWidget *widget : QApplication::topLevelWidgets()) {
                    if ((found = qobject_cast<Dialog *>(widget)) && found->isVisible())
                        return true;
                }
                found = nullptr;
                return false;
            },
            timeoutMs);
        return found;
    }

private:
    int m_claim = 0;
};

} // namespace WindowDriver
