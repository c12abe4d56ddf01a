#pragma once

// Driving the real program window under a virtual X server as a user would: finding what is
// shown, clicking it, and answering the dialogs that run their own event loop. Whatever opens
// such a dialog only returns once it is answered, so the answers come from timers started
// before the action that opens them.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace WindowDriver {

// Shown on screen: every ancestor visible and opaque, a size of its own.
inline bool shown(QQuickItem *item)
{
    for (QQuickItem *i = item; i; i = i->parentItem()) {
        if (!i->isVisible() || i->opacity() <= 0.0)
            return false;
    }
    return item->width() > 0 && item->height() > 0;
}

inline void collect(QQuickItem *root, const std::function<bool(QQuickItem *)> &match,
                    QList<QQuickItem *> *found)
{
    for (QQuickItem *child : root->childItems()) {
        if (match(child) && shown(child))
            found->append(child);
        collect(child, match, found);
    }
}

// The last shown item (dialogs lie on top, along the visual tree) that matches.
inline QQuickItem *findLast(QQuickWindow *window, const std::function<bool(QQuickItem *)> &match)
{
    QList<QQuickItem *> found;
    collect(window->contentItem(), match, &found);
    return found.isEmpty() ? nullptr : found.last();
}

// The last shown item whose text or objectName is `key`.
inline QQuickItem *find(QQuickWindow *window, const QString &key)
{
    return findLast(window, [&](QQuickItem *i) {
        return i->objectName() == key || i->property("text").toString() == key;
    });
}

inline QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

inline void click(QQuickWindow *window, QQuickItem *item, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mouseClick(window, Qt::LeftButton, modifiers, centreOf(item));
}

// Clicks the shown item that reads `text` (or is named so) once enabled and faded in.
inline bool clickText(QQuickWindow *window, const QString &text, int timeoutMs = 10000)
{
    QQuickItem *found = nullptr;
    if (!QTest::qWaitFor([&] { return (found = find(window, text)) != nullptr && found->isEnabled(); },
                         timeoutMs))
        return false;
    QTest::qWait(400);
    if (!(found = find(window, text)))
        return false;
    click(window, found);
    QTest::qWait(50);
    return true;
}

// Answers each message box with `button` as it shows; keeps the title and text of each.
class BoxAnswerer
{
public:
    explicit BoxAnswerer(QMessageBox::StandardButton button, std::function<void(QMessageBox *)> seenHook = {})
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, button, seenHook] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (!box || !box->isVisible() || m_answered.contains(box) || !box->button(button))
                    continue;
                m_answered << box;
                seen << box->windowTitle() + QLatin1Char('|') + box->text();
                if (seenHook)
                    seenHook(box);
                QTest::mouseClick(box->button(button), Qt::LeftButton);
            }
        });
        m_timer.start(150);
    }
    QStringList seen;

private:
    QTimer m_timer;
    QList<QPointer<QMessageBox>> m_answered;
};

// Answers Qt's own file dialog as a user does: pastes `entry` into its file name field (Ctrl+V)
// and presses Enter once "Open" or "Choose" is enabled. Absolute paths are pasted, not typed:
// typed one key at a time, every folder on the way gets selected in the dialog's view and taken
// as part of the answer.
class FileDialogAnswerer
{
public:
    FileDialogAnswerer(const QString &entry, std::function<void(QFileDialog *)> seenHook = {})
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, entry, seenHook] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QFileDialog *>(widget);
                if (!dialog || !dialog->isVisible() || m_answered.contains(dialog))
                    continue;
                QPointer<QLineEdit> field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                if (!field || !field->isVisible())
                    continue;
                m_answered << dialog;
                titles << dialog->windowTitle();
                field->setFocus();
                field->selectAll();
                QGuiApplication::clipboard()->setText(entry);
                QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
                // The dialog reads folders in the background: Enter counts once its button is enabled.
                (void)QTest::qWaitFor([&] { return !field || acceptEnabled(dialog); }, 5000);
                if (!field)
                    continue;
                if (seenHook)
                    seenHook(dialog);
                QTest::keyClick(field, Qt::Key_Return);
            }
        });
        m_timer.start(150);
    }
    QStringList titles;

private:
    static bool acceptEnabled(QFileDialog *dialog)
    {
        auto *box = dialog->findChild<QDialogButtonBox *>();
        if (!box)
            return false;
        for (QAbstractButton *button : box->buttons()) {
            if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
                return button->isEnabled();
        }
        return false;
    }

    QTimer m_timer;
    QList<QPointer<QFileDialog>> m_answered;
};

} // namespace WindowDriver
