#pragma once

#include <QString>

// Files and folders only their owner may read: the library, its backups and the logs hold
// what other users of the machine must not see (the library's default key ships with the
// program, the logs name e-mail addresses).
class KyOwnerOnly
{
public:
    // Makes the folder and its missing parents; the folder itself ends up 0700 (narrowed when
    // it is ours and wider). False when it cannot be made.
    static bool makeFolder(const QString &path);
    // Creates the file with mode 0600 when it does not exist (exclusive: fails when it does);
    // an existing file is narrowed as by restrict(). False with the reason logged on failure.
    static bool createFile(const QString &path, bool exclusive);
    // Narrows a file (0600) or folder (0700) that belongs to this user and that others may
    // reach; files of other users, links and missing paths are left alone. False only when a
    // change was needed and failed.
    static bool restrict(const QString &path);
    // Opens a file of this user for `flags` (O_RDONLY, O_RDWR, with O_CREAT made 0600) without
    // following a link and without waiting on a pipe: what stands at the path must be a regular
    // file of this user no larger than maxSize bytes (-1: any size). Anything else (a link, a
    // pipe, a device, a folder, another account's file, a larger file) is refused: -1, with the
    // reason in `why`. The descriptor is the caller's to close.
    static int openRegular(const QString &path, int flags, qint64 maxSize, QString *why = nullptr);
};
