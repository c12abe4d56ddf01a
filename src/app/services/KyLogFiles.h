#pragma once

#include <QDateTime>
#include <QString>

// Names and retention of the per-start log files.
class KyLogFiles
{
public:
    static constexpr int kRetentionDays = 7;

    // The log folder: writable application-local data location + "/logs".
    static QString logsFolder();

    // "log_" + ISO date-time with ':' replaced by '-' + ".txt".
    static QString fileNameFor(const QDateTime &localTime);

    // A path in folder that no file uses yet: the plain name, or the same name with
    // "_2", "_3"... before ".txt" when starts fall within one second.
    static QString freshLogPath(const QString &folder, const QDateTime &localTime);

    // Deletes this program's log files (log_*.txt) created before now minus the retention;
    // anything else in the folder is left alone. Returns how many were deleted.
    static int removeOldLogs(const QString &folder, const QDateTime &now);

    // Logs name e-mail addresses: the folder (and the application data folder above it) is
    // made owner-only, and this program's log files in it are narrowed to their owner.
    static void restrictToOwner(const QString &folder);

    // What a start does with its log files: the folder narrowed to its owner, then, in developer
    // mode or when the setting "logs/save" is on, a fresh file opened for every later message and
    // the old ones removed. Returns the new file's path, empty when none was opened.
    static QString openForStart(bool devMode);
};
