/*
 * Turns byte counts and durations into translated text, completes QSaveFile writes, derives upload
 * file names and gives the kernel a paging hint. The functions are independent of one another and
 * share no state.
 */
#include "Util.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstdint>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

QString Util::sizeToString(unsigned long long bytes)
{
    // Units are powers of 1024, so 1536 bytes read "1.5 KB". The unit is chosen before rounding:
    // 1048575 bytes is still below a mega and reads "1024.0 KB".
    constexpr unsigned long long kilo = 1024ULL;
    constexpr unsigned long long mega = kilo * 1024ULL;
    constexpr unsigned long long giga = mega * 1024ULL;
    if (bytes < kilo)
        return QCoreApplication::translate("QObject", "%1 Bytes").arg(bytes);
    // The decimal mark of the interface language ("10,5 Ko" in French), thousands not grouped.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    const auto oneDecimal = [&locale, bytes](unsigned long long unit) {
        return locale.toString(double(bytes) / double(unit), 'f', 1);
    };
    if (bytes < mega)
        return QCoreApplication::translate("QObject", "%1 KB").arg(oneDecimal(kilo));
    if (bytes < giga)
        return QCoreApplication::translate("QObject", "%1 MB").arg(oneDecimal(mega));
    return QCoreApplication::translate("QObject", "%1 GB").arg(oneDecimal(giga));
}

QString Util::timeToString(long long milliseconds)
{
    if (milliseconds < 0)
        return QString();
    if (milliseconds <= 999)
        return QCoreApplication::translate("QObject", "%1 ms").arg(milliseconds);
    // Each part is the remainder below the next unit: 3725500 ms leaves 5500 ms, 2 minutes and 1
    // hour, so "1 hrs 2 min 5.5 sec". QString::number always writes a point as decimal mark,
    // unlike the locale used for sizes.
    const QString seconds = QString::number(double(milliseconds % 60000) / 1000.0, 'f', 1);
    if (milliseconds <= 59999)
        return QCoreApplication::translate("QObject", "%1 sec").arg(seconds);
    const QString minutes = QString::number((milliseconds % 3600000) / 60000);
    if (milliseconds <= 3599999)
        return QCoreApplication::translate("QObject", "%1 min %2 sec").arg(minutes, seconds);
    return QCoreApplication::translate("QObject", "%1 hrs %2 min %3 sec")
        .arg(QString::number(milliseconds / 3600000), minutes, seconds);
}

bool Util::commitWhole(QSaveFile &file)
{
    // Pushes the buffered bytes out first, so a short write shows while the replacement can still
    // be cancelled.
    if (!file.flush()) {
        file.cancelWriting();
        file.commit(); // discards the temporary file
        return false;
    }
    return file.commit();
}

QString Util::formFileName(const QString &baseName, const QString &path)
{
    // Anchored: "$" alone would also match before a final line feed and let it through.
    static const QRegularExpression plainExtension(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]{1,8}")));
    // Takes what follows the last dot: "a.tar.GZ" gives ".gz". Without a dot the suffix is empty,
    // fails the pattern and leaves baseName alone.
    const QString suffix = QFileInfo(path).suffix();
    if (!plainExtension.match(suffix).hasMatch())
        return baseName;
    return baseName + QLatin1Char('.') + suffix.toLower();
}

void Util::adviseLargePages(char *data, size_t size)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    // Rounds the start up and the end down to 2 MiB, so only whole pages inside the buffer are
    // advised: 5 MiB starting at address 1 MiB gives the range from 2 to 6 MiB. The masks need a
    // power of two.
    const uintptr_t page = 2 * 1024 * 1024;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(page - 1);
    // A small buffer may hold no whole page; the unsigned difference would then be zero or wrap to
    // a huge length.
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data)
    Q_UNUSED(size)
#endif
}
