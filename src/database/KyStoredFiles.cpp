/*
 * Stores item contents as files in one folder per kind under the application's data folder, and
 * reads, finds and removes them. store() chains the two halves that can also be called apart:
 * writeTemporary() puts the synced bytes under a temporary name, and moveIntoPlace() gives them a
 * free final name without overwriting. Between the two calls the temporary file belongs to the
 * caller, who must delete it if the move fails. Removal first checks that the path lies inside the
 * data folder.
 */
#include "KyStoredFiles.h"

#include "KyLogPath.h"
#include "KyLogging.h"
#include "KyWriteFailure.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Resolves links and ".." so that paths can be compared as text. The result is empty when neither
// the file nor its folder exists.
QString canonicalOrResolved(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // A file that does not exist yet: resolve its folder instead.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + info.fileName();
}

} // namespace

QString KyStoredFiles::dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString KyStoredFiles::writeProblem(Kind kind)
{
    // The library's own folder first: a full disk or a read-only library is told as such.
    const QString inData = KyWriteFailure::probe(dataFolder());
    return inData.isEmpty() ? KyWriteFailure::probe(folder(kind)) : inData;
}

// The folders all lie under /data, which isInsideDataFolder() takes as its root; remove() would
// refuse the files of a kind placed elsewhere.
QString KyStoredFiles::subFolder(Kind kind)
{
    switch (kind) {
    case Kind_Music:
        return QStringLiteral("/data/ky-musics");
    case Kind_Sound:
        return QStringLiteral("/data/ze-vorods");
    case Kind_Game:
        return QStringLiteral("/data/va-rezes");
    }
    return QString();
}

QString KyStoredFiles::folder(Kind kind)
{
    return dataFolder() + subFolder(kind);
}

// The random salt gives the same content a different name on each draw, which is what lets a retry
// get past a taken name. It is not kept, so a file's name cannot be used later to check its
// content.
QString KyStoredFiles::drawName(const QByteArray &source)
{
    const quint32 salt = QRandomGenerator::global()->generate() & 0x7fffffffu;
    QCryptographicHash digest(QCryptographicHash::Md5);
    digest.addData(source);
    digest.addData(QByteArray::number(salt));
    return QString::fromLatin1(digest.result().toHex());
}

QString KyStoredFiles::writeTemporary(Kind kind, const QByteArray &bytes, const QByteArray &nameSource,
                                      QString *name)
{
    const QString dir = folder(kind);
    QDir().mkpath(dir);
    // One digest per file, not two: it reads the whole content, which for a ze-vorod took as
    // long as writing it. The temporary name is that digest and a suffix.
    *name = drawName(nameSource.isNull() ? bytes : nameSource);
    // Created in the target folder, so that the later rename or hard link stays on one file
    // system.
    QTemporaryFile temporary(dir + QLatin1Char('/') + *name + QStringLiteral(".XXXXXX"));
    if (!temporary.open()) {
        qCCritical(LOG_CAT_DB) << "Unable to open file" << KyLogPath::of(temporary.fileTemplate()) << ":"
                               << temporary.errorString();
        return QString();
    }
    // The sync comes before the file gets its final name, so that name does not appear ahead of
    // the content after a crash. On failure the QTemporaryFile deletes the file as it goes out of
    // scope.
    if (temporary.write(bytes) != bytes.size() || !temporary.flush() || ::fsync(temporary.handle()) != 0) {
        qCCritical(LOG_CAT_DB) << "Unable to write file" << KyLogPath::of(temporary.fileName()) << ":"
                               << temporary.errorString();
        return QString();
    }
    // From here the file outlives this object and the caller has to move or delete it.
    temporary.setAutoRemove(false);
    return temporary.fileName();
}

QString KyStoredFiles::moveIntoPlace(Kind kind, const QString &temporary, QString name,
                                     const std::function<QString()> &redraw)
{
    const QString dir = folder(kind);
    const QByteArray from = QFile::encodeName(temporary);
    // Tries up to 100 names, calling redraw between attempts; an error other than a taken name
    // ends the loop at once.
    for (int attempt = 0; attempt < 100; ++attempt, name = redraw()) {
        const QString path = dir + QLatin1Char('/') + name;
        const QByteArray to = QFile::encodeName(path);
        // RENAME_NOREPLACE makes the kernel fail with EEXIST instead of replacing an existing
        // file, so checking and moving are one operation.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return path;
        if (errno == EINVAL || errno == ENOSYS) {
            // A file system without exclusive renames: a hard link is exclusive too, and the
            // temporary name then goes.
            if (::link(from.constData(), to.constData()) == 0) {
                QFile::remove(temporary);
                return path;
            }
        }
        // After a failed link() this is the link's errno, not the rename's, so a name taken there
        // also leads to another draw.
        if (errno != EEXIST) {
            qCCritical(LOG_CAT_DB) << "Unable to open file" << KyLogPath::of(path) << ":"
                                   << qt_error_string(errno);
            return QString();
        }
    }
    qCCritical(LOG_CAT_DB) << "Unable to open file in" << KyLogPath::of(dir) << ": no free name";
    return QString();
}

QString KyStoredFiles::store(Kind kind, const QByteArray &bytes, const QByteArray &nameSource)
{
    // The content is written whole under a temporary name, then moved to its digest only if
    // that name is free: a crash leaves at most that one temporary file, and two rows never
    // share a file.
    QString name;
    const QString temporary = writeTemporary(kind, bytes, nameSource, &name);
    if (temporary.isEmpty())
        return QString();
    // A null nameSource means that the name comes from the content; an empty but non-null one is
    // used as given.
    const QByteArray &source = nameSource.isNull() ? bytes : nameSource;
    const QString path = moveIntoPlace(kind, temporary, name, [&source] { return drawName(source); });
    if (path.isEmpty())
        QFile::remove(temporary);
    return path;
}

bool KyStoredFiles::read(const QString &path, QByteArray *bytes)
{
    if (!QFileInfo::exists(path)) {
        qCCritical(LOG_CAT_DB) << "file not found:" << KyLogPath::of(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(LOG_CAT_DB) << "Unable to open file:" << KyLogPath::of(path);
        return false;
    }
    *bytes = file.readAll();
    return true;
}

bool KyStoredFiles::remove(const QString &path)
{
    if (!isInsideDataFolder(path)) {
        qCCritical(LOG_CAT_DB) << "Refusing to remove outside the data folder:" << KyLogPath::of(path);
        return false;
    }
    return QFile::remove(path);
}

bool KyStoredFiles::isInsideDataFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    // Both sides are canonical, and the slash added to the root keeps a sibling such as /x/data2/f
    // from matching /x/data. A missing root gives false.
    const QString root = QFileInfo(dataFolder() + QStringLiteral("/data")).canonicalFilePath();
    const QString resolved = canonicalOrResolved(path);
    return !root.isEmpty() && !resolved.isEmpty() && resolved.startsWith(root + QLatin1Char('/'));
}

// Keeps the file name alone and looks for it in the kind's present folder, so /old/place/ab12 is
// found as ab12 there. The result is empty when no such file exists.
QString KyStoredFiles::relocated(Kind kind, const QString &storedPath)
{
    const QString name = QFileInfo(storedPath).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    const QString candidate = folder(kind) + QLatin1Char('/') + name;
    return QFileInfo(candidate).isFile() ? candidate : QString();
}
