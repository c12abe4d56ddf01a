// SHA256_CTX is the one OpenSSL interface whose state is a plain value: the keyed states of HMAC
// are copied at every round instead of rebuilt or allocated. OpenSSL 3 marks it deprecated, not
// removed.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "KyPasswordHash.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <cstring>

namespace {
const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kKeyBytes = 32;
// A stored entry asking for more than this is refused rather than worked through: the
// login would hang for minutes on it.
constexpr int kMaxIterations = 10000000;

QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

struct SaltedEntry
{
    bool valid = false;
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

QByteArray strictBase64(const QString &text, bool *ok)
{
    const QByteArray::FromBase64Result result =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    *ok = bool(result);
    return result.decoded;
}

SaltedEntry parse(const QString &stored)
{
    SaltedEntry entry;
    const QStringList fields = stored.split(QLatin1Char('$'));
    if (fields.size() != 4 || fields.at(0) != kScheme)
        return entry;
    bool ok = false;
    entry.iterations = fields.at(1).toInt(&ok);
    if (!ok || entry.iterations < 1 || entry.iterations > kMaxIterations)
        return entry;
    entry.salt = strictBase64(fields.at(2), &ok);
    if (!ok || entry.salt.isEmpty())
        return entry;
    entry.key = strictBase64(fields.at(3), &ok);
    if (!ok || entry.key.size() != kKeyBytes)
        return entry;
    entry.valid = true;
    return entry;
}
} // namespace

QString KyPasswordHash::hash(const QString &password)
{
    return sha256Hex(password.toUtf8());
}

QString KyPasswordHash::legacyHash(const QString &password)
{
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
    if (secret.size() > SHA256_CBLOCK)
        SHA256(reinterpret_cast<const unsigned char *>(secret.constData()), size_t(secret.size()), key);
    else
        std::memcpy(key, secret.constData(), size_t(secret.size()));
    unsigned char pad[SHA256_CBLOCK];
    SHA256_CTX inner;
    SHA256_CTX outer;
    for (int i = 0; i < SHA256_CBLOCK; ++i)
        pad[i] = key[i] ^ 0x36;
    SHA256_Init(&inner);
    SHA256_Update(&inner, pad, sizeof pad);
    for (int i = 0; i < SHA256_CBLOCK; ++i)
        pad[i] = key[i] ^ 0x5c;
    SHA256_Init(&outer);
    SHA256_Update(&outer, pad, sizeof pad);

    unsigned char round[SHA256_DIGEST_LENGTH];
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

QByteArray KyPasswordHash::derive(const QString &digest, const QByteArray &salt, int iterations)
{
    return pbkdf2Sha256(digest.toUtf8(), salt, iterations);
}

QString KyPasswordHash::stored(const QString &digest, int iterations)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    return kScheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') +
           QString::fromLatin1(derive(digest, salt, iterations).toBase64());
}

bool KyPasswordHash::isSalted(const QString &storedValue)
{
    return parse(storedValue).valid;
}

KyPasswordHash::Match KyPasswordHash::matchDigest(const QString &digest, const QString &storedValue)
{
    if (storedValue.isEmpty())
        return Match_None;
    const SaltedEntry entry = parse(storedValue);
    if (entry.valid) {
        if (!sameBytes(derive(digest, entry.salt, entry.iterations), entry.key))
            return Match_None;
        return entry.iterations < kIterations ? Match_Outdated : Match_Current;
    }
    if (storedValue.startsWith(kScheme))
        return Match_None; // damaged: the next web login stores it again
    return sameBytes(storedValue.toUtf8(), digest.toUtf8()) ? Match_Outdated : Match_None;
}

KyPasswordHash::Match KyPasswordHash::match(const QString &password, const QString &storedValue)
{
    const Match current = matchDigest(hash(password), storedValue);
    if (current != Match_None || isSalted(storedValue))
        return current;
    const QString legacy = legacyHash(password);
    if (!legacy.isNull() && matchDigest(legacy, storedValue) != Match_None)
        return Match_Outdated;
    return Match_None;
}

bool KyPasswordHash::sameBytes(const QByteArray &left, const QByteArray &right)
{
    if (left.size() != right.size())
        return false;
    unsigned char difference = 0;
    for (int i = 0; i < left.size(); ++i)
        difference |= static_cast<unsigned char>(left.at(i) ^ right.at(i));
    return difference == 0;
}
