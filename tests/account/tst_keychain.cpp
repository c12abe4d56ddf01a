#include "AccountDoubles.h"
#include "KyPasswordHash.h"
#include "KyQtKeychain.h"
#include "LoginManager.h"
#include "ModalsHandler.h"

#include <QSettings>
#include <QtTest>

// The platform keychain through qtkeychain, on a Secret Service daemon of the test's own.
class TestKeychain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readWrite();
    void readAhead();
    void storedAtLoginReadAtAutoLogin();
};

void TestKeychain::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("velto"));
    QCoreApplication::setApplicationName(QStringLiteral("di-zorurev-keychain-test"));
    ModalsHandler::getInstance()->setConnectedToGUI();
}

void TestKeychain::readWrite()
{
    KyQtKeychain keychain;
    const KyKeychain::Result missing = keychain.readPassword(QStringLiteral("nobody"));
    QVERIFY(!missing.ok);
    QVERIFY(!missing.error.isEmpty());
    QVERIFY2(keychain.writePassword(QStringLiteral("alice"), QStringLiteral("p\u00e4ss\u20ac")).ok,
             "no Secret Service keychain");
    const KyKeychain::Result read = keychain.readPassword(QStringLiteral("alice"));
    QVERIFY(read.ok);
    QCOMPARE(read.password, QStringLiteral("p\u00e4ss\u20ac"));
    // A later write for the same user replaces the password.
    QVERIFY(keychain.writePassword(QStringLiteral("alice"), QStringLiteral("second")).ok);
    QCOMPARE(keychain.readPassword(QStringLiteral("alice")).password, QStringLiteral("second"));
    // A logout removes it; nothing left to remove is no failure.
    QVERIFY(keychain.deletePassword(QStringLiteral("alice")).ok);
    QVERIFY(!keychain.readPassword(QStringLiteral("alice")).ok);
    const KyKeychain::Result again = keychain.deletePassword(QStringLiteral("alice"));
    QVERIFY2(again.ok, qPrintable(again.error));
}

void TestKeychain::readAhead()
{
    KyQtKeychain keychain;
    QVERIFY2(keychain.writePassword(QStringLiteral("carol"), QStringLiteral("carolpw")).ok,
             "no Secret Service keychain");
    QVERIFY(keychain.writePassword(QStringLiteral("dave"), QStringLiteral("davepw")).ok);

    // A read of another user meanwhile is a read of its own.
    keychain.startReadingPassword(QStringLiteral("carol"));
    QCOMPARE(keychain.readPassword(QStringLiteral("dave")).password, QStringLiteral("davepw"));
    const KyKeychain::Result early = keychain.readPassword(QStringLiteral("carol"));
    QVERIFY(early.ok);
    QCOMPARE(early.password, QStringLiteral("carolpw"));
    // The answer read ahead is taken once: the next read asks the keychain again.
    QVERIFY(keychain.writePassword(QStringLiteral("carol"), QStringLiteral("changed")).ok);
    QCOMPARE(keychain.readPassword(QStringLiteral("carol")).password, QStringLiteral("changed"));

    // A missing entry read ahead answers with the keychain's error, as a plain read does.
    keychain.startReadingPassword(QStringLiteral("nobody"));
    const KyKeychain::Result missing = keychain.readPassword(QStringLiteral("nobody"));
    QVERIFY(!missing.ok);
    QVERIFY(!missing.error.isEmpty());

    // A keychain dropped with a read still out waits for it rather than leave it running.
    {
        KyQtKeychain dropped;
        dropped.startReadingPassword(QStringLiteral("carol"));
    }
}

void TestKeychain::storedAtLoginReadAtAutoLogin()
{
    QStringList log;
    ShellDouble shell;
    WebDouble web(&log);
    DbDouble db(&log);
    web.profile = makeProfile(42, QStringLiteral("bob"));
    db.hashes.insert(QStringLiteral("bob"), KyPasswordHash::hash(QStringLiteral("bobpw")));
    {
        LoginManager login(&web, &db, new KyQtKeychain, &shell);
        login.logIn(QStringLiteral("bob"), QStringLiteral("bobpw"), true);
        QTRY_COMPARE(login.loggedInUser(), QStringLiteral("bob"));
        QVERIFY(QSettings().value(QStringLiteral("login/autoLogin")).toBool());
    }
    QSettings().setValue(QStringLiteral("login/lastUser"), QStringLiteral("bob"));
    log.clear();
    // The start-up asks for the password ahead, while the window is built.
    LoginManager login(&web, &db, new KyQtKeychain, &shell);
    QSignalSpy asked(&login, &LoginManager::loginToNetwork);
    login.prepareAutoLogin();
    login.autoLogin();
    QTRY_COMPARE(login.loggedInUser(), QStringLiteral("bob"));
    QCOMPARE(asked.first().value(1).toString(), QStringLiteral("bobpw"));
}

QTEST_MAIN(TestKeychain)
#include "tst_keychain.moc"
