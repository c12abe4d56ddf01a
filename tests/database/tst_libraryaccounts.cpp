/*
 * Checks the offline accounts of the database worker: how a typed password or its digest is
 * matched against the stored entry, when that entry is rewritten, and which signals and current
 * user follow. A fresh library and a started worker are set up for each test, which then usually
 * adds an account row and calls the worker on its own thread, so that a signal spy can be read as
 * soon as the call returns. One test instead moves the worker to another thread and waits for its
 * answers. Login results are numbers: 0 logged in, 1 unknown login, 2 password refused, 3 no hash
 * stored.
 */
#include "../support/KyWait.h"
#include "KyPasswordHash.h"
#include "LibraryTestSupport.h"
#include "ThreadLocal.h"

#include <QCryptographicHash>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

namespace {
// The digest of older entries, taken over the password's Latin-1 bytes. The "é" of "café" is the
// one byte E9 here but C3 A9 in UTF-8, so the two digests differ; for a plain ASCII password they
// are the same.
QString latin1Hash(const QString &password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toLatin1(), QCryptographicHash::Sha256).toHex());
}

// The start of an entry in the current form, with its costs: m in KiB of memory, t passes, p
// lanes. Tests compare this prefix alone, since the salt and key after it differ from entry to
// entry.
const QString kCurrentForm = QStringLiteral("$argon2id$v=19$m=19456,t=2,p=1$");

// The entry the previous version wrote for a digest: PBKDF2-HMAC-SHA256 (any count of rounds).
QString pbkdf2Entry(const QString &digest, int iterations)
{
    // A fixed salt of 16 bytes, so that the same digest and count of rounds give the same entry
    // again.
    const QByteArray salt("0123456789abcdef");
    // What is derived is the text of the digest, not the password itself, because the digest is
    // what a login hands over. The count of rounds stands in the entry, so a test can choose a low
    // one and stay quick.
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(KyPasswordHash::pbkdf2Sha256(digest.toUtf8(), salt, iterations).toBase64()));
}

// An Argon2id entry at a cost of the test's choosing.
QString argon2Entry(const QString &digest, int memoryKiB, int passes)
{
    // The padding "=" is left off in this form, unlike in the PBKDF2 entry above: a salt of 16
    // bytes takes 22 characters and a key of 32 bytes takes 43.
    const QByteArray salt("fedcba9876543210");
    return QStringLiteral("$argon2id$v=19$m=%1,t=%2,p=1$%3$%4")
        .arg(memoryKiB)
        .arg(passes)
        .arg(QString::fromLatin1(salt.toBase64(QByteArray::OmitTrailingEquals)),
             QString::fromLatin1(KyPasswordHash::argon2id(digest.toUtf8(), salt, memoryKiB, passes, 1)
                                     .toBase64(QByteArray::OmitTrailingEquals)));
}
} // namespace

// Offline accounts: local login, password checks and the associated instruments.
class TestLibraryAccounts : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init before, and cleanup after, every test function and every row of its data.
    // Rows therefore share no library, and account numbers can repeat between them.
    void init();
    void cleanup();
    // Qt Test calls a "_data" slot once to fill the table for the test of the same name, before
    // init has run for it. Such a slot must not use m_worker or m_support, which are empty then,
    // and its column names and types must match the QFETCH lines of the test.
    void loginResults_data();
    void loginResults();
    void successfulLoginOrder();
    void preparedCheck_data();
    void preparedCheck();
    void passwordChecks_data();
    void passwordChecks();
    void legacyHashIsRewrittenAtLogin();
    void oldLibraryLogsInAndIsUpgraded();
    void derivation_data();
    void derivation();
    void argon2Derivation_data();
    void argon2Derivation();
    void logoutAndPasswordUpdate();
    void associatedInstrumentsCarryEveryRow();
    void asynchronousPasswordCheck();

private:
    // Writes the row with plain SQL, past the worker, so that a test decides the exact stored
    // text, or null. The worker's own addUserToDb would salt a digest first.
    void addAccount(int guid, const QString &login, const QVariant &hash);

    // Declared before the worker, so that it is also destroyed after it: the folder and settings
    // must outlast the worker.
    std::unique_ptr<LibraryTestSupport> m_support;
    std::unique_ptr<ThreadLocal> m_worker;
};

void TestLibraryAccounts::init()
{
    // The support comes first, since it points the data and settings folders at its temporary one
    // and stores the key; the worker's start-up would otherwise look in the folders of the user
    // running the test.
    m_support.reset(new LibraryTestSupport);
    m_worker.reset(new ThreadLocal);
    // The start-up runs on a thread of its own, but the worker is back on this one when the call
    // returns, so the tests can call it directly.
    QVERIFY(m_support->runStartup(m_worker.get()));
}

void TestLibraryAccounts::cleanup()
{
    // The worker goes before the support, whose destructor restores the environment and whose
    // temporary folder is removed with it.
    m_worker.reset();
    m_support.reset();
}

void TestLibraryAccounts::addAccount(int guid, const QString &login, const QVariant &hash)
{
    QSqlQuery q(m_worker->database());
    q.prepare(QStringLiteral("INSERT INTO UserAccount (guid, login, passwordHash) VALUES (?, ?, ?)"));
    q.addBindValue(guid);
    q.addBindValue(login);
    // A null variant is bound as SQL NULL, which is how a test gets an account without a hash. A
    // failure here ends this helper but not the calling test, which goes on, already marked as
    // failed.
    q.addBindValue(hash);
    QVERIFY(q.exec());
}

void TestLibraryAccounts::loginResults_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("given");
    QTest::addColumn<int>("result");
    const QString hash = KyPasswordHash::hash(QStringLiteral("secret"));
    // The digest is the right one for the existing account, so the result 1 comes from the login
    // name alone.
    QTest::newRow("unknown login") << QVariant(hash) << QStringLiteral("nobody") << hash << 1;
    QTest::newRow("null stored hash") << QVariant(QVariant::String) << QStringLiteral("o'brien") << hash << 3;
    // Digests are compared as text, case included: the same hexadecimal value in capitals is
    // refused.
    QTest::newRow("upper-case hash") << QVariant(hash) << QStringLiteral("o'brien") << hash.toUpper() << 2;
    QTest::newRow("right hash, quote in login") << QVariant(hash) << QStringLiteral("o'brien") << hash << 0;
    const QString salted = KyPasswordHash::stored(hash);
    QTest::newRow("salted, right digest") << QVariant(salted) << QStringLiteral("o'brien") << hash << 0;
    QTest::newRow("salted, upper-case digest")
        << QVariant(salted) << QStringLiteral("o'brien") << hash.toUpper() << 2;
    // Knowing the stored text is not enough to log in: it is taken as a digest like another and
    // derived again, which does not give the stored key.
    QTest::newRow("salted, the stored text itself")
        << QVariant(salted) << QStringLiteral("o'brien") << salted << 2;
    // Fields 0 to 2 are the empty one before the first "$", "argon2id" and "v=19", so the entry
    // becomes "$argon2id$v=19$AAAA", with no costs and no salt. It must count as a wrong password
    // (2), not as a missing hash (3).
    QTest::newRow("damaged salted entry")
        << QVariant(salted.section(QLatin1Char('$'), 0, 2) + QStringLiteral("$AAAA"))
        << QStringLiteral("o'brien") << hash << 2;
    // Refused unworked: it would ask for 4 GiB of memory.
    QTest::newRow("salted, cost beyond reason")
        << QVariant(QString(salted).replace(QStringLiteral("m=19456"), QStringLiteral("m=4194304")))
        << QStringLiteral("o'brien") << hash << 2;
    const QString previous = pbkdf2Entry(hash, 1000);
    QTest::newRow("previous form, right digest") << QVariant(previous) << QStringLiteral("o'brien") << hash << 0;
    // The trailing space is part of the password: nothing is trimmed before hashing.
    QTest::newRow("previous form, wrong digest")
        << QVariant(previous) << QStringLiteral("o'brien") << KyPasswordHash::hash(QStringLiteral("secret "))
        << 2;
}

void TestLibraryAccounts::loginResults()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, login);
    QFETCH(QString, given);
    QFETCH(int, result);
    addAccount(42, QStringLiteral("o'brien"), stored);
    // The spy must exist before the login, which emits its result during the call.
    QSignalSpy results(m_worker.get(), &ThreadLocal::loginToDBResult);
    m_worker->loginToDB(login, given);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first().first().toInt(), result);
    // A refused login leaves the current user at 0, nobody; 42 is the number given to the account
    // above.
    QCOMPARE(m_worker->getCurrentUserID(), result == 0 ? 42 : 0);
    // The login is remembered for next time only when it succeeded. The settings lie in this row's
    // own folder, so no earlier row can have left a name there.
    QCOMPARE(QSettings().value(QStringLiteral("login/lastUser")).toString(), result == 0 ? login : QString());
}

// The password's check worked out ahead of the login stands only for the same login, the same
// password and the same stored hash; a hash replaced meanwhile (the web login's new password) is
// checked again.
void TestLibraryAccounts::preparedCheck_data()
{
    QTest::addColumn<QString>("preparedLogin");
    QTest::addColumn<QString>("preparedPassword");
    QTest::addColumn<QString>("replacedBy"); // the password stored after the check; empty: none
    QTest::addColumn<QString>("given");
    QTest::addColumn<int>("result");
    const QString pw = QStringLiteral("pw");
    const QString other = QStringLiteral("other");
    const QString ann = QStringLiteral("ann");
    // The plain literals in these rows are stored by Qt Test as QString, as the columns require.
    QTest::newRow("prepared, right password") << ann << pw << "" << pw << 0;
    QTest::newRow("prepared right, given wrong") << ann << pw << "" << other << 2;
    QTest::newRow("prepared wrong, given right") << ann << other << "" << pw << 0;
    // The preparation finds no account and so has nothing to offer; the login that follows does
    // the whole check itself.
    QTest::newRow("prepared for an unknown login") << "nobody" << pw << "" << pw << 0;
    // The prepared answer was yes, for a hash that is no longer stored. Using it would let the
    // replaced password in, hence the result 2.
    QTest::newRow("hash replaced by another password") << ann << pw << other << pw << 2;
    QTest::newRow("hash replaced, new password given") << ann << pw << other << other << 0;
    // The same password under a new salt is a different stored text, so the prepared answer lapses
    // here too, and the new check accepts.
    QTest::newRow("hash salted again, same password") << ann << pw << pw << pw << 0;
}

void TestLibraryAccounts::preparedCheck()
{
    QFETCH(QString, preparedLogin);
    QFETCH(QString, preparedPassword);
    QFETCH(QString, replacedBy);
    QFETCH(QString, given);
    QFETCH(int, result);
    addAccount(7, QStringLiteral("ann"), KyPasswordHash::stored(KyPasswordHash::hash(QStringLiteral("pw"))));
    QSignalSpy results(m_worker.get(), &ThreadLocal::loginToDBResult);
    m_worker->prepareLoginToDB(preparedLogin, preparedPassword);
    // Preparing is silent: the result is emitted by the login alone, otherwise the caller would
    // take the preparation for a finished login.
    QCOMPARE(results.size(), 0);
    // The replacement falls between preparation and login, the one moment at which a prepared
    // answer can go stale.
    if (!replacedBy.isEmpty())
        m_worker->updatePassword(QStringLiteral("ann"), KyPasswordHash::hash(replacedBy));
    m_worker->loginToDBWithPassword(QStringLiteral("ann"), given);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first().first().toInt(), result);
    QCOMPARE(m_worker->getCurrentUserID(), result == 0 ? 7 : 0);
}

void TestLibraryAccounts::successfulLoginOrder()
{
    addAccount(7, QStringLiteral("eve"), KyPasswordHash::hash(QStringLiteral("pw")));
    QStringList order;
    connect(m_worker.get(), &ThreadLocal::userIdChanged, this, [&](int guid, const QString &login) {
        order << QStringLiteral("userIdChanged %1 %2").arg(guid).arg(login);
    });
    connect(m_worker.get(), &ThreadLocal::kyZidurNamesListReady, this,
            [&] { order << QStringLiteral("names"); });
    connect(m_worker.get(), &ThreadLocal::loginToDBResult, this,
            [&](int ans) { order << QStringLiteral("result %1").arg(ans); });
    m_worker->loginToDB(QStringLiteral("eve"), KyPasswordHash::hash(QStringLiteral("pw")));
    // Listeners to the result may rely on the user and the instrument names being in place
    // already. Only the first three signals are compared, so others may follow them.
    QCOMPARE(order.mid(0, 3), (QStringList{QStringLiteral("userIdChanged 7 eve"), QStringLiteral("names"),
                                           QStringLiteral("result 0")}));
    // A failing user switch is no success.
    QVERIFY(!m_worker->setCurrentUserID(QStringLiteral("unknown")));
    // The failed switch keeps the user who was logged in before instead of logging them out.
    QCOMPARE(m_worker->getCurrentUserID(), 7);
}

void TestLibraryAccounts::passwordChecks_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    const QString utf8Accent = KyPasswordHash::hash(QStringLiteral("café"));
    QTest::newRow("utf-8 hash") << utf8Accent << QStringLiteral("café") << true;
    QTest::newRow("wrong password") << utf8Accent << QStringLiteral("cafe") << false;
    QTest::newRow("legacy latin-1 hash")
        << latin1Hash(QStringLiteral("café")) << QStringLiteral("café") << true;
    // The old conversion made both of these "??": neither matches the other any more.
    QTest::newRow("non-latin-1 never matches legacy")
        << latin1Hash(QStringLiteral("日本")) << QStringLiteral("中国") << false;
    QTest::newRow("non-latin-1 utf-8")
        << KyPasswordHash::hash(QStringLiteral("日本")) << QStringLiteral("中国") << false;
    // An account without a hash accepts nothing, not even an empty password.
    QTest::newRow("empty stored") << QString() << QString() << false;
    const QString pw = KyPasswordHash::hash(QStringLiteral("pw"));
    QTest::newRow("previous PBKDF2 form") << pbkdf2Entry(pw, 1000) << QStringLiteral("pw") << true;
    QTest::newRow("previous PBKDF2 form, wrong password")
        << pbkdf2Entry(pw, 1000) << QStringLiteral("pW") << false;
    // This row and the next lower one cost each against the current m=19456,t=2. Both passwords
    // are accepted, and passwordChecks then expects the entry to be rewritten at the full cost.
    QTest::newRow("Argon2id at a lower memory cost") << argon2Entry(pw, 4096, 2) << QStringLiteral("pw") << true;
    QTest::newRow("Argon2id at fewer passes") << argon2Entry(pw, 19456, 1) << QStringLiteral("pw") << true;
}

// An accepted password leaves the account stored salted; a refused one leaves it as it was.
void TestLibraryAccounts::passwordChecks()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QVERIFY(!m_worker->checkPsw(typed)); // nobody logged in
    addAccount(3, QStringLiteral("u"), stored);
    QVERIFY(m_worker->setCurrentUserID(QStringLiteral("u")));
    QCOMPARE(m_worker->checkPsw(typed), accepted);
    const QString after = m_worker->getPasswordHash(QStringLiteral("u"));
    if (accepted) {
        QVERIFY2(after.startsWith(kCurrentForm), qPrintable(after));
        QVERIFY(after != stored);
        // The last field is the derived key of a salted entry, or the whole text of a bare digest,
        // which has no "$". Neither may survive inside the new entry.
        QVERIFY(!after.contains(stored.section(QLatin1Char('$'), -1)));
        // The second check runs against the rewritten entry, which shows that the rewriting kept
        // the password usable.
        QVERIFY(m_worker->checkPsw(typed));
        QCOMPARE(m_worker->getPasswordHash(QStringLiteral("u")), after); // not salted again
    } else {
        QCOMPARE(after, stored);
    }
}

void TestLibraryAccounts::legacyHashIsRewrittenAtLogin()
{
    addAccount(3, QStringLiteral("u"), latin1Hash(QStringLiteral("naïve")));
    QSignalSpy results(m_worker.get(), &ThreadLocal::loginToDBResult);
    // The wrong password goes first: had it rewritten the entry, the right one after it would be
    // refused.
    m_worker->loginToDBWithPassword(QStringLiteral("u"), QStringLiteral("naive"));
    m_worker->loginToDBWithPassword(QStringLiteral("u"), QStringLiteral("naïve"));
    QCOMPARE(results.size(), 2);
    QCOMPARE(results.at(0).first().toInt(), 2);
    QCOMPARE(results.at(1).first().toInt(), 0);
    QVERIFY(m_worker->getPasswordHash(QStringLiteral("u")).startsWith(kCurrentForm));
    // The rewritten entry is what the digest-based login expects from now on.
    m_worker->loginToDB(QStringLiteral("u"), KyPasswordHash::hash(QStringLiteral("naïve")));
    // This digest is made from UTF-8 and would not have matched the Latin-1 entry stored at the
    // start.
    QCOMPARE(results.last().first().toInt(), 0);
}

// A library of an earlier version keeps the bare SHA-256 of the password: it still logs in
// offline, and from its first successful login on it holds only a salted, slow derivation.
void TestLibraryAccounts::oldLibraryLogsInAndIsUpgraded()
{
    // A library of its own, written before the program first opens it.
    m_worker.reset();
    // Emptied in a step of its own: reset(new ...) alone would build the new support first and
    // destroy the old one afterwards, and the old destructor would then put back the environment
    // and settings folder that the new one had just set.
    m_support.reset();
    m_support.reset(new LibraryTestSupport);
    // Written after the support exists, which supplies the path and the key, and before the worker
    // starts, so that the start-up finds an old library to upgrade.
    QVERIFY(!m_support->writeFixture(9).isEmpty()); // "alice", password "pw"
    m_worker.reset(new ThreadLocal);
    QVERIFY(m_support->runStartup(m_worker.get()));
    const QString bare = m_worker->getPasswordHash(QStringLiteral("alice"));
    // The start-up leaves the digest bare: it has no password to check, and the rewriting waits
    // for a successful login.
    QCOMPARE(bare, KyPasswordHash::hash(QStringLiteral("pw")));

    QSignalSpy results(m_worker.get(), &ThreadLocal::loginToDBResult);
    m_worker->loginToDBWithPassword(QStringLiteral("alice"), QStringLiteral("wrong"));
    // Taking the result out empties the spy, so that each later takeFirst reads the answer of the
    // login just before it.
    QCOMPARE(results.takeFirst().first().toInt(), 2);
    QCOMPARE(m_worker->getPasswordHash(QStringLiteral("alice")), bare);

    m_worker->loginToDBWithPassword(QStringLiteral("alice"), QStringLiteral("pw"));
    QCOMPARE(results.takeFirst().first().toInt(), 0);
    const QString salted = m_worker->getPasswordHash(QStringLiteral("alice"));
    const QStringList fields = salted.split(QLatin1Char('$'));
    // The text begins with "$", so the first of the six fields is empty; then come the algorithm,
    // version, costs, salt and key.
    QCOMPARE(fields.size(), 6);
    QCOMPARE(fields.at(1), QStringLiteral("argon2id"));
    QCOMPARE(fields.at(2), QStringLiteral("v=19"));
    QCOMPARE(fields.at(3), QStringLiteral("m=19456,t=2,p=1"));
    QCOMPARE(QByteArray::fromBase64(fields.at(4).toLatin1()).size(), 16);
    QCOMPARE(QByteArray::fromBase64(fields.at(5).toLatin1()).size(), 32);
    QVERIFY(!salted.contains(bare));

    // Both answers hold in the new form, and a login does not salt it again.
    m_worker->loginToDBWithPassword(QStringLiteral("alice"), QStringLiteral("wrong"));
    QCOMPARE(results.takeFirst().first().toInt(), 2);
    m_worker->loginToDBWithPassword(QStringLiteral("alice"), QStringLiteral("pw"));
    QCOMPARE(results.takeFirst().first().toInt(), 0);
    QCOMPARE(m_worker->getPasswordHash(QStringLiteral("alice")), salted);
    QVERIFY(m_worker->checkPsw(QStringLiteral("pw")));
    QVERIFY(!m_worker->checkPsw(QStringLiteral("wrong")));

    // The same password for another account gets a salt of its own.
    m_worker->addUserToDb(8, QStringLiteral("bob"), KyPasswordHash::hash(QStringLiteral("pw")));
    const QString bob = m_worker->getPasswordHash(QStringLiteral("bob"));
    QVERIFY(bob.startsWith(kCurrentForm));
    // From field 4 on, the salt and key are compared together; the fields before them are the same
    // for both accounts.
    QVERIFY(bob.section(QLatin1Char('$'), 4) != salted.section(QLatin1Char('$'), 4));
    m_worker->loginToDBWithPassword(QStringLiteral("bob"), QStringLiteral("pw"));
    QCOMPARE(results.takeFirst().first().toInt(), 0);
}

// The derivation against known answers: the first two of RFC 7914's PBKDF2-HMAC-SHA256 vectors
// (their first 32 bytes), and a key longer than a block and one of exactly a block (a digest),
// computed with Python's hashlib.
void TestLibraryAccounts::derivation_data()
{
    QTest::addColumn<QByteArray>("secret");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<QByteArray>("key");
    QTest::newRow("RFC 7914, one round")
        << QByteArray("passwd") << QByteArray("salt") << 1
        << QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
    QTest::newRow("RFC 7914, 80000 rounds")
        << QByteArray("Password") << QByteArray("NaCl") << 80000
        << QByteArray("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56");
    // HMAC-SHA256 works on blocks of 64 bytes. A key of 100 bytes is hashed down first, while one
    // of exactly 64 is used as it is; the next row holds that limit, the length of a digest
    // written in hexadecimal.
    QTest::newRow("key longer than a block")
        << QByteArray(100, 'k') << QByteArray("0123456789abcdef") << 3
        << QByteArray("c2e505b38045fae9855ae60fe528bc2e3933801fae8813918cefbe25c608116f");
    QTest::newRow("key of one block")
        << QByteArray(64, 'a') << QByteArray("saltsaltsaltsalt") << 1000
        << QByteArray("5c67d7a71c25da5a75075a7568b52e153b4ea94f170207a90124fbf49e36ef61");
}

void TestLibraryAccounts::derivation()
{
    QFETCH(QByteArray, secret);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(QByteArray, key);
    // toHex writes small letters, so the expected keys must be written that way too.
    QCOMPARE(KyPasswordHash::pbkdf2Sha256(secret, salt, iterations).toHex(), key);
}

// Argon2id against the reference implementation's known answers (version 19), and the text form
// other Argon2 tools write for the first of them read as a stored entry.
void TestLibraryAccounts::argon2Derivation_data()
{
    QTest::addColumn<int>("memoryKiB");
    QTest::addColumn<int>("passes");
    QTest::addColumn<QByteArray>("key");
    QTest::newRow("64 MiB, 2 passes")
        << 65536 << 2 << QByteArray("09316115d5cf24ed5a15a31a3ba326e5cf32edc24702987c02b6566f61913cf7");
    QTest::newRow("256 KiB, 2 passes")
        << 256 << 2 << QByteArray("9dfeb910e80bad0311fee20f9c0e2b12c17987b4cac90c2ef54d5b3021c68bfe");
}

void TestLibraryAccounts::argon2Derivation()
{
    QFETCH(int, memoryKiB);
    QFETCH(int, passes);
    QFETCH(QByteArray, key);
    QCOMPARE(KyPasswordHash::argon2id("password", "somesalt", memoryKiB, passes, 1).toHex(), key);
    const QString standard =
        QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHQ$CTFhFdXPJO1aFaMaO6Mm5c8y7cJHAph8ArZWb2GRPPc");
    // The text to match stands where a login's digest would, so the word itself is passed, not its
    // hash. The entry counts as current although its m=65536 is not the program's 19456: a higher
    // memory cost is no reason to rewrite it.
    QCOMPARE(KyPasswordHash::matchDigest(QStringLiteral("password"), standard), KyPasswordHash::Match_Current);
    QCOMPARE(KyPasswordHash::matchDigest(QStringLiteral("Password"), standard), KyPasswordHash::Match_None);
}

void TestLibraryAccounts::logoutAndPasswordUpdate()
{
    QSignalSpy changes(m_worker.get(), &ThreadLocal::userIdChanged);
    m_worker->deleteCurrentUserID();
    // With nobody logged in, a logout changes nothing and so must announce nothing.
    QCOMPARE(changes.size(), 0);

    m_worker->addUserToDb(9, QStringLiteral("zoe"), QStringLiteral("h1"));
    m_worker->addUserToDb(9, QStringLiteral("dup"), QStringLiteral("h2")); // refused: same guid
    QVERIFY(!m_worker->isLoginExisting(QStringLiteral("dup")));
    m_worker->updatePassword(QStringLiteral("zoe"), QStringLiteral("h3"));
    // Updating an unknown login must not create an account, which the null hash below confirms.
    m_worker->updatePassword(QStringLiteral("ghost"), QStringLiteral("h4"));
    QVERIFY(m_worker->getPasswordHash(QStringLiteral("ghost")).isNull());

    QSignalSpy results(m_worker.get(), &ThreadLocal::loginToDBResult);
    // Short texts such as "h1" stand in for digests: the worker does not require the form of one.
    // The old text is refused and the new one accepted, so the update replaced the entry.
    m_worker->loginToDB(QStringLiteral("zoe"), QStringLiteral("h1"));
    QCOMPARE(results.takeFirst().first().toInt(), 2);
    m_worker->loginToDB(QStringLiteral("zoe"), QStringLiteral("h3"));
    QCOMPARE(results.takeFirst().first().toInt(), 0);
    QCOMPARE(m_worker->getCurrentUserID(), 9);
    m_worker->deleteCurrentUserID();
    QCOMPARE(m_worker->getCurrentUserID(), 0);
    // Only the last change is compared, because the login before it announced one as well. A
    // logout reports user 0 with an empty login.
    QCOMPARE(changes.last(), (QList<QVariant>{0, QString()}));
}

void TestLibraryAccounts::associatedInstrumentsCarryEveryRow()
{
    addAccount(3, QStringLiteral("u"), QStringLiteral("h"));
    addAccount(4, QStringLiteral("v"), QStringLiteral("h"));
    QSqlQuery q(m_worker->database());
    // The last value of each row is the number of the owning account. The comma in the first name
    // would split it in two if the names were joined with commas on the way.
    QVERIFY(q.exec(
        QStringLiteral("INSERT INTO KyZidurTable VALUES ('Stage, left', 'SN1', 3), ('Studio', 'SN2', 3), "
                       "('Other user', 'SN3', 4)")));
    QVERIFY(m_worker->setCurrentUserID(QStringLiteral("u")));
    // The spy starts after the user switch, so that it counts the answer to the request alone.
    QSignalSpy names(m_worker.get(), &ThreadLocal::kyZidurNamesListReady);
    m_worker->requestAssociatedKyZidurList();
    QCOMPARE(names.size(), 1);
    QStringList got = names.first().first().toStringList();
    // Sorted because the order of the rows is not part of what is promised here.
    got.sort();
    QCOMPARE(got, (QStringList{QStringLiteral("Stage, left"), QStringLiteral("Studio")}));
}

void TestLibraryAccounts::asynchronousPasswordCheck()
{
    addAccount(3, QStringLiteral("u"), KyPasswordHash::hash(QStringLiteral("pw")));
    QVERIFY(m_worker->setCurrentUserID(QStringLiteral("u")));
    QThread thread;
    // An object can be moved only from the thread it lives in, so this thread gives the worker
    // away but cannot fetch it back: the guard below has the worker's thread do that.
    m_worker->moveToThread(&thread);
    thread.start();
    // The worker comes home and its thread ends, whatever the checks below find.
    QThread *home = QThread::currentThread();
    // A failing QVERIFY returns at once, and destroying a QThread that still runs aborts the
    // program. Declared after the thread, the guard runs before the thread's destructor. The
    // blocking call ends once the worker has moved, and only then may the thread quit, since the
    // call needs its event loop.
    const auto stop = qScopeGuard([&] {
        QMetaObject::invokeMethod(
            m_worker.get(), [&] { m_worker->moveToThread(home); }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    });
    QSignalSpy answers(m_worker.get(), &ThreadLocal::pswChecked);
    // The GUI thread never waits: it posts the request and keeps its event loop running.
    QMetaObject::invokeMethod(m_worker.get(), "checkPswAsync", Qt::QueuedConnection, Q_ARG(int, 11),
                              Q_ARG(QString, QStringLiteral("pw")));
    // Both requests are queued to the same thread and handled in the order posted, so 11 is
    // answered before 12. The number comes back with the answer and tells the caller which request
    // it belongs to.
    QMetaObject::invokeMethod(m_worker.get(), "checkPswAsync", Qt::QueuedConnection, Q_ARG(int, 12),
                              Q_ARG(QString, QStringLiteral("nope")));
    // Each check derives the key anew, seconds of work on a loaded machine with the sanitizers:
    // the limit only catches a check that never answers.
    QVERIFY(KyWait::until([&] { return answers.size() >= 2; }, 120000));
    QCOMPARE(answers.size(), 2);
    QCOMPARE(answers.at(0), (QList<QVariant>{11, true}));
    QCOMPARE(answers.at(1), (QList<QVariant>{12, false}));
}

// Provides a QCoreApplication, on which the support object installs its event filter, without
// needing a display.
QTEST_GUILESS_MAIN(TestLibraryAccounts)
#include "tst_libraryaccounts.moc"
