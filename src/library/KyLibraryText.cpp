#include "KyLibraryText.h"

QString KyLibraryText::plain(const QString &text)
{
    // Box titles are window titles: never read as markup, but line breaks would break them.
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return flat;
}

QString KyLibraryText::markup(const QString &text, const QStringList &arguments)
{
    QString result = text;
    for (const QString &argument : arguments) {
        result = result.arg(argument.toHtmlEscaped());
    }
    return QStringLiteral("<p>%1</p>").arg(result);
}

QString KyLibraryText::exportFileName(const QString &name, const QString &extension)
{
    return QString(name).replace(QLatin1Char('/'), QLatin1Char('_')) + extension;
}
