/*
 * Computes SHA-256 through one of two implementations of the same interface: OpenSSL's EVP digest
 * when KY_HAVE_OPENSSL is defined, Qt's QCryptographicHash otherwise. Either way Private holds the
 * running hash, addData() feeds it and hexResult() turns it into text.
 */
#include "KySha256.h"

#ifdef KY_HAVE_OPENSSL
#include <openssl/evp.h>
#else
#include <QCryptographicHash>
#endif

#ifdef KY_HAVE_OPENSSL
struct KySha256::Private
{
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    ~Private() { EVP_MD_CTX_free(context); }
};

KySha256::KySha256()
    : d(new Private)
{
    reset();
}

// Defaulted here rather than in the header because unique_ptr can delete Private only where its
// type is complete.
KySha256::~KySha256() = default;
KySha256::KySha256(KySha256 &&other) noexcept = default;
KySha256 &KySha256::operator=(KySha256 &&other) noexcept = default;

void KySha256::reset()
{
    // Also the first initialisation, called by the constructor: a new context has no digest chosen
    // and could take no data before this.
    EVP_DigestInit_ex(d->context, EVP_sha256(), nullptr);
}

void KySha256::addData(const QByteArray &data)
{
    addData(data.constData(), data.size());
}

void KySha256::addData(const char *data, qint64 size)
{
    EVP_DigestUpdate(d->context, data, size_t(size));
}

QString KySha256::hexResult() const
{
    // Finish on a copy so that more data can still be added.
    EVP_MD_CTX *copy = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The digest is 32 bytes, so 64 characters come out; if either step fails the result is an
    // empty string.
    const bool ok =
        EVP_MD_CTX_copy_ex(copy, d->context) == 1 && EVP_DigestFinal_ex(copy, digest, &length) == 1;
    EVP_MD_CTX_free(copy);
    if (!ok)
        return QString();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}
#else
struct KySha256::Private
{
    QCryptographicHash hash{QCryptographicHash::Sha256};
};

KySha256::KySha256()
    : d(new Private)
{}

KySha256::~KySha256() = default;
KySha256::KySha256(KySha256 &&other) noexcept = default;
KySha256 &KySha256::operator=(KySha256 &&other) noexcept = default;

void KySha256::reset()
{
    d->hash.reset();
}

void KySha256::addData(const QByteArray &data)
{
    d->hash.addData(data);
}

void KySha256::addData(const char *data, qint64 size)
{
    d->hash.addData(data, int(size));
}

QString KySha256::hexResult() const
{
    return QString::fromLatin1(d->hash.result().toHex());
}
#endif

QString KySha256::hex(const QByteArray &data)
{
    KySha256 hash;
    hash.addData(data);
    return hash.hexResult();
}
