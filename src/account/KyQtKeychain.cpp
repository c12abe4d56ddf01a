#include "KyQtKeychain.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <qt5keychain/keychain.h>

namespace {
KyKeychain::Result run(QKeychain::Job *job)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job->start();
    loop.exec();
    KyKeychain::Result result;
    result.ok = job->error() == QKeychain::NoError;
    if (!result.ok)
        result.error = job->errorString();
    return result;
}
} // namespace

KyKeychain::Result KyQtKeychain::readPassword(const QString &key)
{
    QKeychain::ReadPasswordJob job(QCoreApplication::applicationName());
    job.setKey(key);
    Result result = run(&job);
    if (result.ok)
        result.password = job.textData();
    return result;
}

KyKeychain::Result KyQtKeychain::writePassword(const QString &key, const QString &password)
{
    QKeychain::WritePasswordJob job(QCoreApplication::applicationName());
    job.setKey(key);
    job.setTextData(password);
    return run(&job);
}

KyKeychain::Result KyQtKeychain::deletePassword(const QString &key)
{
    QKeychain::DeletePasswordJob job(QCoreApplication::applicationName());
    job.setKey(key);
    Result result = run(&job);
    if (!result.ok && job.error() == QKeychain::EntryNotFound) {
        result.ok = true;
        result.error.clear();
    }
    return result;
}
