#pragma once

#include <QByteArray>
#include <QString>

// Offline password hashes. The account managers hand the database worker a digest of the
// password (SHA-256 of its UTF-8 bytes, 64 lower-case hexadecimal characters); the library never
// keeps that digest itself, which anyone holding the library file could test guesses against at
// full hash speed, but a salted, slow and memory-hard derivation of it, in the usual text form of
// Argon2 hashes:
//
//     $argon2id$v=19$m=<memory, KiB>,t=<passes>,p=<lanes>$<salt>$<derived key>
//
// Argon2id over the digest's 64 characters, a random salt of 16 bytes per stored password, both
// in base64 without padding, compared in constant time. The form names its own cost: a later
// raise still reads older entries, and rewrites them at their next login.
// Older entries still log in and are rewritten in the current form at the next successful login:
// the PBKDF2-HMAC-SHA256 form of the previous version,
//
//     pbkdf2-sha256$<iterations>$<salt, base64>$<derived key, base64>
//
// which cost a guesser less for the same login time (it asks for no memory, so it runs in
// parallel on graphics cards) and made an automatic login wait most of a second on a processor
// without SHA extensions; libraries written before it hold the bare digest, or for the oldest the
// digest of the password's Latin-1 bytes (only trusted for passwords that Latin-1 encodes
// exactly: the old conversion turned every other character into '?').
class KyPasswordHash
{
public:
    // The lowest Argon2id cost of today's common advice for stored passwords (19 MiB of memory,
    // two passes, one lane): each guess at a stolen library needs that memory, while one
    // derivation (one offline login) takes some 0.07 s of processor time in a Release build.
    // bench/database/bench_password_hash measures it beside the previous form.
    static constexpr int kMemoryKiB = 19456;
    static constexpr int kPasses = 2;
    static constexpr int kLanes = 1;
    static constexpr int kSaltBytes = 16;
    // What the previous form asked; an entry of it with the right password is rewritten.
    static constexpr int kPbkdf2Iterations = 600000;

    // The digest the account managers send: SHA-256 of the UTF-8 bytes, lower-case hexadecimal.
    static QString hash(const QString &password);
    // The old Latin-1 digest, or a null string when the password is not pure Latin-1.
    static QString legacyHash(const QString &password);

    // The stored form of a digest, with a fresh random salt; a null string when the derivation
    // could not be made (its memory refused).
    static QString stored(const QString &digest);
    static bool isSalted(const QString &stored);

    // Match_Outdated: the password is right but the stored form is an older one (a bare digest,
    // the PBKDF2 form, or a lower cost than today's); the caller stores it again.
    enum Match { Match_None, Match_Current, Match_Outdated };
    // A digest as the account managers send it against a stored value.
    static Match matchDigest(const QString &digest, const QString &storedValue);
    // A password in clear against a stored value; also accepts the oldest Latin-1 digests.
    static Match match(const QString &password, const QString &storedValue);

    // Equal contents, in a time that does not depend on where they differ.
    static bool sameBytes(const QByteArray &left, const QByteArray &right);

    // PBKDF2-HMAC-SHA256 with a 32-byte result: how the previous form is checked.
    static QByteArray pbkdf2Sha256(const QByteArray &secret, const QByteArray &salt, int iterations);
    // Argon2id (version 19) with a 32-byte result, or an empty array when it could not be made.
    static QByteArray argon2id(const QByteArray &secret, const QByteArray &salt, int memoryKiB, int passes,
                               int lanes);
};
