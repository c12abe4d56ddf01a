#pragma once

#include <QByteArray>
#include <QString>

// Offline password hashes. The account managers hand the database worker a digest of the
// password (SHA-256 of its UTF-8 bytes, 64 lower-case hexadecimal characters); the library never
// keeps that digest itself, which anyone holding the library file could test guesses against at
// full hash speed, but a salted, slow derivation of it:
//
//     pbkdf2-sha256$<iterations>$<salt, base64>$<derived key, base64>
//
// PBKDF2-HMAC-SHA256 over the digest's 64 characters, a random salt of 16 bytes per stored
// password, compared in constant time. The form names its own cost: a later raise of the
// iteration count still reads older entries, and rewrites them at their next login.
// Libraries written by earlier versions hold the bare digest, or for the oldest the digest of
// the password's Latin-1 bytes (only trusted for passwords that Latin-1 encodes exactly: the old
// conversion turned every other character into '?'); both still log in and are rewritten in the
// salted form at the next successful login.
class KyPasswordHash
{
public:
    // The current advice for PBKDF2-HMAC-SHA256. One derivation (one offline login) takes about
    // 0.08 s of processor time in a Release build on a processor with SHA extensions, some 0.25 s
    // on one without: within what a login may take, while each guess at a stolen library costs
    // as much. bench/database/bench_password_hash measures it.
    static constexpr int kIterations = 600000;
    static constexpr int kSaltBytes = 16;

    // The digest the account managers send: SHA-256 of the UTF-8 bytes, lower-case hexadecimal.
    static QString hash(const QString &password);
    // The old Latin-1 digest, or a null string when the password is not pure Latin-1.
    static QString legacyHash(const QString &password);

    // The stored form of a digest, with a fresh random salt.
    static QString stored(const QString &digest, int iterations = kIterations);
    static bool isSalted(const QString &stored);

    // Match_Outdated: the password is right but the stored form is an older one (a bare digest,
    // or fewer iterations than today's); the caller stores it again.
    enum Match { Match_None, Match_Current, Match_Outdated };
    // A digest as the account managers send it against a stored value.
    static Match matchDigest(const QString &digest, const QString &storedValue);
    // A password in clear against a stored value; also accepts the oldest Latin-1 digests.
    static Match match(const QString &password, const QString &storedValue);

    // Equal contents, in a time that does not depend on where they differ.
    static bool sameBytes(const QByteArray &left, const QByteArray &right);

    // PBKDF2-HMAC-SHA256 with a 32-byte result.
    static QByteArray pbkdf2Sha256(const QByteArray &secret, const QByteArray &salt, int iterations);

private:
    static QByteArray derive(const QString &digest, const QByteArray &salt, int iterations);
};
