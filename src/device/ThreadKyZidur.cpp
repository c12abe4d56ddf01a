#include "ThreadKyZidur.h"

#include "KyLogging.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex s_instanceMutex;
ThreadKyZidur *s_instance = nullptr;
} // namespace

ThreadKyZidur::ThreadKyZidur(QObject *parent)
    : QObject(parent)
{}

ThreadKyZidur *ThreadKyZidur::getInstance()
{
    QMutexLocker lock(&s_instanceMutex);
    if (!s_instance) {
        s_instance = new ThreadKyZidur();
    }
    return s_instance;
}

void ThreadKyZidur::doWork() {}

void ThreadKyZidur::releaseHandles()
{
    qCDebug(LOG_CAT_USB);
    emit handlesHaveBeenReleased();
}
