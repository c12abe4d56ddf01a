#pragma once

// A full disk as the program meets it: while the object lives, the file size limit of the
// process is lowered under the size of anything the program writes, and a write past it fails
// as on a disk without room.
#include "KyStoredFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>

#include <csignal>

#include <sys/resource.h>

class FullDisk
{
public:
    FullDisk()
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = 512;
        m_ok = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FullDisk() { setrlimit(RLIMIT_FSIZE, &m_saved); }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;
    bool ok() const { return m_ok; }

private:
    rlimit m_saved{};
    bool m_ok = false;
};

// Every stored file of one kind in the library, with its bytes: what a failed write must leave
// as it was.
inline QMap<QString, QByteArray> storedFiles(KyStoredFiles::Kind kind)
{
    QMap<QString, QByteArray> files;
    const QString folder = KyStoredFiles::folder(kind);
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        QFile file(folder + QLatin1Char('/') + name);
        files.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}
