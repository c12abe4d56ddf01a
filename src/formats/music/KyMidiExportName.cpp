/*
 * Builds file names for exported loops and joins them to a folder. loopFileName passes both names
 * through sanitize, and pathInFolder accepts a name only if sanitize would leave it unchanged.
 */
#include "KyMidiExportName.h"

#include <QDir>
#include <QFileInfo>

const QString KyMidiExportName::FallbackName = QStringLiteral("ky-music");

QString KyMidiExportName::sanitize(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const bool plain = c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') ||
                           c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('(') ||
                           c == QLatin1Char(')');
        out.append(plain && !c.isSurrogate() ? c : QLatin1Char('_'));
    }
    out = out.trimmed();
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    return out.trimmed();
}

// Song "A/B" with track 0, loop 1 and instrument "Bass" gives "A_B_1-2_Bass.mid". An empty song
// name falls back to FallbackName, an empty instrument drops its part.
QString KyMidiExportName::loopFileName(const QString &songName, int trackIndex, int loopIndex,
                                       const QString &loopName)
{
    QString song = sanitize(songName);
    if (song.isEmpty())
        song = FallbackName;
    QString name =
        QStringLiteral("%1_%2-%3").arg(song, QString::number(trackIndex + 1), QString::number(loopIndex + 1));
    const QString instrument = sanitize(loopName);
    if (!instrument.isEmpty())
        name += QLatin1Char('_') + instrument;
    return name + QStringLiteral(".mid");
}

QString KyMidiExportName::pathInFolder(const QString &folder, const QString &fileName)
{
    if (folder.isEmpty() || fileName.isEmpty() || fileName != sanitize(fileName))
        return QString();
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString path = QDir::cleanPath(base + QLatin1Char('/') + fileName);
    // Both sides are cleaned absolute paths, so plain comparison shows whether the file's parent
    // is the folder itself.
    if (QFileInfo(path).absolutePath() != base)
        return QString();
    return path;
}
