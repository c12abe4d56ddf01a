#include "KyPasswordHash.h"
#include "LibraryTestSupport.h"
#include "ThreadLocal.h"

#include <QCryptographicHash>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

namespace {
QString latin1Hash(const QString &password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toLatin1(), QCryptographicHash::Sha256).toHex());
}
} // namespace

// Offline accounts: local login, password checks and the associated instruments.
class TestLibraryAccounts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loginResults_data();
    void loginResults();
    void successfulLoginOrder();
    void passwordChecks_data();
    void passwordChecks();
    void legacyHashIsRewrittenAtLogin();
    void logoutAndPasswordUpdate();
    void associatedInstrumentsCarryEveryRow();
    void asynchronousPasswordCheck();

private:
    void addAccount(int guid, const QString &login, const QVariant &hash);

    std::unique_ptr<LibraryTestSupport> m_support;
    std::unique_ptr<ThreadLocal> m_worker;
};

void TestLibraryAccounts::init()
{
    m_support.reset(new LibraryTestSupport);
    m_worker.reset(new ThreadLocal);
    QVERIFY(m_support->runStartup(m_worker.get()));
}

void TestLibraryAccounts::cleanup()
{
    m_worker.reset();
    m_support.reset();
}

void TestLibraryAccounts::addAccount(int guid, const QString &login, const QVariant &hash)
{
    QSqlQuery q(m_worker->database());
    q.prepare(QStringLiteral("INSERT INTO UserAccount (guid, login, passwordHash) VALUES (?, ?, ?)"));
    q.addBindValue(guid);
    q.addBindValue(login);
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
    QTest::newRow("unknown login") << QVariant(hash) << QStringLiteral("nobody") << hash << 1;
    QTest::newRow("null stored hash") << QVariant(QVariant::String) << QStringLiteral("o'brien") << hash << 3;
    QTest::newRow("upper-case hash") << QVariant(hash) << QStringLiteral("o'brien") << hash.toUpper() << 2;
    QTest::newRow("right hash, quote in login") << QVariant(hash) << QStringLiteral("o'brien") << hash << 0;
}

void TestLibraryAccounts::loginResults()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, login);
    QFETCH(QString, given);
    QFETCH(int, result);
    addAccount(42, QStringLiteral("o'brien"), stored);
    QSignalSpy results(m_worker.get(), &ThreadLocal::loginToDBResult);
    m_worker->loginToDB(login, given);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first().first().toInt(), result);
    QCOMPARE(m_worker->getCurrentUserID(), result == 0 ? 42 : 0);
    QCOMPARE(QSettings().value(QStringLiteral("login/lastUser")).toString(), result == 0 ? login : QString());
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
    QCOMPARE(order.mid(0, 3), (QStringList{QStringLiteral("userIdChanged 7 eve"), QStringLiteral("names"),
                                           QStringLiteral("result 0")}));
    // A failing user switch is no success.
    QVERIFY(!m_worker->setCurrentUserID(QStringLiteral("unknown")));
    QCOMPARE(m_worker->getCurrentUserID(), 7);
}

void TestLibraryAccounts::passwordChecks_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("storedAfter");
    const QString utf8Accent = KyPasswordHash::hash(QStringLiteral("café"));
    QTest::newRow("utf-8 hash") << utf8Accent << QStringLiteral("café") << true << utf8Accent;
    QTest::newRow("wrong password") << utf8Accent << QStringLiteral("cafe") << false << utf8Accent;
    QTest::newRow("legacy latin-1 hash")
        << latin1Hash(QStringLiteral("café")) << QStringLiteral("café") << true << utf8Accent;
    // The old conversion made both of these "??": neither matches the other any more.
    QTest::newRow("non-latin-1 never matches legacy")
        << latin1Hash(QStringLiteral("日本")) << QStringLiteral("中国") << false
        << latin1Hash(QStringLiteral("日本"));
    QTest::newRow("non-latin-1 utf-8")
        << KyPasswordHash::hash(QStringLiteral("日本")) << QStringLiteral("中国") << false
        << KyPasswordHash::hash(QStringLiteral("日本"));
    QTest::newRow("empty stored") << QString() << QString() << false << QString();
}

void TestLibraryAccounts::passwordChecks()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, storedAfter);
    QVERIFY(!m_worker->checkPsw(typed)); // nobody logged in
    addAccount(3, QStringLiteral("u"), stored);
    QVERIFY(m_worker->setCurrentUserID(QStringLiteral("u")));
    QCOMPARE(m_worker->checkPsw(typed), accepted);
    QCOMPARE(m_worker->getPasswordHash(QStringLiteral("u")), storedAfter);
}

void TestLibraryAccounts::legacyHashIsRewrittenAtLogin()
{
    addAccount(3, QStringLiteral("u"), latin1Hash(QStringLiteral("naïve")));
    QSignalSpy results(m_worker.get(), &ThreadLocal::loginToDBResult);
    m_worker->loginToDBWithPassword(QStringLiteral("u"), QStringLiteral("naive"));
    m_worker->loginToDBWithPassword(QStringLiteral("u"), QStringLiteral("naïve"));
    QCOMPARE(results.size(), 2);
    QCOMPARE(results.at(0).first().toInt(), 2);
    QCOMPARE(results.at(1).first().toInt(), 0);
    QCOMPARE(m_worker->getPasswordHash(QStringLiteral("u")), KyPasswordHash::hash(QStringLiteral("naïve")));
    // The rewritten hash is what the hash-based login expects from now on.
    m_worker->loginToDB(QStringLiteral("u"), KyPasswordHash::hash(QStringLiteral("naïve")));
    QCOMPARE(results.last().first().toInt(), 0);
}

void TestLibraryAccounts::logoutAndPasswordUpdate()
{
    QSignalSpy changes(m_worker.get(), &ThreadLocal::userIdChanged);
    m_worker->deleteCurrentUserID();
    QCOMPARE(changes.size(), 0);

    m_worker->addUserToDb(9, QStringLiteral("zoe"), QStringLiteral("h1"));
    m_worker->addUserToDb(9, QStringLiteral("dup"), QStringLiteral("h2")); // refused: same guid
    QVERIFY(!m_worker->isLoginExisting(QStringLiteral("dup")));
    m_worker->updatePassword(QStringLiteral("zoe"), QStringLiteral("h3"));
    m_worker->updatePassword(QStringLiteral("ghost"), QStringLiteral("h4"));
    QCOMPARE(m_worker->getPasswordHash(QStringLiteral("zoe")), QStringLiteral("h3"));
    QVERIFY(m_worker->getPasswordHash(QStringLiteral("ghost")).isNull());

    m_worker->loginToDB(QStringLiteral("zoe"), QStringLiteral("h3"));
    QCOMPARE(m_worker->getCurrentUserID(), 9);
    m_worker->deleteCurrentUserID();
    QCOMPARE(m_worker->getCurrentUserID(), 0);
    QCOMPARE(changes.last(), (QList<QVariant>{0, QString()}));
}

void TestLibraryAccounts::associatedInstrumentsCarryEveryRow()
{
    addAccount(3, QStringLiteral("u"), QStringLiteral("h"));
    addAccount(4, QStringLiteral("v"), QStringLiteral("h"));
    QSqlQuery q(m_worker->database());
    QVERIFY(q.exec(
        QStringLiteral("INSERT INTO KyZidurTable VALUES ('Stage, left', 'SN1', 3), ('Studio', 'SN2', 3), "
                       "('Other user', 'SN3', 4)")));
    QVERIFY(m_worker->setCurrentUserID(QStringLiteral("u")));
    QSignalSpy names(m_worker.get(), &ThreadLocal::kyZidurNamesListReady);
    m_worker->requestAssociatedKyZidurList();
    QCOMPARE(names.size(), 1);
    QStringList got = names.first().first().toStringList();
    got.sort();
    QCOMPARE(got, (QStringList{QStringLiteral("Stage, left"), QStringLiteral("Studio")}));
}

void TestLibraryAccounts::asynchronousPasswordCheck()
{
    addAccount(3, QStringLiteral("u"), KyPasswordHash::hash(QStringLiteral("pw")));
    QVERIFY(m_worker->setCurrentUserID(QStringLiteral("u")));
    QThread thread;
    m_worker->moveToThread(&thread);
    thread.start();
    QSignalSpy answers(m_worker.get(), &ThreadLocal::pswChecked);
    // The GUI thread never waits: it posts the request and keeps its event loop running.
    QMetaObject::invokeMethod(m_worker.get(), "checkPswAsync", Qt::QueuedConnection, Q_ARG(int, 11),
                              Q_ARG(QString, QStringLiteral("pw")));
    QMetaObject::invokeMethod(m_worker.get(), "checkPswAsync", Qt::QueuedConnection, Q_ARG(int, 12),
                              Q_ARG(QString, QStringLiteral("nope")));
    QTRY_COMPARE(answers.size(), 2);
    QCOMPARE(answers.at(0), (QList<QVariant>{11, true}));
    QCOMPARE(answers.at(1), (QList<QVariant>{12, false}));
    QThread *home = QThread::currentThread();
    QMetaObject::invokeMethod(
        m_worker.get(), [&] { m_worker->moveToThread(home); }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

QTEST_GUILESS_MAIN(TestLibraryAccounts)
#include "tst_libraryaccounts.moc"
