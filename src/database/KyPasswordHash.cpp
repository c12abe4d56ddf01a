// SHA256_CTX is the one OpenSSL interface whose state is a plain value: the keyed states of HMAC
// are copied at every round instead of rebuilt or allocated. OpenSSL 3 marks it deprecated, not
// removed.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "KyPasswordHash.h"
#include "KyLogging.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

#include <argon2.h>
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <cstring>

namespace {
const QString kPbkdf2Scheme = QStringLiteral("pbkdf2-sha256");
// Unlike the PBKDF2 name above, this one includes its closing '$'. parse() therefore adds the '$'
// itself for PBKDF2, while looksSalted() does without it.
const QString kArgon2Prefix = QStringLiteral("$argon2id$");
constexpr int kKeyBytes = 32;
// A stored entry asking for more than these is refused rather than worked through: the login
// would hang for minutes on it, or ask for gigabytes.
constexpr int kMaxIterations = 10000000;
// 2^20 KiB, that is 1 GiB; the limit itself is still accepted.
constexpr int kMaxMemoryKiB = 1 << 20;
constexpr int kMaxPasses = 64;
constexpr int kMaxLanes = 16;

QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The parsed form of a stored entry. The scheme is set last, after every field has passed, so the
// other members mean something only when it is not Scheme_None; a parser can return a half-filled
// entry on any error.
struct SaltedEntry
{
    enum Scheme { Scheme_None, Scheme_Pbkdf2, Scheme_Argon2id };
    Scheme scheme = Scheme_None;
    int iterations = 0;
    int memoryKiB = 0;
    int passes = 0;
    int lanes = 0;
    QByteArray salt;
    QByteArray key;
};

// Stops at the first invalid character, where Qt's default decoding would skip it and yield a
// different salt or key from damaged text. Missing padding is accepted, as the Argon2 form needs.
QByteArray strictBase64(const QString &text, bool *ok)
{
    const QByteArray::FromBase64Result result =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    *ok = bool(result);
    return result.decoded;
}

// Fills both fields but leaves the scheme to the caller. Eight bytes is the shortest salt Argon2
// takes; the key must have exactly the 32 bytes that both derivations produce.
bool readSaltAndKey(const QString &salt, const QString &key, SaltedEntry *entry)
{
    bool ok = false;
    entry->salt = strictBase64(salt, &ok);
    if (!ok || entry->salt.size() < 8)
        return false;
    entry->key = strictBase64(key, &ok);
    return ok && entry->key.size() == kKeyBytes;
}

// "name=number", the number within [low, high].
bool readCost(const QString &field, QLatin1String name, int low, int high, int *value)
{
    // For "m=19456" and the name "m", the character at index 1 must be '=' and the number starts
    // at index 2. The size test comes first so that a bare "m" is never read past its end.
    if (!field.startsWith(name) || field.size() <= name.size() || field.at(name.size()) != QLatin1Char('='))
        return false;
    bool ok = false;
    *value = field.mid(name.size() + 1).toInt(&ok);
    return ok && *value >= low && *value <= high;
}

SaltedEntry parsePbkdf2(const QStringList &fields)
{
    SaltedEntry entry;
    // The fields are scheme name, iterations, salt and key.
    if (fields.size() != 4)
        return entry;
    bool ok = false;
    entry.iterations = fields.at(1).toInt(&ok);
    if (!ok || entry.iterations < 1 || entry.iterations > kMaxIterations)
        return entry;
    if (readSaltAndKey(fields.at(2), fields.at(3), &entry))
        entry.scheme = SaltedEntry::Scheme_Pbkdf2;
    return entry;
}

// "", "argon2id", "v=19", "m=..,t=..,p=..", salt, key
SaltedEntry parseArgon2id(const QStringList &fields)
{
    SaltedEntry entry;
    if (fields.size() != 6 || fields.at(2) != QLatin1String("v=19"))
        return entry;
    const QStringList costs = fields.at(3).split(QLatin1Char(','));
    // The costs must come in the order m, t, p. Argon2 also needs 8 KiB for each lane: with p=4,
    // m=32 passes and m=16 is refused.
    if (costs.size() != 3 || !readCost(costs.at(0), QLatin1String("m"), 8, kMaxMemoryKiB, &entry.memoryKiB) ||
        !readCost(costs.at(1), QLatin1String("t"), 1, kMaxPasses, &entry.passes) ||
        !readCost(costs.at(2), QLatin1String("p"), 1, kMaxLanes, &entry.lanes) ||
        entry.memoryKiB < 8 * entry.lanes)
        return entry;
    if (readSaltAndKey(fields.at(4), fields.at(5), &entry))
        entry.scheme = SaltedEntry::Scheme_Argon2id;
    return entry;
}

SaltedEntry parse(const QString &stored)
{
    if (stored.startsWith(kArgon2Prefix))
        return parseArgon2id(stored.split(QLatin1Char('$')));
    if (stored.startsWith(kPbkdf2Scheme + QLatin1Char('$')))
        return parsePbkdf2(stored.split(QLatin1Char('$')));
    return SaltedEntry();
}

// Looser than parse(): it looks at the start only, so it also recognises entries whose remaining
// fields are damaged.
bool looksSalted(const QString &stored)
{
    return stored.startsWith(kArgon2Prefix) || stored.startsWith(kPbkdf2Scheme);
}

QString unpaddedBase64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::OmitTrailingEquals));
}
} // namespace

QString KyPasswordHash::hash(const QString &password)
{
    return sha256Hex(password.toUtf8());
}

QString KyPasswordHash::legacyHash(const QString &password)
{
    // "é" (U+00E9) passes, "€" (U+20AC) gives a null string. For pure ASCII the result equals
    // hash(), as both encodings give the same bytes.
    for (const QChar c : password) {
        if (c.unicode() > 0xff)
            return QString();
    }
    return sha256Hex(password.toLatin1());
}

QByteArray KyPasswordHash::pbkdf2Sha256(const QByteArray &secret, const QByteArray &salt, int iterations)
{
    // PBKDF2-HMAC-SHA256, one block of 32 bytes. The inner and outer keyed states are computed
    // once and copied at each round, so that a round is two compressions and no allocation: the
    // same login time buys the most rounds against a guesser.
    unsigned char key[SHA256_CBLOCK] = {};
    // HMAC hashes a secret longer than its 64-byte block and fills a shorter one with zeros, which
    // the initialiser already supplies. A digest of 64 characters fits exactly and is used as it
    // is.
    if (secret.size() > SHA256_CBLOCK)
        SHA256(reinterpret_cast<const unsigned char *>(secret.constData()), size_t(secret.size()), key);
    else
        std::memcpy(key, secret.constData(), size_t(secret.size()));
    unsigned char pad[SHA256_CBLOCK];
    SHA256_CTX inner;
    SHA256_CTX outer;
    // 0x36 and 0x5c are the inner and outer pad bytes that HMAC defines.
    for (int i = 0; i < SHA256_CBLOCK; ++i)
        pad[i] = key[i] ^ 0x36;
    SHA256_Init(&inner);
    SHA256_Update(&inner, pad, sizeof pad);
    for (int i = 0; i < SHA256_CBLOCK; ++i)
        pad[i] = key[i] ^ 0x5c;
    SHA256_Init(&outer);
    SHA256_Update(&outer, pad, sizeof pad);

    unsigned char round[SHA256_DIGEST_LENGTH];
    // The block number 1 in big-endian order, which PBKDF2 appends to the salt; a 32-byte result
    // needs no second block.
    static const unsigned char firstBlock[4] = {0, 0, 0, 1};
    SHA256_CTX context = inner;
    SHA256_Update(&context, salt.constData(), size_t(salt.size()));
    SHA256_Update(&context, firstBlock, sizeof firstBlock);
    SHA256_Final(round, &context);
    context = outer;
    SHA256_Update(&context, round, sizeof round);
    SHA256_Final(round, &context);
    unsigned char sum[SHA256_DIGEST_LENGTH];
    std::memcpy(sum, round, sizeof sum);
    // Counts from 1 because the first round is done above: with one iteration the loop is skipped
    // and that round is the result. Each further round is the HMAC of the previous one, XORed into
    // the sum.
    for (int n = 1; n < iterations; ++n) {
        context = inner;
        SHA256_Update(&context, round, sizeof round);
        SHA256_Final(round, &context);
        context = outer;
        SHA256_Update(&context, round, sizeof round);
        SHA256_Final(round, &context);
        for (int i = 0; i < SHA256_DIGEST_LENGTH; ++i)
            sum[i] ^= round[i];
    }
    const QByteArray result(reinterpret_cast<const char *>(sum), SHA256_DIGEST_LENGTH);
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(pad, sizeof pad);
    OPENSSL_cleanse(sum, sizeof sum);
    return result;
}

QByteArray KyPasswordHash::argon2id(const QByteArray &secret, const QByteArray &salt, int memoryKiB,
                                    int passes, int lanes)
{
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    // The library takes passes before memory, the reverse of this function's own parameters; all
    // are plain integers, so a swap would compile.
    const int result = argon2id_hash_raw(uint32_t(passes), uint32_t(memoryKiB), uint32_t(lanes),
                                         secret.constData(), size_t(secret.size()), salt.constData(),
                                         size_t(salt.size()), key.data(), size_t(key.size()));
    if (result != ARGON2_OK) {
        qCCritical(LOG_CAT_DB) << "password derivation failed:" << argon2_error_message(result);
        return QByteArray();
    }
    return key;
}

QString KyPasswordHash::stored(const QString &digest)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // Fills whole 32-bit words: 16 bytes are 4 of them, so kSaltBytes must stay a multiple of 4 or
    // the last bytes would keep uninitialised memory. system() draws on the operating system's
    // generator.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    const QByteArray key = argon2id(digest.toUtf8(), salt, kMemoryKiB, kPasses, kLanes);
    if (key.isEmpty())
        return QString();
    // Must stay readable by parseArgon2id(): same field order, same "v=19". The salt becomes 22
    // characters and the key 43.
    return kArgon2Prefix + QStringLiteral("v=19$m=%1,t=%2,p=%3$").arg(kMemoryKiB).arg(kPasses).arg(kLanes) +
           unpaddedBase64(salt) + QLatin1Char('$') + unpaddedBase64(key);
}

// Asks for an entry that parses completely; a damaged one answers false although it starts like a
// salted entry.
bool KyPasswordHash::isSalted(const QString &storedValue)
{
    return parse(storedValue).scheme != SaltedEntry::Scheme_None;
}

KyPasswordHash::Match KyPasswordHash::matchDigest(const QString &digest, const QString &storedValue)
{
    // Without this an empty digest would equal an empty stored value in the last comparison below.
    if (storedValue.isEmpty())
        return Match_None;
    const SaltedEntry entry = parse(storedValue);
    switch (entry.scheme) {
    case SaltedEntry::Scheme_Argon2id:
        // Derived again with the entry's own salt and costs, not today's. A failed derivation
        // returns an empty array, whose length differs from the 32-byte key, so it counts as no
        // match.
        if (!sameBytes(argon2id(digest.toUtf8(), entry.salt, entry.memoryKiB, entry.passes, entry.lanes),
                       entry.key))
            return Match_None;
        // Either cost below today's is enough: m=65536,t=1 is outdated despite its larger memory.
        // Higher costs stay current, and lanes are not compared.
        return entry.memoryKiB < kMemoryKiB || entry.passes < kPasses ? Match_Outdated : Match_Current;
    case SaltedEntry::Scheme_Pbkdf2:
        return sameBytes(pbkdf2Sha256(digest.toUtf8(), entry.salt, entry.iterations), entry.key)
                   ? Match_Outdated
                   : Match_None;
    case SaltedEntry::Scheme_None:
        break;
    }
    // Keeps a damaged salted entry from being compared as if it were a bare digest.
    if (looksSalted(storedValue))
        return Match_None; // damaged: the next web login stores it again
    return sameBytes(storedValue.toUtf8(), digest.toUtf8()) ? Match_Outdated : Match_None;
}

KyPasswordHash::Match KyPasswordHash::match(const QString &password, const QString &storedValue)
{
    const Match current = matchDigest(hash(password), storedValue);
    // A salted entry gets no second try with the Latin-1 digest, which also spares a wrong
    // password a second slow derivation.
    if (current != Match_None || isSalted(storedValue))
        return current;
    const QString legacy = legacyHash(password);
    // Whatever matches here is a bare digest, so the answer is outdated.
    if (!legacy.isNull() && matchDigest(legacy, storedValue) != Match_None)
        return Match_Outdated;
    return Match_None;
}

bool KyPasswordHash::sameBytes(const QByteArray &left, const QByteArray &right)
{
    if (left.size() != right.size())
        return false;
    // Collects the differing bits of all positions without leaving the loop early; a single
    // differing bit leaves it non-zero.
    unsigned char difference = 0;
    for (int i = 0; i < left.size(); ++i)
        difference |= static_cast<unsigned char>(left.at(i) ^ right.at(i));
    return difference == 0;
}
