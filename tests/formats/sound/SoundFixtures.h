/*
 * Runs a Python script that writes binary test files into a temporary directory, then hands them
 * out by name and compares them byte for byte. generate() has to succeed before load() can find a
 * file, and the files disappear with the SoundFixtures object that owns the directory. The free
 * helpers serve the tests directly: one reports where two arrays part, the other copies bytes into
 * a record type with a Size constant and a bytes member.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

// Fixtures built by make_fixtures.py (Python struct code written from the
// format description, not from the C++), generated once per test run.
class SoundFixtures
{
public:
    // False covers a missing temporary directory, a script that does not finish within 60 seconds,
    // a crash and a nonzero exit code.
    bool generate()
    {
        if (!m_dir.isValid())
            return false;
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(KY_SOURCE_DIR "/tests/formats/sound/make_fixtures.py"), m_dir.path()});
        if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit ||
            python.exitCode() != 0) {
            qWarning() << "fixture generator failed:" << python.readAllStandardError();
            return false;
        }
        return true;
    }

    // An unreadable file gives an empty array, so a misspelled name shows up later as a size
    // mismatch or a refused parse.
    QByteArray load(const QString &name) const
    {
        QFile file(m_dir.filePath(name + QStringLiteral(".bin")));
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        return file.readAll();
    }

    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Compares two byte arrays and, on a mismatch, says where and shows both sides
// around the first differing byte.
inline bool sameBytes(const QByteArray &actual, const QByteArray &expected, QString *why)
{
    if (actual == expected)
        return true;
    // When one array is a prefix of the other, i stops at the shorter length.
    int i = 0;
    while (i < actual.size() && i < expected.size() && actual.at(i) == expected.at(i))
        ++i;
    // Up to 8 bytes of context come before the difference: for i = 20 the dump covers offsets 12
    // to 35.
    const int from = qMax(0, i - 8);
    *why =
        QStringLiteral("sizes %1 / %2, first difference at offset %3\n  actual   @%4: %5\n  expected @%4: %6")
            .arg(actual.size())
            .arg(expected.size())
            .arg(i)
            .arg(from)
            .arg(QString::fromLatin1(actual.mid(from, 24).toHex(' ')))
            .arg(QString::fromLatin1(expected.mid(from, 24).toHex(' ')));
    return false;
}

// QFAIL returns from the enclosing function, so this belongs directly in a test function that
// returns void.
#define COMPARE_BYTES(actual, expected)                                                                      \
    do {                                                                                                     \
        QString why_;                                                                                        \
        if (!sameBytes((actual), (expected), &why_))                                                         \
            QFAIL(qPrintable(why_));                                                                         \
    } while (false)

// A range that does not fit inside bytes skips the copy, and s is returned as its default
// initialisation left it.
template<class S>
S structFrom(const QByteArray &bytes, int offset = 0)
{
    S s;
    if (offset >= 0 && offset + S::Size <= bytes.size())
        memcpy(s.bytes, bytes.constData() + offset, S::Size);
    return s;
}
