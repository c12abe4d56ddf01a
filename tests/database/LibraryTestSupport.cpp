#include "LibraryTestSupport.h"

#include "KySqlCipherDriver.h"
#include "ThreadLocal.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

#include <atomic>

#include "MessageDialog.h"
#include "MessageDialogAnnouncer.h"

namespace {

// 32 bytes in SQLCipher's raw key notation.
const char kRawKey[] = "x'6b792d6c69627261727920746573747320726177206b65792c20333220627974'";

} // namespace

LibraryTestSupport::LibraryTestSupport(Key key)
    : m_oldData(qgetenv("XDG_DATA_HOME"))
    , m_oldConfig(qgetenv("XDG_CONFIG_HOME"))
{
    QCoreApplication::setOrganizationName(QStringLiteral("velto"));
    QCoreApplication::setApplicationName(QStringLiteral("di-zorurev"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("user's data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
    // QSettings reads the configuration folder once per process: without this every later
    // support object would share the first one's settings, and their writes would make that
    // removed folder again.
    setSettingsFolder(m_dir.filePath(QStringLiteral("config")));
    if (key == RawKey)
        QSettings().setValue(QStringLiteral("database/key"), QString::fromLatin1(kRawKey));
    QDir().mkpath(dataFolder());
    KySqlCipherDriver::registerDriver();
    QCoreApplication::instance()->installEventFilter(this);
    connect(MessageDialogAnnouncer::getInstance(), &MessageDialogAnnouncer::showMessageDialog, this,
            [this](int boxId, int, QString title) {
                m_messageTitles.append(title);
                MessageDialogAnnouncer::getInstance()->accept(boxId, 0);
            });
}

LibraryTestSupport::~LibraryTestSupport()
{
    for (const QString &name : qAsConst(m_connections))
        QSqlDatabase::removeDatabase(name);
    QCoreApplication::instance()->removeEventFilter(this);
    qputenv("XDG_DATA_HOME", m_oldData);
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
    setSettingsFolder(m_oldConfig.isEmpty() ? QDir::homePath() + QStringLiteral("/.config")
                                            : QFile::decodeName(m_oldConfig));
}

void LibraryTestSupport::setSettingsFolder(const QString &folder)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

QString LibraryTestSupport::dataFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString LibraryTestSupport::databasePath() const
{
    return dataFolder() + QStringLiteral("/velto.db");
}

bool LibraryTestSupport::eventFilter(QObject *watched, QEvent *event)
{
    // The worker asks the application to quit after a fatal start-up failure: count it
    // instead of ending the test run.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::MetaCall) {
        ++m_quitRequests;
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool LibraryTestSupport::runStartup(ThreadLocal *worker)
{
    QThread thread;
    std::atomic<bool> initFinished{false};
    std::atomic<bool> done{false};
    const QMetaObject::Connection connection = QObject::connect(
        worker, &ThreadLocal::initFinished, worker, [&] { initFinished = true; }, Qt::DirectConnection);
    worker->moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(worker, "doWork", Qt::QueuedConnection);
    QThread *home = QThread::currentThread();
    // The main loop keeps running, asleep until an event comes: message boxes of the start-up
    // are answered meanwhile, and the worker's thread has the processor to itself otherwise.
    QEventLoop loop;
    QMetaObject::invokeMethod(
        worker,
        [&] {
            worker->moveToThread(home);
            done = true;
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    // A start-up that never ends is a hang: the limit only catches that.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    thread.quit();
    thread.wait();
    // What the worker posted to this thread before it finished (a quit request) is due now.
    QCoreApplication::sendPostedEvents();
    QObject::disconnect(connection);
    return done && initFinished;
}

bool LibraryTestSupport::startAsMe(ThreadLocal *worker)
{
    if (!runStartup(worker)) {
        qWarning() << "the start-up did not finish";
        return false;
    }
    QSqlQuery q(worker->database());
    if (!q.exec(QStringLiteral("INSERT INTO UserAccount VALUES (5, 'me', 'h'), (6, 'other', 'h')"))) {
        qWarning() << "the accounts could not be added";
        return false;
    }
    return worker->setCurrentUserID(QStringLiteral("me"));
}

QJsonObject LibraryTestSupport::writeFixture(int version)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(KY_TEST_SCRIPT_DIR "/make_library_fixture.py"), QString::number(version),
                   databasePath(), dataFolder(), ThreadLocal::databaseKey()});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning() << "fixture generation failed" << process.readAllStandardError();
        return QJsonObject();
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

QSqlDatabase LibraryTestSupport::inspect(const QString &password)
{
    const QString name = QStringLiteral("inspect%1").arg(m_connections.size());
    m_connections.append(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(KySqlCipherDriver::driverName(), name);
    db.setDatabaseName(databasePath());
    db.setPassword(password);
    db.open();
    return db;
}

int LibraryTestSupport::userVersion(QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("PRAGMA user_version")) && query.next())
        return query.value(0).toInt();
    return -1;
}
