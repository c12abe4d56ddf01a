#include "../support/KyWait.h"
#include "../support/StandInWindow.h"
#include "../support/WindowDriver.h"
#include "MessageDialog.h"
#include "MessageDialogAnnouncer.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "UiDoubles.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace {

// One message of the French translation source, as patterns of its English text and its
// French translation (placeholders match anything).
struct SourceText
{
    // The English text as written, placeholders included; it serves the failure message, not the
    // matching.
    QString source;
    QRegularExpression english;
    // A shown text that matches one of these as well as the English pattern is not reported.
    QList<QRegularExpression> french;
};

// Turns a translation text into a pattern for the whole of a shown string: the literal parts are
// escaped and each placeholder becomes a wildcard. "Page %1 of %n" matches "Page A of 12" but not
// "Page A of B", nor "Page A of 12 now".
QRegularExpression patternOf(const QString &text)
{
    // Covers %1 to %99 and %n, each with an optional L as in %L1. A percent sign followed by
    // anything else, as in "100%", stays literal text.
    static const QRegularExpression placeholder(QStringLiteral("%L?(n|[1-9][0-9]?)"));
    QString pattern;
    int last = 0;
    QRegularExpressionMatchIterator it = placeholder.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        pattern += QRegularExpression::escape(text.mid(last, match.capturedStart() - last));
        // The count of %n is held to digits, while a numbered argument can be any text, even an
        // empty one.
        pattern += match.captured(1) == QLatin1String("n") ? QStringLiteral("\\d+") : QStringLiteral(".*");
        last = match.capturedEnd();
    }
    // The tail after the last placeholder; with no placeholder `last` is still 0 and the whole
    // text is taken literally.
    pattern += QRegularExpression::escape(text.mid(last));
    // Anchored so that a short source such as "Save" does not match inside "Save logs". The dot
    // option lets an argument that holds line breaks match too.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::DotMatchesEverythingOption);
}

// The messages whose French differs from the English: showing their English text means
// the interface missed its translation.
QList<SourceText> readFrenchSource(const QString &path)
{
    // A file that cannot be opened gives an empty list, with which no text would ever be reported;
    // initTestCase checks the size for that reason.
    QList<SourceText> texts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    QXmlStreamReader xml(&file);
    QString source;
    QStringList translations;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("message")) {
            // Both are reset at each message, or one without a translation would inherit the texts
            // of the message before it.
            source.clear();
            translations.clear();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("translation")) {
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (!text.trimmed().isEmpty())
                translations << text;
        } else if (xml.isStartElement() && xml.name() == QLatin1String("numerusform")) {
            translations << xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            // A message without a translation, or whose only translation equals its source, cannot
            // show whether the French was used, so it gives no entry.
            if (translations.isEmpty() || translations == QStringList{source})
                continue;
            // A source that is little more than its placeholders ("L%1", "%1 s") matches any text
            // and says nothing about the language shown.
            static const QRegularExpression placeholders(QStringLiteral("%L?(n|[1-9][0-9]?)"));
            // "%1 s" leaves "s" once its placeholder is removed, one character, and is dropped. A
            // short source without a percent sign, such as "No", is kept, since it matches only
            // itself.
            if (QString(source).remove(placeholders).trimmed().size() < 3 &&
                source.contains(QLatin1Char('%')))
                continue;
            SourceText text{source, patternOf(source), {}};
            for (const QString &translation : qAsConst(translations))
                text.french << patternOf(translation);
            texts << text;
        }
    }
    return texts;
}

// Walks the item tree depth first, a parent's text before its children's, and appends to `texts`
// without clearing it. `item` must not be null.
void collectTexts(QQuickItem *item, QStringList *texts)
{
    // isVisible() already takes the ancestors into account, but opacity() is the item's own value.
    // Returning here, before the children, is what leaves out everything under a fully faded item.
    if (!item->isVisible() || item->opacity() <= 0.0)
        return;
    // An item without a "text" property gives an invalid variant, which the type check below turns
    // away, as it does a "text" that is not a string.
    const QVariant text = item->property("text");
    // Read as a user reads it: without the word joiners that keep names whole on a line.
    const QString read = text.toString().remove(QChar(0x2060));
    // Blank texts are left out, but the others are added untrimmed, so a leading or trailing space
    // counts when the anchored patterns are tried.
    if (text.userType() == QMetaType::QString && !read.trimmed().isEmpty())
        *texts << read;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collectTexts(child, texts);
}

} // namespace

// The window as a French-speaking user first sees it: started in "fr_FR", each page the
// window tests show must hold no English text that the French source translates.
class TestFrenchWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pagesShowNoEnglish_data();
    void pagesShowNoEnglish();
    void modalsShowNoEnglish_data();
    void modalsShowNoEnglish();
    void accountFormAtSmallestSize_data();
    void accountFormAtSmallestSize();
    void qtDialogsSpeakFrench();
    void soundEditorTabs();
    void languageNamesWhole();
    // Qt Test runs the slots in the order they are declared. This one removes the translations and
    // does not restore them, so it has to stay last.
    void englishWindowIsCaught();

private:
    // Without `from`, the texts of the whole main window are taken.
    QStringList visibleTexts(QQuickItem *from = nullptr) const;
    // Opens the modal and returns the layer once it shows it, faded in; nullptr otherwise.
    QQuickItem *openModal(ModalWindow *modal) const
    {
        modal->open();
        return m_main.dialogView() ? m_main.modalLayer() : nullptr;
    }
    QStringList untranslated(const QStringList &texts) const;
    void showPage(const QString &button, int section);
    void screenshot(const QString &name);

    QQuickWindow *mainWindow() const { return m_main.window(); }

    StandInWindow m_main;
    // Obtained from m_main once it is prepared, and reset when the window is closed.
    UiDoubles *m_doubles = nullptr;
    // Filled once in initTestCase; untranslated() compares every text with it.
    QList<SourceText> m_french;
};

// The order counts: the window is prepared in French, the translation source read, the doubles
// filled, and only then is the window shown, so the pages have their rows from the start.
void TestFrenchWindow::initTestCase()
{
    // prepare() and show() answer with an error text, empty on success, which becomes the failure
    // message.
    const QString prepared = m_main.prepare(QStringLiteral("fr_FR"));
    QVERIFY2(prepared.isEmpty(), qPrintable(prepared));
    m_french = readFrenchSource(QStringLiteral(KY_SOURCE_DIR "/resources/translation/di-zorurev_fr.ts"));
    // With few or no messages read, the checks for English would pass whatever the window showed,
    // so a wrong path or a file that no longer parses has to fail here.
    QVERIFY(m_french.size() > 100);

    m_doubles = m_main.doubles();
    m_doubles->mainManager->setDevMode(true);
    m_doubles->mainManager->setNbDeviceConnected(2);
    m_doubles->soundManager->setNbSoundUpdates(3);
    m_doubles->worldManager->setNbUpdatedGames(120);
    // Lists and rows as the library shows them: every kind of row the pages draw.
    const auto lists = [](FakeListModel *defaults, FakeListModel *custom, const QString &all) {
        defaults->appendRow({{"displayString", all}, {"type", 2}});
        defaults->appendRow({{"displayString", QStringLiteral("Official")}, {"type", 3}});
        defaults->appendRow({{"displayString", QStringLiteral("My ri-diror O")},
                             {"type", 4},
                             {"deviceType", 3},
                             {"deviceConnected", true}});
        custom->appendRow({{"displayString", QStringLiteral("Live set")}, {"type", 1}});
    };
    lists(m_doubles->soundDefaultLists, m_doubles->soundLists, QStringLiteral("Tous les ze-vorods"));
    lists(m_doubles->musicDefaultLists, m_doubles->musicLists, QStringLiteral("Tous les ky-musics"));
    const QStringList sounds{"Grand piano", "Warm pad", "Analog bass", "Glass bells"};
    // Each row shows another state: "Grand piano" is plain, "Warm pad" (1) new, "Analog bass" (2)
    // updatable and "Glass bells" (3) not compatible.
    for (int i = 0; i < sounds.size(); ++i)
        m_doubles->sounds->appendRow({{"displayString", sounds[i]},
                                      {"indexInDevice", i},
                                      {"hasData", true},
                                      {"isNew", i == 1},
                                      {"isUpdatable", i == 2},
                                      {"isCompatible", i != 3}});
    // An empty place, at index 4 right after the four sounds at 0 to 3; it has no name to show.
    m_doubles->sounds->appendRow({{"indexInDevice", 4}, {"isEmpty", true}});
    // Selects "Analog bass", the updatable sound.
    m_doubles->sounds->select(2);
    m_doubles->musics->appendRow(
        {{"displayString", QStringLiteral("Morning loop")}, {"indexInDevice", 0}, {"hasData", true}});
    m_doubles->musics->appendRow(
        {{"displayString", QStringLiteral("Night drive")}, {"indexInDevice", 1}, {"hasData", true}});
    m_doubles->musics->select(0);
    m_doubles->devices->appendRow({{"displayString", QStringLiteral("My ri-diror O")}, {"type", 3}});

    const QString shown = m_main.show();
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void TestFrenchWindow::cleanupTestCase()
{
    m_main.close();
    m_doubles = nullptr;
}

QStringList TestFrenchWindow::visibleTexts(QQuickItem *from) const
{
    QStringList texts;
    collectTexts(from ? from : mainWindow()->contentItem(), &texts);
    return texts;
}

// Returns one line for each shown text that matches a message's English pattern and none of that
// same message's French ones. Texts that match no message, such as names of sounds, pass
// unreported.
QStringList TestFrenchWindow::untranslated(const QStringList &texts) const
{
    QStringList found;
    for (const QString &text : texts) {
        for (const SourceText &source : m_french) {
            if (!source.english.match(text).hasMatch())
                continue;
            // A wildcard can make the English pattern fit good French: with the source "Type %1"
            // and the French "Type de %1", the text "Type de piano" matches both and must not be
            // reported.
            const bool alsoFrench = std::any_of(
                source.french.cbegin(), source.french.cend(),
                [&text](const QRegularExpression &french) { return french.match(text).hasMatch(); });
            // Both values go into a single arg() call, because `source.source` and the shown text
            // may themselves hold "%1" or "%2", which chained calls would replace.
            if (!alsoFrench)
                found << QStringLiteral("\"%1\" (source \"%2\")").arg(text, source.source);
        }
    }
    // The same text can show in several places, or the same source stand in several messages; one
    // line is enough.
    found.removeDuplicates();
    return found;
}

// A failed QVERIFY2 returns from this helper only: the test is marked as failed, but the caller's
// next lines still run.
void TestFrenchWindow::showPage(const QString &button, int section)
{
    QVERIFY2(WindowDriver::showPage(mainWindow(), button, section), qPrintable(button));
}

// Pictures for a person to look at, taken when KY_FRENCH_SCREENSHOTS names a folder.
void TestFrenchWindow::screenshot(const QString &name)
{
    // The name gains a prefix and a suffix, so "account_form_page2" is saved as
    // "fr_account_form_page2.png".
    QVERIFY(WindowDriver::saveForViewing(mainWindow(), "KY_FRENCH_SCREENSHOTS",
                                         QStringLiteral("fr_%1.png").arg(name), 400));
}

// Each row is a button to press and a section, with -1 where no section is asked for. The row
// names also become the screenshot names, so two rows must not share one.
void TestFrenchWindow::pagesShowNoEnglish_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("section");
    QTest::newRow("ky-music") << "musicButton" << -1;
    QTest::newRow("ze-vorod") << "soundButton" << -1;
    QTest::newRow("ze-vorod, instrument list") << "soundButton" << 2;
    QTest::newRow("di-radud") << "deviceButton" << -1;
    QTest::newRow("settings") << "settingsButton" << 0;
    QTest::newRow("settings, interface") << "settingsButton" << 1;
    QTest::newRow("settings, updates") << "settingsButton" << 2;
    QTest::newRow("settings, ze-vorods") << "settingsButton" << 3;
    QTest::newRow("settings, va-reze") << "settingsButton" << 4;
    QTest::newRow("profile") << "profileButton" << -1;
    QTest::newRow("ky-community") << "communityButton" << -1;
    QTest::newRow("va-reze") << "worldButton" << -1;
}

void TestFrenchWindow::pagesShowNoEnglish()
{
    QFETCH(QString, button);
    QFETCH(int, section);
    showPage(button, section);
    const QStringList texts = visibleTexts();
    // An empty list holds no English either, so a page that drew nothing would pass the next
    // check.
    QVERIFY(!texts.isEmpty());
    const QStringList english = untranslated(texts);
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1Char('\n'))));
    // The comma with its space is replaced first, giving "settings_updates" for "settings,
    // updates"; replacing the spaces first would leave the comma in the file name.
    screenshot(QString::fromLatin1(QTest::currentDataTag())
                   .replace(QLatin1String(", "), QLatin1String("_"))
                   .replace(' ', '_'));
}

// The body is translated here, since its argument can only be filled in after the translation is
// looked up. Titles and buttons stay in English as lookup keys, and the test translates them.
void TestFrenchWindow::modalsShowNoEnglish_data()
{
    // Two of the program's own modals, built with its texts as their code builds them.
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<bool>("applyToAll");
    QTest::newRow("import conflict") << "ThreadLocal"
                                     << "Conflict"
                                     << QCoreApplication::translate(
                                            "ThreadLocal",
                                            "You already have a ze-vorod named %1. What do you want to do?")
                                            .arg(QStringLiteral("Grand piano"))
                                     << QStringList{"Cancel", "Replace", "Keep both"} << true;
    QTest::newRow("welcome") << "MainManager"
                             << "Welcome to di-zorurev!"
                             << QCoreApplication::translate(
                                    "MainManager", "This software is the link between your velto devices "
                                                   "and the ky-community.\n\nFirst, please create your "
                                                   "account.")
                             << QStringList{"Create your account", "I already have an account"} << false;
}

void TestFrenchWindow::modalsShowNoEnglish()
{
    QFETCH(QString, context);
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(QStringList, buttons);
    QFETCH(bool, applyToAll);
    showPage(QStringLiteral("soundButton"), -1);
    // Kept in a variable because translate() takes a plain character pointer, and several calls
    // below use it.
    const QByteArray contextName = context.toLatin1();
    ModalWindow *modal = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Simple);
    modal->setIconType(ModalWindow::Modal_Sound);
    // A key that is not found comes back as the English text itself, so a title or button reworded
    // in only one place shows up as untranslated.
    modal->setTitle(QCoreApplication::translate(contextName, title.toUtf8()));
    modal->setOneBodyData(QStringLiteral("text"), body);
    QStringList shownButtons;
    for (const QString &button : qAsConst(buttons))
        shownButtons << QCoreApplication::translate(contextName, button.toUtf8());
    modal->setButtons(shownButtons);
    modal->setDefaultButton(-1);
    modal->setHasApplyToAllCheckBox(applyToAll);
    modal->setDeleteAfterClose(true);
    QQuickItem *layer = openModal(modal);
    QVERIFY(layer);

    // Only the modal's layer is read; the page behind it has its own test.
    const QStringList texts = visibleTexts(layer);
    const QStringList english = untranslated(texts);
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1Char('\n'))));
    // Finding the title proves that the layer really shows this modal, as an empty layer would
    // pass the check above. It is read before the dialogs close, because the modal is set to be
    // deleted after closing.
    QVERIFY2(texts.contains(modal->title()), qPrintable(texts.join(QLatin1Char('|'))));
    screenshot(QStringLiteral("modal_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    // The window is shared, so the modal has to be gone before the next row or test begins.
    QVERIFY(m_main.closeDialogs());
}

// The page counts from 0, the row names from 1: page 1 is "page 2", and its screenshot is
// "account_form_page2".
void TestFrenchWindow::accountFormAtSmallestSize_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("page 2") << 1;
    QTest::newRow("page 3") << 2;
}

// The account form's pages of choices in French, in the window at its smallest size.
void TestFrenchWindow::accountFormAtSmallestSize()
{
    QFETCH(int, page);
    auto *window = mainWindow();
    // Remembered so that the later tests get the window back at its usual size.
    const QSize usual = window->size();
    QVERIFY(WindowDriver::resizeTo(window, window->minimumSize()));
    ModalWindow *modal = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Register);
    modal->setOneBodyData(QStringLiteral("currentPage"), page);
    modal->setDeleteAfterClose(true);
    QQuickItem *layer = openModal(modal);
    QVERIFY(layer);
    // Only the language is checked here; how the longer French texts fit at this size is left to
    // the screenshot.
    const QStringList english = untranslated(visibleTexts(layer));
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1Char('\n'))));
    screenshot(QStringLiteral("account_form_page%1").arg(page + 1));
    QVERIFY(m_main.closeDialogs());
    QVERIFY(WindowDriver::resizeTo(window, usual));
}

// These dialogs take their words from Qt rather than from the program's translation source, so the
// expected French is written out here instead of going through untranslated().
void TestFrenchWindow::qtDialogsSpeakFrench()
{
    auto *window = mainWindow();
    // A question of the program's: Qt's message box, its buttons in French; "Non" answers it.
    const auto relay = connect(
        MessageDialogAnnouncer::getInstance(), &MessageDialogAnnouncer::showMessageDialog,
        m_doubles->mainManager,
        [this](int boxId, int icon, QString title, QString text, QString info, QString details, int buttons) {
            // The announcer's request is passed on unchanged through the double's signal of the
            // same name. The connection lasts for this one question and is removed below.
            emit m_doubles->mainManager->showMessageDialog(boxId, icon, title, text, info, details, buttons);
        });
    QStringList buttons;
    {
        // Must exist before question() is called, because that call returns only with the answer.
        // The callback reads the button labels while the box is open.
        WindowDriver::BoxAnswerer answerer(QMessageBox::No, [&buttons](QMessageBox *box) {
            for (QAbstractButton *button : box->buttons())
                buttons << button->text();
            const QString folder = qEnvironmentVariable("KY_FRENCH_SCREENSHOTS");
            if (!folder.isEmpty())
                QVERIFY(box->grab().save(folder + QStringLiteral("/fr_message_box.png")));
        });
        const int role = MessageDialog::question(QStringLiteral("Validation"), QStringLiteral("Continuer ?"),
                                                 QString(), QString());
        // The role shows that the answer came from the "No" button, whatever its label says.
        QCOMPARE(role, int(QMessageBox::NoRole));
    }
    disconnect(relay);
    // The order of the buttons depends on the platform's style, so the labels are sorted before
    // they are compared.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"&Non", "&Oui"}));

    // The profile page's "Changer..." opens Qt's file dialog, in French; Escape closes it.
    showPage(QStringLiteral("profileButton"), -1);
    // Set up before the click that opens the dialog, so that it is ready to catch it.
    WindowDriver::HeldDialog<QFileDialog> held;
    QVERIFY(WindowDriver::clickText(window, QStringLiteral("Changer...")));
    QFileDialog *dialog = held.wait();
    QVERIFY(dialog);
    // "lookInLabel" belongs to Qt's own file dialog; a native dialog of the platform has no such
    // child, and the test would stop at the next line.
    auto *lookIn = dialog->findChild<QLabel *>(QStringLiteral("lookInLabel"));
    QVERIFY(lookIn);
    QCOMPARE(lookIn->text(), QStringLiteral("Voir dans :"));
    // Its files' sizes and dates read as French writes them, though the system's language is
    // not French.
    QTemporaryDir listed;
    // The file must be open for setFileTime() to work, which is why it is closed only after its
    // date is set.
    QFile file(listed.filePath(QStringLiteral("boucle.wav")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 10752 is 10.5 times 1024, so the size shows a decimal, which French writes with a comma.
    QCOMPARE(file.write(QByteArray(10752, '\0')), qint64(10752));
    // Written out before the date is set, since bytes still buffered would reach the disk at
    // close() and renew the modification time.
    QVERIFY(file.flush());
    // A day above 12 and an afternoon hour, so that the order of day and month and the 24-hour
    // clock both show in the text.
    const QDateTime modified(QDate(2025, 12, 15), QTime(14, 3));
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();
    dialog->setDirectory(listed.path());
    auto *files = dialog->findChild<QFileSystemModel *>();
    QVERIFY(files);
    QModelIndex entry;
    // The model lists folders in the background, so the entry is looked up again at each try until
    // it exists and its size is filled in. Column 1 holds the size and column 3 the modification
    // date.
    QTRY_VERIFY_WITH_TIMEOUT((entry = files->index(file.fileName())).isValid() &&
                                 !files->data(entry.siblingAtColumn(1)).toString().isEmpty(),
                             10000);
    // French is named outright because main() sets the system's locale to something else; a
    // default locale would not be a sound reference.
    const QLocale french(QLocale::French, QLocale::France);
    QCOMPARE(files->data(entry.siblingAtColumn(1)).toString(), french.formattedDataSize(10752));
    QCOMPARE(files->data(entry.siblingAtColumn(3)).toString(),
             french.toString(modified, QLocale::ShortFormat));
    QStringList texts;
    for (QAbstractButton *button : dialog->findChild<QDialogButtonBox *>()->buttons())
        texts << button->text();
    // The mnemonic marks are removed and the labels sorted, so neither the choice of shortcut
    // letters nor the order of the buttons matters.
    texts.replaceInStrings(QStringLiteral("&"), QString());
    texts.sort();
    QCOMPARE(texts, (QStringList{"Annuler", "Ouvrir"}));
    const QString folder = qEnvironmentVariable("KY_FRENCH_SCREENSHOTS");
    if (!folder.isEmpty())
        QVERIFY(dialog->grab().save(folder + QStringLiteral("/fr_file_dialog.png")));
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(!dialog->isVisible());
}

void TestFrenchWindow::soundEditorTabs()
{
    // The info window of the ze-vorod page names its tabs in French.
    showPage(QStringLiteral("soundButton"), -1);
    QQuickItem *page = nullptr;
    // The macro evaluates its expression again at each try, so the assignment inside it refreshes
    // `page` until the item is found; the same pattern is used for the info window below.
    QTRY_VERIFY((page = mainWindow()->findChild<QQuickItem *>(QStringLiteral("soundPage"))) != nullptr);
    // The method is called by name, so renaming it in the page fails here when the test runs, not
    // at compile time.
    QVERIFY(QMetaObject::invokeMethod(page, "openInfoWindow"));
    QQuickWindow *info = nullptr;
    QTRY_VERIFY((info = WindowDriver::otherWindowWith(mainWindow(), QStringLiteral("soundEditMenu"))) !=
                nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(info));
    // A ze-vorod of the library under edition, as the sound manager gives it.
    QQmlComponent component(m_main.engine());
    component.setData(
        "import QtQuick 2.15\nQtObject { property bool hasData: true; property bool isLocal: true; "
        "property string displayString: \"Grand piano\"; property var presets: []; "
        "property var layers: [] }",
        QUrl());
    // The test owns this object and the menu is handed only a pointer to it, so it has to live
    // until the checks below are done.
    std::unique_ptr<QObject> sound(component.create());
    QVERIFY2(sound, qPrintable(component.errorString()));
    WindowDriver::find(info, QStringLiteral("soundEditMenu"))
        ->setProperty("model", QVariant::fromValue(sound.get()));
    // The tabs are waited for only once the menu has its model.
    QTRY_VERIFY(WindowDriver::find(info, QStringLiteral("soundEditTabs")));
    // The info window is a window of its own, so its content is passed explicitly; without it the
    // main window would be read.
    const QStringList texts = visibleTexts(info->contentItem());
    for (const QString &tab :
         {QStringLiteral("Infos"), QStringLiteral("Éditeur d'échantillons"), QStringLiteral("Préréglages")})
        QVERIFY2(texts.contains(tab), qPrintable(texts.join(QLatin1Char('|'))));
    // The tab names are compared exactly rather than through the patterns, and the English
    // "Presets" is ruled out by name.
    QVERIFY2(!texts.contains(QStringLiteral("Presets")), qPrintable(texts.join(QLatin1Char('|'))));
    const QString folder = qEnvironmentVariable("KY_FRENCH_SCREENSHOTS");
    if (!folder.isEmpty()) {
        WindowDriver::waitAtRest(400);
        QVERIFY(info->grabWindow().save(folder + QStringLiteral("/fr_sound_editor.png")));
    }
    QVERIFY(QMetaObject::invokeMethod(page, "closeInfoWindow"));
    QTRY_VERIFY(!info->isVisible());
}

void TestFrenchWindow::languageNamesWhole()
{
    // Each language's name shows whole in the settings' box, the longest one too.
    showPage(QStringLiteral("settingsButton"), 1);
    auto *box = mainWindow()->findChild<QQuickItem *>(QStringLiteral("languageBox"));
    QVERIFY(box);
    const QStringList names = box->property("model").toStringList();
    // Keeps the loop below from passing on an empty list, and has to follow when a language is
    // added.
    QCOMPARE(names.size(), 2);
    // The index at the start, set back at the end so that the box is left as it was found.
    const int shown = box->property("currentIndex").toInt();
    for (int i = 0; i < names.size(); ++i) {
        box->setProperty("currentIndex", i);
        QQuickItem *label = nullptr;
        // Several items may carry the same text; asking for a "truncated" property picks the one
        // that draws it and can tell whether it was cut. The search is repeated until the new name
        // has reached the label.
        QTRY_VERIFY((label = WindowDriver::findFirst(box, [&](QQuickItem *item) {
                         return item->property("text").toString() == names.at(i) &&
                                item->property("truncated").isValid();
                     })) != nullptr);
        // On failure the message gives the width the label has and the width its text would need.
        QVERIFY2(!label->property("truncated").toBool(), qPrintable(QStringLiteral("%1: %2 wide, needs %3")
                                                                        .arg(names.at(i))
                                                                        .arg(label->width())
                                                                        .arg(label->implicitWidth())));
        screenshot(QStringLiteral("language_box_%1").arg(i));
    }
    // Makes sure that the longest name was among those the loop tried.
    QVERIFY(names.contains(QStringLiteral("American English (United States)")));
    box->setProperty("currentIndex", shown);
}

void TestFrenchWindow::englishWindowIsCaught()
{
    // Without the French translator the same pages must be found wanting, or the checks
    // above prove nothing.
    m_main.dropTranslations();
    showPage(QStringLiteral("settingsButton"), 0);
    const QStringList english = untranslated(visibleTexts());
    // The exact line untranslated() builds, with the shown text first and the source second, so a
    // change to that format has to be made here too.
    QVERIFY2(english.contains(QStringLiteral("\"Save logs\" (source \"Save logs\")")),
             qPrintable(english.join(QLatin1Char('\n'))));
    showPage(QStringLiteral("musicButton"), -1);
    // On the second page any English text found is enough; no particular one is expected.
    QVERIFY(!untranslated(visibleTexts()).isEmpty());
}

int main(int argc, char *argv[])
{
    // The system's own language is not French, whatever the machine's is: what shows in French
    // must come from the interface language.
    qputenv("LC_ALL", "C.UTF-8");
    // The variable is set before this call, because it has to be in place when Qt first reads the
    // system's locale.
    return StandInWindow::runTest<TestFrenchWindow>(argc, argv);
}

#include "tst_frenchwindow.moc"
