#include "MessageDialog.h"
#include "MessageDialogAnnouncer.h"
#include "TranslationHandler.h"

#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void choosesLanguage_data();
    void choosesLanguage();
    void changeTakesEffectNextStart();
};

void TestTranslations::choosesLanguage_data()
{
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

    QSettings().remove("lang/lastLocale");
    if (!stored.isEmpty()) {
        QSettings().setValue("lang/lastLocale", stored);
    }
    TranslationHandler handler(nullptr, system);
    QCOMPARE(handler.locale(), locale);
    QCOMPARE(QSettings().value("lang/lastLocale").toString(), storedAfter);
    QStringList available = handler.availableLocales();
    available.sort();
    QCOMPARE(available, (QStringList{"en_US", "fr_FR"}));
    // The compiled translations are in the program's resources and installed.
    QCOMPARE(QCoreApplication::translate("ModalWindow", "Don't show me again"), dontShowText);
    // Qt's own texts (message boxes, file dialogs) and dates follow the same language.
    const bool french = locale == QLatin1String("fr_FR");
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString(french ? "&Oui" : "&Yes"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"),
             QString(french ? "Voir dans :" : "Look in:"));
    QCOMPARE(QLocale().toString(QDate(2026, 1, 1), QStringLiteral("d MMMM yyyy")),
             QString(french ? "1 janvier 2026" : "1 January 2026"));
}

void TestTranslations::changeTakesEffectNextStart()
{
    QSettings().setValue("lang/lastLocale", "en_US");
    TranslationHandler handler(nullptr, "en_US");
    QSignalSpy changed(&handler, &TranslationHandler::localeChanged);
    QStringList shown;
    connect(MessageDialogAnnouncer::getInstance(), &MessageDialogAnnouncer::showMessageDialog, this,
            [&shown](int boxId, int icon, QString title, QString text) {
                shown << QString::number(icon) << title << text;
                QTimer::singleShot(0, MessageDialogAnnouncer::getInstance(), [boxId]() {
                    MessageDialogAnnouncer::getInstance()->accept(boxId, QMessageBox::Ok);
                });
            });
    handler.setProperty("locale", "fr_FR");
    QCOMPARE(shown, (QStringList{QString::number(QMessageBox::Information), "Language changed",
                                 "The language's change will take effect next time you start di-zorurev."}));
    QCOMPARE(QSettings().value("lang/lastLocale").toString(), QStringLiteral("fr_FR"));
    QCOMPARE(handler.locale(), QStringLiteral("en_US"));
    QCOMPARE(changed.count(), 0);
}

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("di-zorurev");
    QCoreApplication::setOrganizationName("velto");
    TestTranslations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_translations.moc"
