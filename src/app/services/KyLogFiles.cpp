/*
 * Prepares the log file of a program start and clears out old ones. openForStart drives the rest:
 * it restricts the folder, decides whether to log at all, picks an unused name, directs the
 * message output there and then removes expired logs. It returns the path, or an empty string when
 * logging is off or the file did not open.
 */
#include "KyLogFiles.h"

#include "KyOwnerOnly.h"
#include "PrettyQtMessageHandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

QString KyLogFiles::logsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/logs");
}

QString KyLogFiles::fileNameFor(const QDateTime &localTime)
{
    QString stamp = localTime.toString(Qt::ISODate);
    // Windows forbids colons in file names, so a time of 07:08:09 is written 07-08-09.
    stamp.replace(QLatin1Char(':'), QLatin1Char('-'));
    return QStringLiteral("log_") + stamp + QStringLiteral(".txt");
}

QString KyLogFiles::freshLogPath(const QString &folder, const QDateTime &localTime)
{
    const QString dir = QDir(folder).absolutePath();
    const QString name = fileNameFor(localTime);
    QString path = dir + QLatin1Char('/') + name;
    // Cuts the four characters of ".txt". A second log within the same second ends in "_2.txt",
    // the next in "_3.txt".
    const QString stem = name.left(name.size() - 4);
    for (int n = 2; QFileInfo::exists(path); ++n) {
        path = dir + QLatin1Char('/') + stem + QStringLiteral("_%1.txt").arg(n);
    }
    return path;
}

int KyLogFiles::removeOldLogs(const QString &folder, const QDateTime &now)
{
    const QDateTime limit = now.addDays(-kRetentionDays);
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("log_*.txt")}, QDir::Files | QDir::NoDotAndDotDot);
    int removed = 0;
    for (const QFileInfo &entry : entries) {
        // Not every file system records a birth time; the last change stands in then.
        QDateTime created = entry.birthTime();
        if (!created.isValid()) {
            created = entry.lastModified();
        }
        // A log exactly at the limit is kept, and one that cannot be deleted is not counted.
        if (created.isValid() && created < limit && QFile::remove(entry.absoluteFilePath())) {
            ++removed;
        }
    }
    return removed;
}

void KyLogFiles::restrictToOwner(const QString &folder)
{
    const QDir dir(folder);
    KyOwnerOnly::makeFolder(QFileInfo(dir.absolutePath()).absolutePath());
    KyOwnerOnly::makeFolder(dir.absolutePath());
    for (const QString &name : dir.entryList({QStringLiteral("log_*.txt")}, QDir::Files))
        KyOwnerOnly::restrict(dir.filePath(name));
}

QString KyLogFiles::openForStart(bool devMode)
{
    // Comes before the setting is read, so logs from earlier starts are restricted even when this
    // one writes none.
    restrictToOwner(logsFolder());
    if (!devMode && !QSettings().value(QStringLiteral("logs/save"), false).toBool())
        return QString();
    const QDateTime now = QDateTime::currentDateTime();
    const QString folder = logsFolder();
    const QString path = freshLogPath(folder, now);
    const bool opened = prettyQtMessageHandler::setOutputFile(path);
    removeOldLogs(folder, now);
    return opened ? path : QString();
}
