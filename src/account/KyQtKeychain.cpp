/*
 * Carries out password jobs on one dedicated thread while the caller waits in a local event loop.
 * Reads, writes and deletions are queued on that thread and so run one after another. One read can
 * be started ahead; its key and future are kept until readPassword() takes the answer or a change
 * to the same key discards it.
 */
#include "KyQtKeychain.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent>

#include <qt5keychain/keychain.h>

namespace {
// One thread, kept for the life of the program: qtkeychain's own queue of jobs stays on it.
QThreadPool *keychainThread()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(1);
        // A negative timeout keeps the idle thread alive; by default the pool would let it expire.
        pool.setExpiryTimeout(-1);
        return true;
    }();
    Q_UNUSED(configured)
    return &pool;
}

// On the keychain's thread.
KyKeychain::Result run(QKeychain::Job *job)
{
    // The jobs live on the stack of the calling lambda, so they must not delete themselves.
    job->setAutoDelete(false);
    // Without a usable keychain the job fails instead of storing the password unprotected.
    job->setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job->start();
    // The job reports by signal, so this pool thread needs an event loop of its own until then.
    loop.exec();
    KyKeychain::Result result;
    result.ok = job->error() == QKeychain::NoError;
    if (!result.ok)
        result.error = job->errorString();
    return result;
}

QFuture<KyKeychain::Result> startRead(const QString &key)
{
    const QString service = QCoreApplication::applicationName();
    return QtConcurrent::run(keychainThread(), [service, key] {
        QKeychain::ReadPasswordJob job(service);
        job.setKey(key);
        KyKeychain::Result result = run(&job);
        if (result.ok)
            result.password = job.textData();
        result.missing = job.error() == QKeychain::EntryNotFound;
        return result;
    });
}

KyKeychain::Result waitFor(const QFuture<KyKeychain::Result> &future)
{
    QEventLoop loop;
    QFutureWatcher<KyKeychain::Result> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    // A future that finishes just after this check is still noticed, because the watcher delivers
    // its signal through the event loop.
    if (!future.isFinished())
        loop.exec();
    return future.result();
}
} // namespace

void KyQtKeychain::startReadingPassword(const QString &key)
{
    // Only one early read is held; further requests are ignored until it is taken or forgotten.
    if (!m_earlyKey.isEmpty())
        return;
    m_earlyKey = key;
    m_early = startRead(key);
}

KyKeychain::Result KyQtKeychain::readPassword(const QString &key)
{
    if (!m_earlyKey.isEmpty() && m_earlyKey == key) {
        // Cleared before waiting, so the early answer is used once and a later read asks the
        // keychain again.
        m_earlyKey.clear();
        return waitFor(m_early);
    }
    return waitFor(startRead(key));
}

KyKeychain::Result KyQtKeychain::writePassword(const QString &key, const QString &password)
{
    forgetEarlyRead(key);
    const QString service = QCoreApplication::applicationName();
    return waitFor(QtConcurrent::run(keychainThread(), [service, key, password] {
        QKeychain::WritePasswordJob job(service);
        job.setKey(key);
        job.setTextData(password);
        return run(&job);
    }));
}

KyKeychain::Result KyQtKeychain::deletePassword(const QString &key)
{
    forgetEarlyRead(key);
    const QString service = QCoreApplication::applicationName();
    return waitFor(QtConcurrent::run(keychainThread(), [service, key] {
        QKeychain::DeletePasswordJob job(service);
        job.setKey(key);
        Result result = run(&job);
        if (!result.ok && job.error() == QKeychain::EntryNotFound) {
            result.ok = true;
            result.error.clear();
        }
        return result;
    }));
}

// A read started ahead would answer with what the key held before this change.
void KyQtKeychain::forgetEarlyRead(const QString &key)
{
    if (m_earlyKey == key)
        m_earlyKey.clear();
}
