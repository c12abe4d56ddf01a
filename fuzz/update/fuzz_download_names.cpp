// The names the downloads give their files on disk after what the update server sends: the file
// name of a part's Content-Disposition, with the span of its Content-Range, and the version of a
// release (its suffix the server's own text), which names the application's installer. Whatever
// comes, a name is refused, or is one plain file name that stays in its folder, within the 255
// bytes a file name may have once the part file's suffix is added: never a path, a parent, a
// hidden file or a control character.
//
// The input's lines: the Content-Disposition value, the Content-Range value, the release's
// version suffix.
#include "FileDownloader.h"
#include "KyRarezivUpdateDialog.h"
#include "Version.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QLoggingCategory>

#include <cstdint>
#include <cstdlib>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

bool plainFileName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')))
        return false;
    for (const QChar c : name) {
        if (c.isNull() || c.category() == QChar::Other_Control)
            return false;
    }
    return QFile::encodeName(name).size() <= 255;
}

// The name, put in a folder, is a file of that folder.
bool staysIn(const QString &folder, const QString &name)
{
    return QDir::cleanPath(folder + QLatin1Char('/') + name) == folder + QLatin1Char('/') + name &&
           QFileInfo(folder + QLatin1Char('/') + name).absolutePath() == folder;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> lines =
        QByteArray(reinterpret_cast<const char *>(data), int(qMin<size_t>(size, 1 << 20))).split('\n');
    const QString folder = QStringLiteral("/home/user/.cache/velto/di-zorurev/downloads");

    const QString plain = FileDownloader::fileNameFromDisposition(lines.value(0));
    if (!plain.isEmpty()) {
        require(plainFileName(plain));
        qint64 first = -1;
        qint64 last = -1;
        const bool ranged = FileDownloader::rangeOf(lines.value(1), &first, &last);
        if (ranged)
            require(first >= 0 && last >= first);
        const QString stored = FileDownloader::storedFileName(plain, ranged ? first : -1, last);
        const QString part = stored + QLatin1String(FileDownloader::PartSuffix);
        require(plainFileName(stored) && plainFileName(part));
        require(staysIn(folder, stored) && staysIn(folder, part));
    }

    const Version version(2, 9, 0, QString::fromUtf8(lines.value(2)));
    for (int format : {1, 2}) {
        const QString installer = KyRarezivUpdateDialog::installerFileName(version, format);
        require(plainFileName(installer));
        require(staysIn(QStringLiteral("/tmp/di-zorurev-update-abcdef"), installer));
    }
    return 0;
}
