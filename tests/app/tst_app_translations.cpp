/*
 * Tests how the program's language is chosen at start and kept in the setting lang/lastLocale, and
 * how a name is put into a French or English sentence. The language tests build a
 * TranslationHandler on a prepared setting, then read back its locale, the setting and some
 * translated texts. The elision test needs no handler, since KyNamedText::fill is told the
 * language in each call. The settings outlive a single test row, so each language test first puts
 * the stored value in a known state. main redirects the settings to a temporary directory before
 * Qt starts.
 */
#include "KyNamedText.h"
#include "MessageDialog.h"
#include "MessageDialogAnnouncer.h"
#include "TranslationHandler.h"

#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// QtTest finds the private slots through the meta-object and runs them in the order declared. A
// slot ending in _data is not a test: it fills the table whose rows the slot of the same name then
// runs through.
class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void choosesLanguage_data();
    void choosesLanguage();
    void changeTakesEffectNextStart();
    void frenchElision_data();
    void frenchElision();
};

void TestTranslations::choosesLanguage_data()
{
    // "stored" is the setting before the start, where an empty text means no setting at all;
    // "system" is the locale handed to the handler.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("storedAfter");
    QTest::addColumn<QString>("dontShowText");
    const QString english = QStringLiteral("Don't show me again");
    const QString french = QStringLiteral("Ne plus me le demander");
    QTest::newRow("nothing stored, French system") << ""
                                                   << "fr_FR"
                                                   << "fr_FR"
                                                   << "fr_FR" << french;
    // The system locale must match an offered one in full: fr_CA shares its language with fr_FR,
    // yet falls back to en_US.
    QTest::newRow("nothing stored, Canadian French system") << ""
                                                            << "fr_CA"
                                                            << "en_US"
                                                            << "en_US" << english;
    QTest::newRow("nothing stored, British system") << ""
                                                    << "en_GB"
                                                    << "en_US"
                                                    << "en_US" << english;
    QTest::newRow("stored French on an English system") << "fr_FR"
                                                        << "en_US"
                                                        << "fr_FR"
                                                        << "fr_FR" << french;
    // A stored language that is not offered counts as none: the system's fr_FR is used, and it
    // replaces de_DE in the setting.
    QTest::newRow("stored language not offered") << "de_DE"
                                                 << "fr_FR"
                                                 << "fr_FR"
                                                 << "fr_FR" << french;
    QTest::newRow("stored English on a French system") << "en_US"
                                                       << "fr_FR"
                                                       << "en_US"
                                                       << "en_US" << english;
}

void TestTranslations::choosesLanguage()
{
    QFETCH(QString, stored);
    QFETCH(QString, system);
    QFETCH(QString, locale);
    QFETCH(QString, storedAfter);
    QFETCH(QString, dontShowText);

    // Each start leaves its locale in the setting. Without this removal, the fr_FR left by the
    // first row would make the Canadian row start in French.
    QSettings().remove("lang/lastLocale");
    if (!stored.isEmpty()) {
        QSettings().setValue("lang/lastLocale", stored);
    }
    TranslationHandler handler(nullptr, system);
    QCOMPARE(handler.locale(), locale);
    QCOMPARE(QSettings().value("lang/lastLocale").toString(), storedAfter);
    // Sorted so that the comparison does not depend on the order in which the handler lists its
    // locales.
    QStringList available = handler.availableLocales();
    available.sort();
    QCOMPARE(available, (QStringList{"en_US", "fr_FR"}));
    // The compiled translations are in the program's resources and installed.
    QCOMPARE(QCoreApplication::translate("ModalWindow", "Don't show me again"), dontShowText);
    // Qt's own texts (message boxes, file dialogs) and dates follow the same language.
    const bool french = locale == QLatin1String("fr_FR");
    // translate() returns the source text when it finds no translation, so it is the French rows
    // that show Qt's own translations are loaded.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString(french ? "&Oui" : "&Yes"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"),
             QString(french ? "Voir dans :" : "Look in:"));
    // A default-constructed QLocale takes the application's default locale, so the month's name
    // shows which one is in force.
    QCOMPARE(QLocale().toString(QDate(2026, 1, 1), QStringLiteral("d MMMM yyyy")),
             QString(french ? "1 janvier 2026" : "1 January 2026"));
}

void TestTranslations::changeTakesEffectNextStart()
{
    QSettings().setValue("lang/lastLocale", "en_US");
    TranslationHandler handler(nullptr, "en_US");
    // The spy is connected before the change, so that it would catch a signal sent during it.
    QSignalSpy changed(&handler, &TranslationHandler::localeChanged);
    QStringList shown;
    connect(MessageDialogAnnouncer::getInstance(), &MessageDialogAnnouncer::showMessageDialog, this,
            [&shown](int boxId, int icon, QString title, QString text) {
                shown << QString::number(icon) << title << text;
                // The answer waits for the event loop, so the box is accepted only after this slot
                // has returned. boxId is captured by value because the slot's argument is gone by
                // then.
                QTimer::singleShot(0, MessageDialogAnnouncer::getInstance(), [boxId]() {
                    MessageDialogAnnouncer::getInstance()->accept(boxId, QMessageBox::Ok);
                });
            });
    // Set by name through the property system. Were there no such property, Qt would only attach a
    // dynamic one, and the missing message would fail the next check.
    handler.setProperty("locale", "fr_FR");
    // One box adds three texts, so a second box would make six and fail the comparison.
    QCOMPARE(shown, (QStringList{QString::number(QMessageBox::Information), "Language changed",
                                 "The language's change will take effect next time you start di-zorurev."}));
    QCOMPARE(QSettings().value("lang/lastLocale").toString(), QStringLiteral("fr_FR"));
    // Only the setting has moved to fr_FR: the running handler keeps en_US and announces no
    // change.
    QCOMPARE(handler.locale(), QStringLiteral("en_US"));
    QCOMPARE(changed.count(), 0);
}

void TestTranslations::frenchElision_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("french");
    QTest::addColumn<QString>("english");

    const QString diagnostic = QStringLiteral("Diagnostic de %1");
    // The space goes with the vowel: "de " before "Atelier" becomes "d'".
    QTest::newRow("vowel") << diagnostic << QStringList{"Atelier"} << "Diagnostic d'Atelier"
                           << "Diagnostic de Atelier";
    QTest::newRow("consonant") << diagnostic << QStringList{"Studio"} << "Diagnostic de Studio"
                               << "Diagnostic de Studio";
    QTest::newRow("accented capital")
        << diagnostic << QStringList{"\u00c9t\u00e9"} << "Diagnostic d'\u00c9t\u00e9"
        << "Diagnostic de \u00c9t\u00e9";
    QTest::newRow("lower case vowel") << diagnostic << QStringList{"orgue"} << "Diagnostic d'orgue"
                                      << "Diagnostic de orgue";
    QTest::newRow("oe ligature") << diagnostic << QStringList{"\u0152uvre"} << "Diagnostic d'\u0152uvre"
                                 << "Diagnostic de \u0152uvre";
    QTest::newRow("mute h") << diagnostic << QStringList{"Harmonie"} << "Diagnostic d'Harmonie"
                            << "Diagnostic de Harmonie";
    // Harpe and Harmonie begin with the same three letters but differ in elision, so the first
    // letter alone cannot decide for an h.
    QTest::newRow("aspirated h") << diagnostic << QStringList{"Harpe douce"} << "Diagnostic de Harpe douce"
                                 << "Diagnostic de Harpe douce";
    QTest::newRow("aspirated h, plural") << diagnostic << QStringList{"Harpes"} << "Diagnostic de Harpes"
                                         << "Diagnostic de Harpes";
    QTest::newRow("aspirated h, compound")
        << diagnostic << QStringList{"Haut-parleur"} << "Diagnostic de Haut-parleur"
        << "Diagnostic de Haut-parleur";
    QTest::newRow("y before a consonant") << diagnostic << QStringList{"Yvette"} << "Diagnostic d'Yvette"
                                          << "Diagnostic de Yvette";
    // For a y, the next letter decides: "Yo" keeps "de", "Yv" takes "d'".
    QTest::newRow("y before a vowel") << diagnostic << QStringList{"Yoga"} << "Diagnostic de Yoga"
                                      << "Diagnostic de Yoga";
    QTest::newRow("digit") << diagnostic << QStringList{"8 voix"} << "Diagnostic de 8 voix"
                           << "Diagnostic de 8 voix";
    // The name's very first character counts, here the quote and not the A after it.
    QTest::newRow("quote") << diagnostic << QStringList{"\"Atelier\""} << "Diagnostic de \"Atelier\""
                           << "Diagnostic de \"Atelier\"";
    QTest::newRow("empty name") << diagnostic << QStringList{""} << "Diagnostic de "
                                << "Diagnostic de ";
    QTest::newRow("que") << "Connect\u00e9 en tant que %1" << QStringList{"Alice"}
                         << "Connect\u00e9 en tant qu'Alice"
                         << "Connect\u00e9 en tant que Alice";
    QTest::newRow("capital De") << "De %1 \u00e0 %2" << QStringList{"Atelier", "Orgue"}
                                << "D'Atelier \u00e0 Orgue"
                                << "De Atelier \u00e0 Orgue";
    QTest::newRow("le") << "Voulez-vous garder le %1 ?" << QStringList{"Ukul\u00e9l\u00e9"}
                        << "Voulez-vous garder l'Ukul\u00e9l\u00e9 ?"
                        << "Voulez-vous garder le Ukul\u00e9l\u00e9 ?";
    QTest::newRow("two names") << "Ajout de %1 \u00e0 %2" << QStringList{"Intro", "Album"}
                               << "Ajout d'Intro \u00e0 Album"
                               << "Ajout de Intro \u00e0 Album";
    // "Mode" ends in "de", but the word must match whole.
    QTest::newRow("word ending in de") << "Mode %1" << QStringList{"Atelier"} << "Mode Atelier"
                                       << "Mode Atelier";
    QTest::newRow("other word") << "Lecture des ky-musics sur %1" << QStringList{"Atelier"}
                                << "Lecture des ky-musics sur Atelier"
                                << "Lecture des ky-musics sur Atelier";
    QTest::newRow("no space") << "de%1" << QStringList{"Atelier"} << "deAtelier"
                              << "deAtelier";
    QTest::newRow("non-breaking space") << "de\u00a0%1" << QStringList{"Atelier"} << "de\u00a0Atelier"
                                        << "de\u00a0Atelier";
    // A name's own "%2" is plain text. Chained QString::arg calls would fill it too, giving
    // "Atelier KT1 (KT1)".
    QTest::newRow("placeholder in a name")
        << "Lecture des ky-musics de %1 (%2)" << QStringList{"Atelier %2", "KT1"}
        << "Lecture des ky-musics d'Atelier %2 (KT1)"
        << "Lecture des ky-musics de Atelier %2 (KT1)";
    QTest::newRow("placeholder without a name")
        << "Effacement de %1 et %2" << QStringList{"Orgue"} << "Effacement d'Orgue et %2"
        << "Effacement de Orgue et %2";
}

// Every French text built with a name elides before a vowel, by one rule; other languages keep
// their words.
void TestTranslations::frenchElision()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QFETCH(QString, french);
    QFETCH(QString, english);
    QCOMPARE(KyNamedText::fill(text, names, QLocale::French), french);
    // The same French sentence filled as English keeps its "de", so the language passed decides,
    // not the words.
    QCOMPARE(KyNamedText::fill(text, names, QLocale::English), english);
}

int main(int argc, char *argv[])
{
    // Declared first, so destroyed last: the directory is deleted only after the application and
    // the test are gone.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    // QSettings takes its directory on Linux from this variable, so it must be set before the
    // first QSettings is made.
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("di-zorurev");
    // QSettings() without arguments builds its file name from these two names, here
    // velto/di-zorurev.conf under the config directory.
    QCoreApplication::setOrganizationName("velto");
    TestTranslations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_translations.moc"
