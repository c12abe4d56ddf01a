#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// Lower-case hexadecimal SHA-256, through the system's crypto library when the build has it
// (several times faster than the portable one on large downloads). Also usable incrementally,
// so that a download is hashed while it arrives.
class KySha256
{
public:
    KySha256();
    ~KySha256();
    KySha256(const KySha256 &) = delete;
    KySha256 &operator=(const KySha256 &) = delete;
    // A hash begun on one thread goes on on another; the one moved from is of no further use.
    KySha256(KySha256 &&other) noexcept;
    KySha256 &operator=(KySha256 &&other) noexcept;

    void reset();
    void addData(const QByteArray &data);
    void addData(const char *data, qint64 size);
    QString hexResult() const;

    static QString hex(const QByteArray &data);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
