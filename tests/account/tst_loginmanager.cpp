/*
 * Drives a LoginManager through logins, logouts, retries, registration, lost passwords and profile
 * completion, and checks what it asks of its workers and what it leaves in the modals and the
 * settings. The doubles write their calls to one shared log, so the order across web, database and
 * keychain is compared as a single list. Except for the email pattern, a test calls build() for a
 * new manager with new doubles, loads the doubles with answers, acts through the manager or a
 * modal's button, then waits for the state that must follow. The modals handler and the settings
 * outlive a test, so init() and cleanup() clear what the last one left.
 */
#include "AccountDoubles.h"
#include "KyPasswordHash.h"
#include "LoginManager.h"
#include "MessageDialog.h"
#include "MessageDialogAnnouncer.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"

#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <memory>

// The login state machine against doubles of the web and database workers, the shell and the
// keychain: which worker is asked what, in which order, and what the user is left with.
class TestLoginManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void scenarios_data();
    void scenarios();
    void retriesStopAtLogout();
    void autoLoginReadsKeychain_data();
    void autoLoginReadsKeychain();
    void keychainWaitKeepsCurrentAttempt();
    void logoutEndsAutoLogin();
    void loginModalButtons();
    void rolesAskForUpdatesAndLogs_data();
    void rolesAskForUpdatesAndLogs();
    void needToUpdateOpensCompletion();
    void unauthorisedReplyEndsWebLogin();
    void newPasswordReplacesOldOne();
    void registerPages_data();
    void registerPages();
    void emailPattern_data();
    void emailPattern();
    void registration();
    void lostPassword();
    void profileCompletion();

private:
    // Called by the tests themselves rather than by init(), because some rows need a keychain that
    // fails and answers must be loaded after the doubles exist.
    void build(bool failingKeychain = false);
    // For checks that something does not happen: there is no state to wait for, so a fixed time
    // has to pass with the event loop running.
    bool settle(int ms = 60);
    // The doubles answer on the next turn of the event loop and the retries run on a 20 ms
    // timer, so every wait is for the state itself: a loaded machine can take seconds.
    static constexpr int kLong = 20000;
    // The error line of the login modal, empty when the last login left no error. It reads through
    // m_login, so it needs a build() first.
    QString footer() const { return m_login->loginModal()->footerData().value("error").toString(); }

    // Holds the settings file for the whole run. The folder is deleted with this object, so it has
    // to be a member and not a local of initTestCase().
    QTemporaryDir m_home;
    // Shared by the web, database and keychain doubles, which keep a pointer to it. Clear it to
    // start a new comparison; do not replace it while they live.
    QStringList m_log;
    std::unique_ptr<ShellDouble> m_shell;
    std::unique_ptr<WebDouble> m_web;
    std::unique_ptr<DbDouble> m_db;
    // Handed to the LoginManager constructor and not deleted by this class. Treat it as gone once
    // cleanup() has deleted the manager, and copy what is needed from it before that.
    MemoryKeychain *m_keychain = nullptr;
    LoginManager *m_login = nullptr;
};

// Runs once, before the first row. The settings folder and the application names are in place
// before the first QSettings object is made here, since QSettings() derives its file from them;
// the clear() in init() then acts on a file under m_home.
void TestLoginManager::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", m_home.path().toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("velto"));
    QCoreApplication::setApplicationName(QStringLiteral("di-zorurev-test"));
    ModalsHandler *modals = ModalsHandler::getInstance();
    modals->setConnectedToGUI();
    // The view fades out at once.
    connect(modals, &ModalsHandler::currentModalClosed, modals, &ModalsHandler::viewClosed,
            Qt::QueuedConnection);
    // Message boxes are answered at once, as a user pressing Ok would.
    connect(MessageDialogAnnouncer::getInstance(), &MessageDialogAnnouncer::showMessageDialog, this,
            [this](int boxId) {
                // The zero timer puts the answer on the next turn of the event loop, so the code
                // that announced the box has returned from its signal before accept() runs.
                QTimer::singleShot(0, this,
                                   [boxId] { MessageDialogAnnouncer::getInstance()->accept(boxId, 0); });
            });
}

// Qt Test runs this before each test function and each data row. Without the clear, a
// login/lastUser, login/autoLogin or logs/save written by one row would decide the start of the
// next.
void TestLoginManager::init()
{
    QSettings().clear();
    m_log.clear();
}

// The doubles are made before the manager because its constructor takes pointers to them. A second
// call within one test needs cleanup() first, as the restart in logoutEndsAutoLogin() does, since
// m_login is a plain pointer that would just be overwritten.
void TestLoginManager::build(bool failingKeychain)
{
    m_shell = std::make_unique<ShellDouble>();
    m_web = std::make_unique<WebDouble>(&m_log);
    m_db = std::make_unique<DbDouble>(&m_log);
    m_keychain = new MemoryKeychain(&m_log);
    m_keychain->failing = failingKeychain;
    m_login = new LoginManager(m_web.get(), m_db.get(), m_keychain, m_shell.get());
    // Twenty milliseconds between web login retries, so a row with two unreachable answers reaches
    // its third attempt at once instead of after the manager's normal interval.
    m_login->setRetryInterval(20);
    // The profile the web double returns unless a test replaces it. Its 42 is the number expected
    // in "db.addUser 42 alice".
    m_web->profile = makeProfile(42, QStringLiteral("alice"));
}

// Runs after each row, and by hand when a test plays a restart. The manager goes first, while the
// doubles it points to still exist.
void TestLoginManager::cleanup()
{
    delete m_login;
    // Deleting a null pointer does nothing, so the reset lets cleanup() run again even if no
    // build() came in between.
    m_login = nullptr;
    m_shell.reset();
    m_web.reset();
    m_db.reset();
    // The handler is a singleton, so a modal left open here would still be in openedModals() when
    // the next row checks that list.
    for (ModalWindow *modal : ModalsHandler::getInstance()->openedModals())
        modal->close();
}

bool TestLoginManager::settle(int ms)
{
    // qWait() keeps processing events, so late answers and retry timers do fire and show up in the
    // log; a plain sleep would hide them.
    QTest::qWait(ms);
    return true;
}

// A row gives the login typed, the answers the doubles will give and the state expected at the
// end. The expected calls are the entire log in order, so an extra call fails a row just as a
// missing one does.
void TestLoginManager::scenarios_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("autoLogin");
    // Taken one per web login, in order: {"down", "down", "ok"} leaves two attempts without a
    // connection and lets the third through. Tests that load no answers rely on the login being
    // accepted.
    QTest::addColumn<QStringList>("loginAnswers");
    QTest::addColumn<QStringList>("profileAnswers");
    QTest::addColumn<QString>("storedPassword"); // the offline account's password; empty: none
    // -1 lets the database double judge the password by its stored digest. Another number is
    // forced as the answer whatever the digest says.
    QTest::addColumn<int>("dbAnswer");
    QTest::addColumn<bool>("failingKeychain");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("loggedIn");
    QTest::addColumn<QString>("error");
    // The value of login/autoLogin expected after the login, not the one before it: scenarios()
    // starts from the opposite.
    QTest::addColumn<bool>("autoLoginSetting");

    const QString a = QStringLiteral("alice");
    const QString pw = QStringLiteral("secret");
    // The local login comes after the web login and the profile, because the profile decides whose
    // offline account is opened.
    QTest::newRow("online, known user")
        << a << pw << false << QStringList{"ok"} << QStringList{"ok"} << pw << -1 << false
        << QStringList{"web.login alice", "web.getUserData", "db.login alice"} << true << a << "" << false;
    // The keychain is written after the local login has succeeded, and the setting turns true with
    // it.
    QTest::newRow("online, auto-login kept")
        << a << pw << true << QStringList{"ok"} << QStringList{"ok"} << pw << -1 << false
        << QStringList{"web.login alice", "web.getUserData", "db.login alice", "keychain.write alice"} << true
        << a << "" << true;
    // With no digest stored, the first db.login finds no account. The web service has already
    // accepted the password, so the account is added with the profile's 42 and the local login is
    // asked a second time.
    QTest::newRow("new user added") << a << pw << false << QStringList{"ok"} << QStringList{"ok"} << "" << -1
                                    << false
                                    << QStringList{"web.login alice", "web.getUserData", "db.login alice",
                                                   "db.addUser 42 alice", "db.login alice"}
                                    << true << a << "" << false;
    // The stored digest is of "old" while the service accepted "secret". The service's word
    // counts: the digest is replaced, then the local login is repeated.
    QTest::newRow("digest replaced") << a << pw << false << QStringList{"ok"} << QStringList{"ok"} << "old"
                                     << -1 << false
                                     << QStringList{"web.login alice", "web.getUserData", "db.login alice",
                                                    "db.updatePassword alice", "db.login alice"}
                                     << true << a << "" << false;
    // The first failed attempt opens the offline account at once. The two retries then touch the
    // web worker alone, so db.login stands once in the list although the web login is tried three
    // times.
    QTest::newRow("offline, then online after retries")
        << a << pw << false << QStringList{"down", "down", "ok"} << QStringList{"ok"} << pw << -1 << false
        << QStringList{"web.login alice", "db.login alice", "web.login alice", "web.login alice",
                       "web.getUserData"}
        << true << a << "" << false;
    // A refusal is final, unlike a missing connection: the local database is not asked although it
    // holds a matching digest.
    QTest::newRow("refused") << a << pw << false << QStringList{"refused"} << QStringList{} << pw << -1
                             << false << QStringList{"web.login alice"} << false << ""
                             << "The user credentials were incorrect." << false;
    // The first attempt opens the offline account, then the retry is refused. That takes back the
    // local session, hence db.logout, and leaves the service's error in the modal.
    QTest::newRow("refused while offline")
        << a << pw << false << QStringList{"down", "refused"} << QStringList{} << pw << -1 << false
        << QStringList{"web.login alice", "db.login alice", "web.login alice", "db.logout"} << false << ""
        << "The user credentials were incorrect." << false;
    // The error has two lines, the local reason first and then the missing network, since both had
    // to fail for the user to be left out.
    QTest::newRow("offline, unknown user")
        << a << pw << false << QStringList{"down"} << QStringList{} << "" << -1 << false
        << QStringList{"web.login alice", "db.login alice"} << false << ""
        << "Login unknown in local database\nUnable to connect to network" << false;
    QTest::newRow("offline, wrong password")
        << a << pw << false << QStringList{"down"} << QStringList{} << "other" << -1 << false
        << QStringList{"web.login alice", "db.login alice"} << false << ""
        << "Wrong password\nUnable to connect to network" << false;
    // The one ending here with a web login but no user: the network state stays true, while
    // loggedInUser() is empty and the login modal stays open with the error.
    QTest::newRow("profile refused") << a << pw << false << QStringList{"ok"} << QStringList{"refused"} << pw
                                     << -1 << false << QStringList{"web.login alice", "web.getUserData"}
                                     << true << ""
                                     << "Profile refused" << false;
    // Without a profile the account's GUID is unknown: no offline account is made, and the
    // failed local login ends the web login too.
    QTest::newRow("profile unreachable, no offline account")
        << a << pw << false << QStringList{"ok"} << QStringList{"down"} << "" << -1 << false
        << QStringList{"web.login alice", "web.getUserData", "db.login alice",
                       "web.logout",      "db.logout",       "keychain.delete alice"}
        << false << ""
        << "Login unknown in local database\nUnable to connect to network" << false;
    // The web login has succeeded by the time the database answers 3, so it is undone: web.logout,
    // db.logout and the removal of the keychain entry follow.
    QTest::newRow("database error") << a << pw << false << QStringList{"ok"} << QStringList{"ok"} << pw << 3
                                    << false << QStringList{"web.login alice", "web.getUserData",
                                                            "db.login alice",  "web.logout",
                                                            "db.logout",       "keychain.delete alice"}
                                    << false << ""
                                    << "Database problem" << false;
    // An answer the manager has no text of its own for is reported as a database problem too. The
    // web login never succeeded here, so there is nothing to undo and the list ends with db.login.
    QTest::newRow("unknown database answer")
        << a << pw << false << QStringList{"down"} << QStringList{} << pw << 7 << false
        << QStringList{"web.login alice", "db.login alice"} << false << ""
        << "Database problem" << false;
    // A password that cannot be stored does not spoil the login itself. The automatic login stays
    // off, though, as the next start would find no password to use.
    QTest::newRow("keychain write fails")
        << a << pw << true << QStringList{"ok"} << QStringList{"ok"} << pw << -1 << true
        << QStringList{"web.login alice", "web.getUserData", "db.login alice", "keychain.write alice"} << true
        << a << "" << false;
    // Both empty fields are caught before a worker is asked, so the expected log is empty.
    QTest::newRow("empty user name") << "" << pw << false << QStringList{} << QStringList{} << pw << -1
                                     << false << QStringList{} << false << ""
                                     << "Field username empty..." << false;
    QTest::newRow("empty password") << a << "" << false << QStringList{} << QStringList{} << pw << -1 << false
                                    << QStringList{} << false << ""
                                    << "Field password empty..." << false;
    // The first accented letter exists in Latin-1, the other two characters do not. A conversion
    // to Latin-1 on the way to the digest would lose them, and different passwords could then
    // match.
    const QString euro = QStringLiteral("p\u00e4ss \u20ac\u4e2d");
    QTest::newRow("non-Latin-1 password offline")
        << a << euro << false << QStringList{"down", "ok"} << QStringList{"ok"} << euro << -1 << false
        << QStringList{"web.login alice", "db.login alice", "web.login alice", "web.getUserData"} << true << a
        << "" << false;
}

// Plays one row: load the doubles, log in, wait for the expected end, then check after a pause
// that the end is stable.
void TestLoginManager::scenarios()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, autoLogin);
    QFETCH(QStringList, loginAnswers);
    QFETCH(QStringList, profileAnswers);
    QFETCH(QString, storedPassword);
    QFETCH(int, dbAnswer);
    QFETCH(bool, failingKeychain);
    QFETCH(QStringList, calls);
    QFETCH(bool, online);
    QFETCH(QString, loggedIn);
    QFETCH(QString, error);
    QFETCH(bool, autoLoginSetting);

    build(failingKeychain);
    // Starting from the opposite value proves that the login writes the setting. A row expecting
    // false begins with true, so leaving the setting alone would not pass.
    QSettings().setValue(QStringLiteral("login/autoLogin"), !autoLoginSetting);
    m_web->loginAnswers = loginAnswers;
    m_web->profileAnswers = profileAnswers;
    // An empty stored password inserts no digest at all, which is how a row says that the account
    // is unknown offline.
    if (!storedPassword.isEmpty())
        m_db->hashes.insert(QStringLiteral("alice"), KyPasswordHash::hash(storedPassword));
    m_db->forcedAnswer = dbAnswer;

    m_login->logIn(user, password, autoLogin);
    // The offline account's check is asked as the login starts, before the web service answers;
    // the local login itself still waits for the web login.
    const QStringList prepared = user.isEmpty() || password.isEmpty() ? QStringList() : QStringList{user};
    // Compared right after logIn() with no event loop turn between, so it shows what was asked
    // within the call. With an empty name or password nothing is prepared.
    QCOMPARE(m_db->prepared, prepared);
    QVERIFY(!m_log.contains(QStringLiteral("db.login alice")));

    // The waits compare whole values and end as soon as they match. The log comes first because
    // the other states follow from the calls in it.
    QTRY_COMPARE_WITH_TIMEOUT(m_log, calls, kLong);
    QTRY_COMPARE_WITH_TIMEOUT(m_login->isLoggedInToNetwork(), online, kLong);
    QTRY_COMPARE_WITH_TIMEOUT(m_login->loggedInUser(), loggedIn, kLong);
    QTRY_COMPARE_WITH_TIMEOUT(footer(), error, kLong);
    QTRY_VERIFY_WITH_TIMEOUT(!m_login->loginModal()->busy(), kLong);
    QTRY_COMPARE_WITH_TIMEOUT(QSettings().value(QStringLiteral("login/autoLogin")).toBool(), autoLoginSetting,
                              kLong);
    // Nothing further is asked once the login has ended.
    settle(100);
    // The same list again, now without waiting: a stray retry or second local login during the
    // pause would have made it longer.
    QCOMPARE(m_log, calls);
    // Retries of the web login ask no second check ahead.
    QCOMPARE(m_db->prepared, prepared);
    QCOMPARE(m_login->isLoggedInToNetwork(), online);
    QCOMPARE(m_login->loggedInUser(), loggedIn);
    // The password is kept in memory for a logged-in user and no longer. After a failure it must
    // be empty, even in the row where the web login itself went through.
    QCOMPARE(m_login->loggedInUserPsw(), loggedIn.isEmpty() ? QString() : password);
    // A failed login leaves the login modal usable; a successful one closes it.
    const bool modalOpen = ModalsHandler::getInstance()->openedModals().contains(m_login->loginModal());
    // openedModals() is asked rather than the modal, as the handler's list says what the user has
    // on screen.
    QCOMPARE(modalOpen, loggedIn.isEmpty());
    QVERIFY(!m_login->loginModal()->busy());
    QVERIFY(m_login->loginModal()->enabled());
    // The row for a new user starts without a stored password but ends with the digest that
    // db.addUser made, so the call list is the second way in.
    if (!storedPassword.isEmpty() || calls.contains(QStringLiteral("db.addUser 42 alice"))) {
        // After a web login the offline account accepts the password the service accepted.
        if (online && !loggedIn.isEmpty())
            QVERIFY(KyPasswordHash::match(password, m_db->hashes.value(QStringLiteral("alice"))) !=
                    KyPasswordHash::Match_None);
    }
}

void TestLoginManager::retriesStopAtLogout()
{
    build();
    // Fifty unreachable answers at 20 ms each last about a second, longer than the two pauses
    // below. The retries therefore cannot end just because an attempt got through.
    for (int i = 0; i < 50; ++i)
        m_web->loginAnswers << QStringLiteral("down");
    m_db->hashes.insert(QStringLiteral("alice"), KyPasswordHash::hash(QStringLiteral("pw")));
    m_login->logIn(QStringLiteral("alice"), QStringLiteral("pw"), false);
    // Three attempts mean that at least two came from the retry timer, so the logout below meets
    // retries that are really running.
    QTRY_VERIFY_WITH_TIMEOUT(m_log.count(QStringLiteral("web.login alice")) >= 3, kLong);
    QCOMPARE(m_login->loggedInUser(), QStringLiteral("alice"));
    m_login->logOut();
    settle(100);
    // Counted after a first pause, which lets an attempt already under way at the logout reach the
    // log. From here on the number must not grow.
    const int logins = m_log.count(QStringLiteral("web.login alice"));
    settle(100);
    QCOMPARE(m_log.count(QStringLiteral("web.login alice")), logins);
    QVERIFY(m_log.contains(QStringLiteral("web.logout")));
    QCOMPARE(m_login->loggedInUser(), QString());
    // login/lastUser was not set in this test, so the dialogue offers no name, although alice had
    // been logged in.
    QCOMPARE(m_login->loginModal()->bodyData().value("lastUser").toString(), QString());
}

// The stored password and the last user vary separately, to show which of the two missing pieces
// the user is told about.
void TestLoginManager::autoLoginReadsKeychain_data()
{
    QTest::addColumn<bool>("lastUser");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("loggedIn");
    QTest::newRow("stored password") << true << true << ""
                                     << "alice";
    // The password is in the keychain under alice, but without a last user there is no name to
    // look it up by, and the error is about the name.
    QTest::newRow("no last user") << false << false << "Field username empty..."
                                  << "";
    QTest::newRow("nothing in the keychain") << true << false << "Field password empty..."
                                             << "";
}

// autoLogin() takes the name from the settings and the password from the keychain, then goes on as
// a typed login would. A missing piece ends in the login modal with its error.
void TestLoginManager::autoLoginReadsKeychain()
{
    QFETCH(bool, lastUser);
    QFETCH(bool, stored);
    QFETCH(QString, error);
    QFETCH(QString, loggedIn);
    build();
    if (lastUser)
        QSettings().setValue(QStringLiteral("login/lastUser"), QStringLiteral("alice"));
    if (stored)
        m_keychain->entries.insert(QStringLiteral("alice"), QStringLiteral("pw"));
    m_db->hashes.insert(QStringLiteral("alice"), KyPasswordHash::hash(QStringLiteral("pw")));
    m_login->autoLogin();
    QTRY_COMPARE_WITH_TIMEOUT(footer(), error, kLong);
    // In the successful row the expected footer is empty from the start, so this is the wait that
    // lets the login finish.
    QTRY_COMPARE_WITH_TIMEOUT(m_login->loggedInUser(), loggedIn, kLong);
    QTRY_VERIFY_WITH_TIMEOUT(!ModalsHandler::getInstance()->openedModals().contains(m_login->waitModal()),
                             kLong);
    QCOMPARE(m_login->waitModal()->title(), QStringLiteral("Login as %1").arg(lastUser ? "alice" : ""));
    QVERIFY(!ModalsHandler::getInstance()->openedModals().contains(m_login->waitModal()));
    if (!error.isEmpty()) {
        // After a failed start the login dialogue still offers the remembered name, so the user
        // has just the password to type.
        QCOMPARE(m_login->loginModal()->bodyData().value("lastUser").toString(), lastUser ? "alice" : "");
        QCOMPARE(QSettings().value(QStringLiteral("login/autoLogin")).toBool(), false);
    }
}

void TestLoginManager::keychainWaitKeepsCurrentAttempt()
{
    // A login typed by hand while auto-login waits for the keychain wins; the read password is
    // not used afterwards.
    build();
    QSettings().setValue(QStringLiteral("login/lastUser"), QStringLiteral("alice"));
    m_keychain->entries.insert(QStringLiteral("alice"), QStringLiteral("pw"));
    m_db->hashes.insert(QStringLiteral("bob"), KyPasswordHash::hash(QStringLiteral("bobpw")));
    m_web->profile = makeProfile(7, QStringLiteral("bob"));
    // The double runs this while the manager waits for its answer, so logIn() is entered from
    // inside the pending autoLogin(). That is the order a user typing during the wait would cause.
    m_keychain->duringWait = [this] {
        m_login->logIn(QStringLiteral("bob"), QStringLiteral("bobpw"), false);
    };
    m_login->autoLogin();
    QTRY_COMPARE_WITH_TIMEOUT(m_login->loggedInUser(), QStringLiteral("bob"), kLong);
    QTRY_VERIFY_WITH_TIMEOUT(m_login->isLoggedInToNetwork(), kLong);
    // Not one attempt for alice: her password arrives after bob's login has begun and has to be
    // dropped, not used later.
    QCOMPARE(m_log.count(QStringLiteral("web.login alice")), 0);

    // A logout while the password is being stored (a new one: the keychain holds the old one
    // read above): the finished login does not come back.
    m_log.clear();
    m_db->hashes.insert(QStringLiteral("alice"), KyPasswordHash::hash(QStringLiteral("new pw")));
    m_web->profile = makeProfile(42, QStringLiteral("alice"));
    // Bob is still logged in at this point, so this also starts one login on top of another.
    m_login->logIn(QStringLiteral("alice"), QStringLiteral("new pw"), true);
    // Set after logIn() has returned and still in time: the doubles answer on a later turn of the
    // event loop, so the keychain write has not begun.
    m_keychain->duringWait = [this] { m_login->logOut(); };
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(QStringLiteral("keychain.write alice")), kLong);
    QTRY_VERIFY_WITH_TIMEOUT(ModalsHandler::getInstance()->openedModals().contains(m_login->loginModal()),
                             kLong);
    settle(100);
    // The login was complete except for storing the password. When the write returns after the
    // logout, the manager must not restore the user.
    QCOMPARE(m_login->loggedInUser(), QString());
}

// The review's probe: log in with "stay logged in", log out, start again. The next start shows
// the login dialogue and nothing logs the user in, until a login asks for it again.
void TestLoginManager::logoutEndsAutoLogin()
{
    build();
    m_db->hashes.insert(QStringLiteral("alice"), KyPasswordHash::hash(QStringLiteral("pw")));
    // Written by hand because logIn() does not set the last user; without it the restarts below
    // would have no name to offer or to log in with.
    QSettings().setValue(QStringLiteral("login/lastUser"), QStringLiteral("alice"));
    m_login->logIn(QStringLiteral("alice"), QStringLiteral("pw"), true);
    QTRY_VERIFY_WITH_TIMEOUT(m_login->isUserLoggedIn(), kLong);
    QTRY_VERIFY_WITH_TIMEOUT(QSettings().value(QStringLiteral("login/autoLogin")).toBool(), kLong);
    QCOMPARE(m_keychain->entries.value(QStringLiteral("alice")), QStringLiteral("pw"));

    m_login->logOut();
    QTRY_VERIFY_WITH_TIMEOUT(ModalsHandler::getInstance()->openedModals().contains(m_login->loginModal()),
                             kLong);
    QVERIFY(m_keychain->entries.isEmpty());
    QCOMPARE(QSettings().value(QStringLiteral("login/autoLogin")).toBool(), false);
    // Exactly one removal, so a logout does not ask the keychain twice.
    QCOMPARE(m_log.count(QStringLiteral("keychain.delete alice")), 1);

    // A new start, with what the keychain and the settings kept, decides as the shell does.
    const auto restart = [this] {
        // Copied before cleanup(), as the keychain double belongs to the manager being taken down.
        // The settings need no copy: they are in a file, and init(), which would clear them, is
        // not called here.
        const QHash<QString, QString> kept = m_keychain->entries;
        cleanup();
        m_log.clear();
        build();
        // build() makes an empty database double, so the offline account has to be put back as if
        // it had stayed on disk.
        m_db->hashes.insert(QStringLiteral("alice"), KyPasswordHash::hash(QStringLiteral("pw")));
        m_keychain->entries = kept;
        // The setting alone chooses between the automatic login and the dialogue; what the
        // keychain holds plays no part in the choice.
        if (QSettings().value(QStringLiteral("login/autoLogin")).toBool())
            m_login->autoLogin();
        else
            m_login->askLogin();
    };
    restart();
    QTRY_VERIFY_WITH_TIMEOUT(ModalsHandler::getInstance()->openedModals().contains(m_login->loginModal()),
                             kLong);
    settle(100);
    QCOMPARE(m_login->loggedInUser(), QString());
    QVERIFY(!m_log.contains(QStringLiteral("web.login alice")));
    // The logout removes the password and the automatic login but not the name, which is still
    // filled in for the next login.
    QCOMPARE(m_login->loginModal()->bodyData().value("lastUser").toString(), QStringLiteral("alice"));
    // Even an automatic login asked regardless would find no password.
    m_login->autoLogin();
    QTRY_COMPARE_WITH_TIMEOUT(footer(), QStringLiteral("Field password empty..."), kLong);
    QCOMPARE(m_login->loggedInUser(), QString());

    // Logging in again with the box ticked brings the automatic login back.
    m_login->logIn(QStringLiteral("alice"), QStringLiteral("pw"), true);
    QTRY_VERIFY_WITH_TIMEOUT(m_login->isUserLoggedIn(), kLong);
    QTRY_VERIFY_WITH_TIMEOUT(QSettings().value(QStringLiteral("login/autoLogin")).toBool(), kLong);
    restart();
    // This time the restart takes the autoLogin() branch, with the name from the settings and the
    // password from the copied keychain entries.
    QTRY_COMPARE_WITH_TIMEOUT(m_login->loggedInUser(), QStringLiteral("alice"), kLong);
    QTRY_VERIFY_WITH_TIMEOUT(m_login->isUserLoggedIn(), kLong);
    // What the automatic login read is not written back, a wait for the keychain at every start;
    // the automatic login stays on.
    QVERIFY2(!m_log.contains(QStringLiteral("keychain.write alice")),
             qPrintable(m_log.join(QStringLiteral(", "))));
    QVERIFY(QSettings().value(QStringLiteral("login/autoLogin")).toBool());

    // A logout while the keychain is still writing the password leaves nothing behind either.
    m_login->logOut();
    // Waited for so that the removal is over before the log is cleared; otherwise it could fall
    // into the next part and disturb it.
    QTRY_VERIFY_WITH_TIMEOUT(m_keychain->entries.isEmpty(), kLong);
    m_log.clear();
    m_login->logIn(QStringLiteral("alice"), QStringLiteral("pw"), true);
    // The logout comes from inside the write. Its removal and the write then overlap, and the end
    // must be as if the write had never been made.
    m_keychain->duringWait = [this] { m_login->logOut(); };
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(QStringLiteral("keychain.write alice")), kLong);
    QTRY_VERIFY_WITH_TIMEOUT(ModalsHandler::getInstance()->openedModals().contains(m_login->loginModal()),
                             kLong);
    settle(100);
    QVERIFY(m_keychain->entries.isEmpty());
    QCOMPARE(QSettings().value(QStringLiteral("login/autoLogin")).toBool(), false);
}

// Goes through the dialogue's buttons instead of calling logIn(). The numbers belong to the modal:
// in the login modal 0 logs in, 1 opens the registration and 2 the lost password.
void TestLoginManager::loginModalButtons()
{
    build();
    m_db->hashes.insert(QStringLiteral("alice"), KyPasswordHash::hash(QStringLiteral("pw")));
    QSettings().setValue(QStringLiteral("login/lastUser"), QStringLiteral("alice"));
    m_login->askLogin();
    ModalWindow *modal = m_login->loginModal();
    QCOMPARE(modal->bodyData().value("lastUser").toString(), QStringLiteral("alice"));
    // setOutData() stands for what the user typed; the manager reads it when the button is
    // clicked, so it has to come first.
    modal->setOutData({{"login", "alice"}, {"psw", "pw"}, {"autoConnect", true}});
    modal->setClickedButton(0);
    // Checked without a wait: the modal must be blocked before the click returns, or a second
    // click could start a second login.
    QVERIFY(modal->busy());
    QVERIFY(!modal->enabled());
    // The typed password does not stay in the dialog.
    QVERIFY(!modal->outData().contains("psw"));
    QTRY_COMPARE_WITH_TIMEOUT(m_login->loggedInUser(), QStringLiteral("alice"), kLong);
    QTRY_COMPARE_WITH_TIMEOUT(m_keychain->entries.value("alice"), QStringLiteral("pw"), kLong);
    QCOMPARE(QSettings().value(QStringLiteral("login/autoLogin")).toBool(), true);
    // The dialog is asked for again only once it, and the wait that took its place, have gone, as
    // a user would see it.
    QTRY_VERIFY_WITH_TIMEOUT(ModalsHandler::getInstance()->openedModals().isEmpty(), kLong);

    m_login->askLogin();
    modal->setClickedButton(2);
    QCOMPARE(ModalsHandler::getInstance()->openedModals().first(), m_login->lostPswModal());
    // Button 1 of the lost password modal goes back, and the login modal is in front again within
    // the call.
    m_login->lostPswModal()->setClickedButton(1);
    QCOMPARE(ModalsHandler::getInstance()->openedModals().first(), modal);
    modal->setClickedButton(1);
    QTRY_COMPARE_WITH_TIMEOUT(ModalsHandler::getInstance()->openedModals().first(), m_login->registerModal(),
                              kLong);
}

// The role in the profile decides two things: whether an update check is asked for, and whether
// log saving is switched on.
void TestLoginManager::rolesAskForUpdatesAndLogs_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("logsWritten");
    // An invalid QVariant means that the setting has never been written, which is not the same as
    // an explicit false.
    QTest::addColumn<QVariant>("logsBefore");
    QTest::addColumn<int>("checks");
    QTest::newRow("default") << int(KyProfile::Default) << false << QVariant() << 0;
    QTest::newRow("early access") << int(KyProfile::EarlyAccess) << false << QVariant() << 1;
    // Beta turns log saving on when the user never chose. The dev row shows the limit: a false
    // already in the settings is a choice and stays.
    QTest::newRow("beta, never set") << int(KyProfile::Beta) << true << QVariant() << 1;
    QTest::newRow("dev, explicit false kept") << int(KyProfile::Dev) << false << QVariant(false) << 1;
}

void TestLoginManager::rolesAskForUpdatesAndLogs()
{
    QFETCH(int, role);
    QFETCH(bool, logsWritten);
    QFETCH(QVariant, logsBefore);
    QFETCH(int, checks);
    build();
    // The key is left absent for an invalid value, since writing one would make "never set" look
    // like a choice.
    if (logsBefore.isValid())
        QSettings().setValue(QStringLiteral("logs/save"), logsBefore);
    m_web->profile = makeProfile(42, QStringLiteral("alice"), KyProfile::Role(role));
    m_db->hashes.insert(QStringLiteral("alice"), KyPasswordHash::hash(QStringLiteral("pw")));
    m_login->logIn(QStringLiteral("alice"), QStringLiteral("pw"), false);
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(QStringLiteral("db.login alice")), kLong);
    QTRY_COMPARE_WITH_TIMEOUT(m_login->loggedInUser(), QStringLiteral("alice"), kLong);
    QTRY_COMPARE_WITH_TIMEOUT(m_shell->updateChecks, checks, kLong);
    // toBool() reads a missing key as false, so this holds both for a kept false and for a role
    // that writes nothing.
    QTRY_COMPARE_WITH_TIMEOUT(QSettings().value(QStringLiteral("logs/save")).toBool(), logsWritten, kLong);
    settle(100);
    // Checked again after a pause, as a second check asked for later in the same login would raise
    // the count.
    QCOMPARE(m_shell->updateChecks, checks);
}

void TestLoginManager::needToUpdateOpensCompletion()
{
    build();
    // This text still counts as a received profile: the login goes on to the offline account, and
    // the request to complete the profile opens on top of it.
    m_web->profileResult = QStringLiteral("Profile received successfully but need to update");
    m_db->hashes.insert(QStringLiteral("alice"), KyPasswordHash::hash(QStringLiteral("pw")));
    m_login->logIn(QStringLiteral("alice"), QStringLiteral("pw"), false);
    QTRY_COMPARE_WITH_TIMEOUT(m_login->loggedInUser(), QStringLiteral("alice"), kLong);
    QTRY_VERIFY_WITH_TIMEOUT(
        ModalsHandler::getInstance()->openedModals().contains(m_login->pleaseUpdateProfileModal()), kLong);
}

// A reply that the session is no longer accepted ends the web login alone. The local user stays
// logged in while the manager works its way back to the service.
void TestLoginManager::unauthorisedReplyEndsWebLogin()
{
    build();
    m_db->hashes.insert(QStringLiteral("alice"), KyPasswordHash::hash(QStringLiteral("pw")));
    m_login->logIn(QStringLiteral("alice"), QStringLiteral("pw"), false);
    QTRY_VERIFY_WITH_TIMEOUT(m_login->isUserLoggedIn() && m_login->isLoggedInToNetwork(), kLong);
    m_log.clear();
    // Loaded after the first login has finished, so that both answers are left for the recovery:
    // one attempt fails, the next succeeds.
    m_web->loginAnswers = QStringList{"down", "ok"};
    QSignalSpy outOfNetwork(m_login, &LoginManager::loggedOutFromNetwork);
    emit m_web->authenticationRefused(6);
    // The manager reacts inside the emit, so the network state and the signal count can be checked
    // at once. Waiting would let the recovery start and turn the state true again.
    QVERIFY(!m_login->isLoggedInToNetwork());
    QCOMPARE(outOfNetwork.count(), 1);
    QCOMPARE(m_login->loggedInUser(), QStringLiteral("alice"));
    // The web login comes back by itself, without a second local login.
    const QStringList back{"web.login alice", "web.login alice", "web.getUserData"};
    QTRY_COMPARE_WITH_TIMEOUT(m_log, back, kLong);
    QTRY_VERIFY_WITH_TIMEOUT(m_login->isLoggedInToNetwork(), kLong);
    settle(100);
    QCOMPARE(m_log, back);
    QVERIFY(m_login->isUserLoggedIn());
}

// A changed password has to reach every place that uses it later: the manager's memory for the
// retries and the keychain for the next automatic login.
void TestLoginManager::newPasswordReplacesOldOne()
{
    build();
    m_db->hashes.insert(QStringLiteral("alice"), KyPasswordHash::hash(QStringLiteral("old")));
    m_login->logIn(QStringLiteral("alice"), QStringLiteral("old"), true);
    QTRY_VERIFY_WITH_TIMEOUT(m_login->isLoggedInToNetwork(), kLong);
    QTRY_COMPARE_WITH_TIMEOUT(m_keychain->entries.value("alice"), QStringLiteral("old"), kLong);
    m_login->takeNewPassword(QStringLiteral("new"));
    QCOMPARE(m_login->loggedInUserPsw(), QStringLiteral("new"));
    // No wait here: takeNewPassword() has stored the password by the time it returns.
    QCOMPARE(m_keychain->entries.value("alice"), QStringLiteral("new"));
    // The retries after a lost web login use the new password.
    m_log.clear();
    // Drops the web login directly, without a reply from the service, and the manager begins its
    // retries as after a lost connection.
    m_login->setLoggedOutFromNetwork();
    QTRY_VERIFY_WITH_TIMEOUT(!m_log.isEmpty(), kLong);
    QCOMPARE(m_log.first(), QStringLiteral("web.login alice"));
}

// A first page that passes as it stands. The last name and the avatar are empty on purpose, which
// shows that they are optional; the rows below spoil one point at a time.
static QVariantMap page0()
{
    return {{"currentPage", 0},
            {"login", "alice"},
            {"psw", "pw"},
            {"pswConf", "pw"},
            {"email", "a@studio.online"},
            {"emailConf", "a@studio.online"},
            {"firstname", "Ada"},
            {"name", ""},
            {"avatar", ""},
            {"phoneNumber", "+3312"},
            {"birthdayYear", "1990"}};
}

void TestLoginManager::registerPages_data()
{
    QTest::addColumn<QVariantMap>("out");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("page");
    // Takes the map by value and returns the changed copy, so the base page of the other rows
    // stays as it was.
    const auto with = [](QVariantMap map, const QString &key, const QVariant &value) {
        map.insert(key, value);
        return map;
    };
    const QString required = QStringLiteral("Please complete all the required fields");
    QTest::newRow("page 0 complete") << page0() << "" << 1;
    QTest::newRow("login empty") << with(page0(), "login", "") << required << 0;
    QTest::newRow("password empty") << with(page0(), "psw", "") << required << 0;
    QTest::newRow("email empty") << with(page0(), "email", "") << required << 0;
    QTest::newRow("first name empty") << with(page0(), "firstname", "") << required << 0;
    // "+33" is the bare prefix, and it counts as not filled in; "+3312" in page0() passes.
    QTest::newRow("phone left at +33") << with(page0(), "phoneNumber", "+33") << required << 0;
    QTest::newRow("phone empty") << with(page0(), "phoneNumber", "") << required << 0;
    QTest::newRow("year empty") << with(page0(), "birthdayYear", "") << required << 0;
    // The empty confirmation is reported as a mismatch and not as a missing field, since it is
    // compared with "pw".
    QTest::newRow("confirmation empty") << with(page0(), "pswConf", "") << "Passwords do not match" << 0;
    QTest::newRow("emails differ") << with(page0(), "emailConf", "b@studio.online") << "Emails do not match"
                                   << 0;
    // Both fields get the same address, so the two match and the pattern alone can object: the
    // ending "c" has one letter where two are needed.
    QTest::newRow("email not valid") << with(with(page0(), "email", "a@b.c"), "emailConf", "a@b.c")
                                     << "Email not valid" << 0;
    const QVariantMap p1{{"currentPage", 1}, {"musicLevel", "1"}, {"aspiration", "2"}, {"seller", "3"}};
    QTest::newRow("page 1 complete") << p1 << "" << 2;
    QTest::newRow("page 1 no seller") << with(p1, "seller", "") << required << 1;
    // Choice 7 carries a text of its own in the next entry. The empty text is accepted, so the
    // page moves on to 3.
    const QVariantMap p2{{"currentPage", 2}, {"specs", QStringList{"7", ""}}, {"ads", QStringList{"1"}}};
    QTest::newRow("page 2 other with empty text") << p2 << "" << 3;
    QTest::newRow("page 2 no medium")
        << with(p2, "ads", QStringList()) << "Please select minimum 1 choice" << 2;
}

// Registration and profile completion share their pages, so a row runs through both modals. An
// accepted page raises currentPage by one; an error leaves it where it was.
void TestLoginManager::registerPages()
{
    QFETCH(QVariantMap, out);
    QFETCH(QString, error);
    QFETCH(int, page);
    build();
    for (ModalWindow *modal : {m_login->registerModal(), m_login->updateProfileModal()}) {
        // The page is set in the body data as well as in the form's data, because the body holds
        // the page on show and is what the check below reads.
        modal->setOneBodyData("currentPage", out.value("currentPage"));
        QVariantMap data = out;
        // The completion form needs the account's GUID; the registration is given the same map.
        data.insert("GUID", "42");
        modal->setOutData(data);
        modal->setClickedButton(2);
        // The rows are told apart by words in their names. Renaming one that contains "password"
        // or "confirmation" changes what is expected of the completion form.
        const bool passwordRow = QByteArray(QTest::currentDataTag()).contains("password") ||
                                 QByteArray(QTest::currentDataTag()).contains("confirmation");
        if (modal == m_login->updateProfileModal() && passwordRow) {
            // The completion form has no password.
            QCOMPARE(modal->footerData().value("error").toString(), QString());
            // Skips the page check too: without a password to object to, the completion form
            // accepts the page and moves on, so the row's expected page does not apply.
            continue;
        }
        QCOMPARE(modal->footerData().value("error").toString(), error);
        QCOMPARE(modal->bodyData().value("currentPage").toInt(), page);
    }
}

// The rows pin down the end of the address: two letters or more, no upper bound at four, and no
// digits, so "c0m" fails. Upper case and a plus sign in the name are allowed.
void TestLoginManager::emailPattern_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("valid");
    QTest::newRow("one letter") << "name@studio.o" << false;
    QTest::newRow("two letters") << "name@studio.fr" << true;
    QTest::newRow("four letters") << "name@studio.info" << true;
    QTest::newRow("five letters") << "name@studio.email" << true;
    QTest::newRow("six letters") << "name@studio.online" << true;
    QTest::newRow("upper case") << "NAME@STUDIO.COM" << true;
    QTest::newRow("plus") << "name+tag@studio.com" << true;
    QTest::newRow("no at") << "name.studio.com" << false;
    QTest::newRow("digits at the end") << "name@studio.c0m" << false;
}

void TestLoginManager::emailPattern()
{
    QFETCH(QString, email);
    QFETCH(bool, valid);
    // isValidEmail() is static, so this test needs neither a manager nor doubles.
    QCOMPARE(LoginManager::isValidEmail(email), valid);
}

// The last page of the registration, sent with button 3: first a file that cannot be read, then a
// refusal, a network failure and a success.
void TestLoginManager::registration()
{
    build();
    ModalWindow *modal = m_login->registerModal();
    QTemporaryFile avatar;
    QVERIFY(avatar.open());
    QVariantMap out = page0();
    out.insert("currentPage", 3);
    // The text "mine" follows choice 7, the one with a text of its own, and must reach the web
    // worker unchanged and in this order.
    out.insert("specs", QStringList{"1", "7", "mine"});
    out.insert("ads", QStringList{"2"});

    // A picked file that is gone by now.
    out.insert("avatar", QUrl::fromLocalFile(avatar.fileName() + ".gone").toString());
    modal->setOutData(out);
    modal->setClickedButton(3);
    QCOMPARE(modal->footerData().value("error").toString(),
             QStringLiteral("Avatar file not readable: %1").arg(avatar.fileName() + ".gone"));
    QVERIFY(!modal->busy());
    // The file is checked before anything is sent, so the service does not see a registration
    // without its picture.
    QVERIFY(m_web->registrations.isEmpty());

    out.insert("avatar", QUrl::fromLocalFile(avatar.fileName()).toString());
    modal->setOutData(out);
    modal->setClickedButton(3);
    QCOMPARE(m_web->registrations.size(), 1);
    // The form holds a file URL while the record must hold a plain path.
    QCOMPARE(m_web->registrations.first().avatarPath, avatar.fileName());
    QCOMPARE(m_web->registrations.first().specs, (QStringList{"1", "7", "mine"}));
    // The name is remembered as the registration is sent, before the service has answered, so the
    // login dialogue can offer it afterwards.
    QCOMPARE(QSettings().value("login/lastUser").toString(), QStringLiteral("alice"));
    QVERIFY(modal->busy());

    // The number tells the manager which form the answer is for: 2 here, 3 in lostPassword() and
    // 23 in profileCompletion(). An answer of false is the service's refusal, and its text goes to
    // the form as it is.
    emit m_web->operationFinished(2, false, QStringLiteral("The name or email has already been taken."));
    QCOMPARE(modal->footerData().value("error").toString(),
             QStringLiteral("The name or email has already been taken."));
    QVERIFY(!modal->busy() && modal->enabled());
    modal->setClickedButton(3);
    // No answer at all, reported by a signal of its own. The form has to come out of its busy
    // state as it does after a refusal.
    emit m_web->operationFailed(2, QStringLiteral("Problem with network"));
    QCOMPARE(modal->footerData().value("error").toString(), QStringLiteral("Problem with network"));

    // Without an avatar the record carries no file.
    out.insert("avatar", "");
    modal->setOutData(out);
    modal->setClickedButton(3);
    QCOMPARE(m_web->registrations.last().avatarPath, QString());
    // Opened now so that the success has a modal to take away; the size of 1 below means that the
    // thanks replaced it and did not join it.
    modal->open();
    emit m_web->operationFinished(2, true, QStringLiteral("Account created successfully"));
    QTRY_COMPARE_WITH_TIMEOUT(ModalsHandler::getInstance()->openedModals().size(), 1, kLong);
    ModalWindow *thanks = ModalsHandler::getInstance()->openedModals().first();
    QCOMPARE(thanks->title(), QStringLiteral("Thank you,\nand welcome to the ky-community"));
    // A QPointer turns null when its object is destroyed. That allows the check below that the
    // thanks modal is deleted after use, which a plain pointer could not show.
    QPointer<ModalWindow> gone(thanks);
    thanks->setClickedButton(0);
    // value(0) gives a null pointer for an empty list, so the wait can go on polling while one
    // modal has closed and the next has not opened yet.
    QTRY_COMPARE_WITH_TIMEOUT(ModalsHandler::getInstance()->openedModals().value(0), m_login->loginModal(),
                              kLong);
    QCOMPARE(m_login->loginModal()->bodyData().value("lastUser").toString(), QStringLiteral("alice"));
    QTRY_VERIFY_WITH_TIMEOUT(gone.isNull(), kLong);
    // The form is back at its first page, so a later registration does not open on the last one.
    QCOMPARE(modal->bodyData().value("currentPage").toInt(), 0);
}

// An empty address is answered by the modal itself; a filled one goes to the web worker, and the
// answer decides whether the modal stays for another try or gives way to the login.
void TestLoginManager::lostPassword()
{
    build();
    ModalWindow *modal = m_login->lostPswModal();
    m_login->askLogin();
    // Reached through the login modal's own button, so that the way back to the login at the end
    // is the real one.
    m_login->loginModal()->setClickedButton(2);
    modal->setOutData({{"input", ""}});
    modal->setClickedButton(0);
    QCOMPARE(modal->footerData().value("error").toString(), QStringLiteral("You have to enter your email"));
    modal->setOutData({{"input", "a@studio.online"}});
    modal->setClickedButton(0);
    QVERIFY(m_log.contains("web.newPsw a@studio.online"));
    QVERIFY(modal->busy() && !modal->enabled());
    emit m_web->operationFinished(3, false, QStringLiteral("We can't find a user with that e-mail address."));
    QCOMPARE(modal->footerData().value("error").toString(),
             QStringLiteral("We can't find a user with that e-mail address."));
    // After a refusal the form must be usable again, since the next step clicks it once more with
    // the same address.
    QVERIFY(!modal->busy() && modal->enabled());
    modal->setClickedButton(0);
    emit m_web->operationFailed(3, QStringLiteral("Problem with network"));
    QCOMPARE(modal->footerData().value("error").toString(), QStringLiteral("Problem with network"));
    modal->setClickedButton(0);
    emit m_web->operationFinished(3, true, QStringLiteral("New password requested successfully"));
    QTRY_COMPARE_WITH_TIMEOUT(ModalsHandler::getInstance()->openedModals().value(0), m_login->loginModal(),
                              kLong);
    // Also after a success the modal is freed, because the same object is shown again for the next
    // lost password.
    QVERIFY(!modal->busy() && modal->enabled());
}

// From the request to complete the profile, through the form and its failed first try, to the
// thanks, and last the way out by cancelling.
void TestLoginManager::profileCompletion()
{
    build();
    m_login->pleaseUpdateProfileModal()->open();
    // Put on another page beforehand, so that the 0 checked after the click proves a reset and not
    // just the starting value.
    m_login->updateProfileModal()->setOneBodyData("currentPage", 2);
    m_login->pleaseUpdateProfileModal()->setClickedButton(0);
    QCOMPARE(m_login->updateProfileModal()->bodyData().value("currentPage").toInt(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(ModalsHandler::getInstance()->openedModals().value(0),
                              m_login->updateProfileModal(), kLong);
    ModalWindow *modal = m_login->updateProfileModal();
    QVariantMap out = page0();
    out.insert("currentPage", 3);
    out.insert("GUID", "42");
    out.insert("avatar", QUrl::fromLocalFile("/nowhere/me.png").toString());
    modal->setOutData(out);
    modal->setClickedButton(3);
    QCOMPARE(m_web->updates.size(), 1);
    QCOMPARE(m_web->updates.first().guid, QStringLiteral("42"));
    // This path does not exist, yet it is passed on as given: the completion form does not stop on
    // an unreadable file as the registration does.
    QCOMPARE(m_web->updates.first().avatarPath, QStringLiteral("/nowhere/me.png"));
    emit m_web->operationFailed(23, QStringLiteral("Problem with network"));
    QCOMPARE(modal->footerData().value("error").toString(), QStringLiteral("Problem with network"));
    QVERIFY(!modal->busy() && modal->enabled());
    // Sent again after the failure without filling in the form anew, as a user would by pressing
    // the button a second time.
    modal->setClickedButton(3);
    emit m_web->operationFinished(23, true, QStringLiteral("Profile changed successfully"));
    QTRY_COMPARE_WITH_TIMEOUT(ModalsHandler::getInstance()->openedModals().value(0), m_login->thanksModal(),
                              kLong);
    m_login->thanksModal()->setClickedButton(0);
    // Unlike after the registration, no login modal follows: closing the thanks leaves nothing
    // open.
    QTRY_VERIFY_WITH_TIMEOUT(ModalsHandler::getInstance()->openedModals().isEmpty(), kLong);
    // Cancel brings the login back.
    modal->open();
    modal->setClickedButton(0);
    QTRY_COMPARE_WITH_TIMEOUT(ModalsHandler::getInstance()->openedModals().value(0), m_login->loginModal(),
                              kLong);
}

// Makes the application object before the test object runs; the timers, queued signals and waits
// above need its event loop.
QTEST_MAIN(TestLoginManager)
#include "tst_loginmanager.moc"
