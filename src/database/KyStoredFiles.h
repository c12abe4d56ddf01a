#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The one-file-per-item store under the application data folder. Files are named by
// the MD5 of their content followed by a random number, written whole (a crash never
// leaves half a file under a stored name), never rewritten (a changed item gets a new file,
// KyFileSwitch) and only ever touched below the data folder.
class KyStoredFiles
{
public:
    enum Kind { Kind_Music, Kind_Sound, Kind_Game };

    // The writable application-local data location (it also holds the database file).
    static QString dataFolder();
    // "/data/ky-musics", "/data/ze-vorods" or "/data/va-rezes".
    static QString subFolder(Kind kind);
    static QString folder(Kind kind);

    // Writes the bytes into a new file of the kind's folder and returns its absolute
    // path; empty on failure (logged). nameSource, when given, replaces the bytes as
    // the start of the name's digest input (the upgrade adds the old row id to it).
    static QString store(Kind kind, const QByteArray &bytes, const QByteArray &nameSource = QByteArray());
    // The two halves of store(), for bytes written ahead of their row (KyStagedFile). First the
    // bytes written whole and synced under a temporary name in the kind's folder (one the
    // start-up sweep recognises), with the name drawn for them set in name; its path, empty on
    // failure (logged).
    static QString writeTemporary(Kind kind, const QByteArray &bytes, const QByteArray &nameSource,
                                  QString *name);
    // Then the temporary file moved to that name, or to one of redraw's while the name is
    // taken; the stored path, empty on failure (logged), the temporary file then left as it is.
    static QString moveIntoPlace(Kind kind, const QString &temporary, QString name,
                                 const std::function<QString()> &redraw);
    // A file name for content beginning with source: the MD5 of it and a drawn number.
    static QString drawName(const QByteArray &source);
    // Reads a stored file whole; false with the logged reason when it is missing or
    // unreadable.
    static bool read(const QString &path, QByteArray *bytes);
    // Why the data folder that holds the library, or the kind's folder, takes no writes (no
    // space, no write permission, with the folder): for the user after a failed store, removal
    // or library change. Empty when both take them.
    static QString writeProblem(Kind kind);
    // Removes a stored file; refuses paths outside the data folder.
    static bool remove(const QString &path);

    // A name as the item's binary keeps it (Latin-1, other characters as '?'), so that a
    // row shows what its file holds.
    static QString binaryText(const QString &text)
    {
        return text.isNull() ? QStringLiteral("") : QString::fromLatin1(text.toLatin1());
    }

    // True when the path, resolved, lies inside the data folder's "data" tree.
    static bool isInsideDataFolder(const QString &path);
    // A row whose path no longer exists may point to the old place of a moved data
    // folder: the same file name under the kind's current folder, when it exists there.
    static QString relocated(Kind kind, const QString &storedPath);
};
