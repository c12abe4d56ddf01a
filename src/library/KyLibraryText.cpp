#include "KyLibraryText.h"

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
        escaped << argument.toHtmlEscaped();
    }
    return QStringLiteral("<p>%1</p>").arg(fill(text, escaped));
}

QString KyLibraryText::fill(const QString &text, const QStringList &arguments)
{
    // Replacing one argument after the other would read placeholders inside the names already
    // put in: every placeholder is taken from the text itself.
    const int length = text.size();
    const auto digitAt = [&text, length](int i) {
        const ushort c = i < length ? text.at(i).unicode() : 0;
        return c >= '0' && c <= '9' ? int(c - '0') : -1;
    };
    QString result;
    result.reserve(length);
    for (int i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('%') || digitAt(i + 1) < 0) {
            result += c;
            continue;
        }
        int number = digitAt(i + 1);
        int digits = 1;
        if (digitAt(i + 2) >= 0) {
            number = number * 10 + digitAt(i + 2);
            digits = 2;
        }
        if (number >= 1 && number <= arguments.size()) {
            result += arguments.at(number - 1);
            i += digits;
        } else {
            result += c;
        }
    }
    return result;
}

QString KyLibraryText::exportFileName(const QString &name, const QString &extension)
{
    return QString(name).replace(QLatin1Char('/'), QLatin1Char('_')) + extension;
}

QString KyLibraryText::exportPath(const QString &folder, const QString &fileName)
{
    if (folder.isEmpty() || fileName.isEmpty() || fileName.contains(QLatin1Char('/')) ||
        fileName == QLatin1String(".") || fileName == QLatin1String("..")) {
        return QString();
    }
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString path = base + QLatin1Char('/') + fileName;
    if (QDir::cleanPath(QFileInfo(path).absolutePath()) != base) {
        return QString();
    }
    return path;
}
