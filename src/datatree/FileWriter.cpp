/*
 * Puts one byte array into one file on a worker thread and reports the outcome by signal. A writer
 * queued behind another is started by that one's end or destruction, or by finishNow when its own
 * destructor runs first. run then picks the route: regular and missing files go through a
 * temporary file that replaces the target, while special files are written in place. m_waiting and
 * m_earlier are used outside run, so they have no lock.
 */
#include "FileWriter.h"

#include "KyLogPath.h"
#include "KyWriteFailure.h"
#include "Util.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtDebug>

FileWriter::FileWriter(const QString &path, const QByteArray &data, QObject *parent)
    : QThread(parent)
    , m_path(path)
    , m_data(data)
{}

FileWriter::~FileWriter()
{
    // The thread must end here, while m_path and m_data still exist, because run reads both.
    finishNow();
}

void FileWriter::startAfter(FileWriter *earlier)
{
    m_waiting = true;
    m_earlier = earlier;
    if (earlier) {
        // Connected before the check, so an end that comes in between is not missed.
        connect(earlier, &QThread::finished, this, &FileWriter::startWaiting, Qt::QueuedConnection);
        // Covers an earlier writer that is deleted. Both signals may arrive for one writer, and
        // startWaiting lets only the first through.
        connect(earlier, &QObject::destroyed, this, &FileWriter::startWaiting, Qt::QueuedConnection);
        if (!earlier->isFinished())
            return;
    }
    startWaiting();
}

void FileWriter::startWaiting()
{
    if (!m_waiting)
        return;
    // Cleared before the start, so a queued call that arrives later, even after finishNow, does
    // not write the file a second time.
    m_waiting = false;
    start(QThread::InheritPriority);
}

void FileWriter::finishNow()
{
    // Goes down the chain first: with A, B and C queued in that order, C's call ends A, then B,
    // then starts C.
    if (m_waiting && m_earlier)
        m_earlier->finishNow();
    startWaiting();
    wait();
}

void FileWriter::run()
{
    QString errorStr;
    const QFileInfo info(m_path);
    // A device (or other special file) cannot be replaced by a rename: write it directly.
    const bool ok =
        info.exists() && !info.isFile() && !info.isDir() ? writeDevice(errorStr) : writeFile(errorStr);
    // The user is told why with the folder (a missing folder, no space, no permission); the
    // system's words for it stay in the log.
    if (!ok)
        errorStr = KyWriteFailure::explain(info.absolutePath());
    // Emitted from the worker thread, so an auto connection to an object of the GUI thread is
    // delivered through its event loop.
    emit resultReady(ok, errorStr);
}

bool FileWriter::writeFile(QString &errorStr)
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCritical() << "Failed to open file :" << KyLogPath::of(m_path);
        errorStr = file.errorString();
        return false;
    }
    const qint64 written = file.write(m_data);
    // Catches both an error (-1) and a short write. Returning without a commit leaves the target
    // as it was.
    if (written != m_data.size()) {
        errorStr = file.errorString();
        qCritical() << "Failed to write file :" << KyLogPath::of(m_path) << errorStr;
        file.cancelWriting();
        return false;
    }
    if (!Util::commitWhole(file)) {
        errorStr = file.errorString();
        qCritical() << "Failed to write file :" << KyLogPath::of(m_path) << errorStr;
        return false;
    }
    errorStr = file.errorString();
    return true;
}

bool FileWriter::writeDevice(QString &errorStr)
{
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCritical() << "Failed to open file :" << KyLogPath::of(m_path);
        errorStr = file.errorString();
        return false;
    }
    // QFile buffers, so a full count from write alone does not show that the bytes were handed to
    // the device; flush pushes them out.
    const bool ok = file.write(m_data) == m_data.size() && file.flush();
    errorStr = file.errorString();
    file.close();
    if (!ok || file.error() != QFileDevice::NoError) {
        errorStr = file.errorString();
        qCritical() << "Failed to write file :" << KyLogPath::of(m_path) << errorStr;
        return false;
    }
    return true;
}
