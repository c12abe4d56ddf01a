#include "KyStoredFiles.h"

#include "KyLogging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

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

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCCritical(LOG_CAT_DB) << "Unable to open file" << path << ":" << file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        qCCritical(LOG_CAT_DB) << "Unable to write file" << path << ":" << file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        qCCritical(LOG_CAT_DB) << "Unable to write file" << path << ":" << file.errorString();
        return false;
    }
    return true;
}

} // namespace

QString KyStoredFiles::dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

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

QString KyStoredFiles::store(Kind kind, const QByteArray &bytes, const QByteArray &nameSource)
{
    const QString dir = folder(kind);
    QDir().mkpath(dir);
    const QByteArray source = nameSource.isNull() ? bytes : nameSource;
    QString path;
    // The name is claimed by an exclusive creation before anything is written into it:
    // two rows never share a file, even when two draws give the same name.
    for (int attempt = 0;; ++attempt) {
        const quint32 salt = QRandomGenerator::global()->generate() & 0x7fffffffu;
        const QByteArray digest =
            QCryptographicHash::hash(source + QByteArray::number(salt), QCryptographicHash::Md5).toHex();
        path = dir + QLatin1Char('/') + QString::fromLatin1(digest);
        QFile claim(path);
        if (claim.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        if (!QFileInfo::exists(path) || attempt >= 100) {
            qCCritical(LOG_CAT_DB) << "Unable to open file" << path << ":" << claim.errorString();
            return QString();
        }
    }
    // The content replaces the empty claimed file whole; a crash in between leaves an
    // empty or temporary file that no row names, which the start-up sweep removes.
    if (!writeWhole(path, bytes)) {
        QFile::remove(path);
        return QString();
    }
    return path;
}

bool KyStoredFiles::rewrite(const QString &path, const QByteArray &bytes)
{
    if (!isInsideDataFolder(path)) {
        qCCritical(LOG_CAT_DB) << "Refusing to write outside the data folder:" << path;
        return false;
    }
    return writeWhole(path, bytes);
}

bool KyStoredFiles::read(const QString &path, QByteArray *bytes)
{
    if (!QFileInfo::exists(path)) {
        qCCritical(LOG_CAT_DB) << "file not found:" << path;
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(LOG_CAT_DB) << "Unable to open file:" << path;
        return false;
    }
    *bytes = file.readAll();
    return true;
}

bool KyStoredFiles::remove(const QString &path)
{
    if (!isInsideDataFolder(path)) {
        qCCritical(LOG_CAT_DB) << "Refusing to remove outside the data folder:" << path;
        return false;
    }
    return QFile::remove(path);
}

bool KyStoredFiles::isInsideDataFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString root = QFileInfo(dataFolder() + QStringLiteral("/data")).canonicalFilePath();
    const QString resolved = canonicalOrResolved(path);
    return !root.isEmpty() && !resolved.isEmpty() && resolved.startsWith(root + QLatin1Char('/'));
}

QString KyStoredFiles::relocated(Kind kind, const QString &storedPath)
{
    const QString name = QFileInfo(storedPath).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    const QString candidate = folder(kind) + QLatin1Char('/') + name;
    return QFileInfo(candidate).isFile() ? candidate : QString();
}
