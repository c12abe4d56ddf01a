#pragma once

#include <QString>

// Offline password hashes: SHA-256 as 64 lower-case hexadecimal characters. The stored
// form hashes the UTF-8 bytes; libraries written by older versions hold the hash of the
// Latin-1 bytes, which is only trusted for passwords that Latin-1 encodes exactly (the
// old conversion turned every other character into '?').
class KyPasswordHash
{
public:
    static QString hash(const QString &password);
    // The old Latin-1 hash, or a null string when the password is not pure Latin-1.
    static QString legacyHash(const QString &password);

    enum Match { Match_None, Match_Current, Match_Legacy };
    static Match match(const QString &password, const QString &storedHash);
};
