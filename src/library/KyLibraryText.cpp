/*
 * Prepares outside names for display and for file paths. For an export, exportFileName makes the
 * name and exportPath then checks it, returning an empty text as refusal, which callers must test.
 */
#include "KyLibraryText.h"

#include "KyNamedText.h"

#include <QDir>
#include <QFileInfo>

QString KyLibraryText::plain(const QString &text)
{
    // Box titles are window titles: never read as markup, but line breaks would break them.
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return flat;
}

QString KyLibraryText::markup(const QString &text, const QStringList &arguments)
{
    QStringList escaped;
    escaped.reserve(arguments.size());
    for (const QString &argument : arguments) {
        // Escaped before filling, so markup in the translated text itself survives.
        escaped << argument.toHtmlEscaped();
    }
    return QStringLiteral("<p>%1</p>").arg(fill(text, escaped));
}

QString KyLibraryText::fill(const QString &text, const QStringList &arguments)
{
    return KyNamedText::fill(text, arguments);
}

QString KyLibraryText::exportFileName(const QString &name, const QString &extension)
{
    // "a/b" with ".wav" gives "a_b.wav". The extension is added unchanged, so a slash in it is
    // left for exportPath to refuse.
    return QString(name).replace(QLatin1Char('/'), QLatin1Char('_')) + extension;
}

QString KyLibraryText::exportPath(const QString &folder, const QString &fileName)
{
    if (folder.isEmpty() || fileName.isEmpty() || fileName.contains(QLatin1Char('/')) ||
        fileName == QLatin1String(".") || fileName == QLatin1String("..")) {
        return QString();
    }
    // Made absolute and cleaned, so the comparison below also holds for a relative folder.
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString path = base + QLatin1Char('/') + fileName;
    if (QDir::cleanPath(QFileInfo(path).absolutePath()) != base) {
        return QString();
    }
    return path;
}
