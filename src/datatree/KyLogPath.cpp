#include "KyLogPath.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QUrl>

namespace {

// `path` is `folder` or lies inside it.
bool within(const QString &path, const QString &folder)
{
    return !folder.isEmpty() && path.startsWith(folder) &&
           (path.size() == folder.size() || path.at(folder.size()) == QLatin1Char('/'));
}

// The home folder as the environment names it and, when a link leads there, as the file system
// does: either may begin a path the program was given. Looked up again only when the environment
// names another home (tests give each run its own).
QStringList homeForms()
{
    struct Known
    {
        QMutex lock;
        QString named;
        QStringList forms;
    };
    // Never destroyed: the message handler asks until the process ends.
    static Known *const known = new Known;
    const QString home = QDir::cleanPath(QDir::homePath());
    QMutexLocker locker(&known->lock);
    if (home != known->named) {
        known->named = home;
        known->forms.clear();
        if (!home.isEmpty() && home != QLatin1String("/")) {
            known->forms << home;
            const QString canonical = QDir(home).canonicalPath();
            if (!canonical.isEmpty() && canonical != home && canonical != QLatin1String("/"))
                known->forms << canonical;
        }
    }
    return known->forms;
}

QString dataFolder()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.');
}

// Every `folder` in `text` that ends where a name ends ("/home/bo" is not in "/home/bob")
// written as `shown`.
QString replaceFolder(const QString &text, const QString &folder, const QString &shown)
{
    QString result;
    int copied = 0;
    for (int at = text.indexOf(folder); at >= 0; at = text.indexOf(folder, at + folder.size())) {
        const int end = at + folder.size();
        if (end < text.size() && isNameChar(text.at(end)))
            continue;
        result += text.midRef(copied, at - copied);
        result += shown;
        copied = end;
    }
    if (copied == 0)
        return text;
    result += text.midRef(copied);
    return result;
}

} // namespace

QString KyLogPath::of(const QString &path)
{
    if (path.isEmpty())
        return path;
    const QString clean = QDir::cleanPath(path);
    const QString data = dataFolder();
    if (within(clean, data))
        return QStringLiteral("<data>") + clean.mid(data.size());
    for (const QString &home : homeForms()) {
        if (within(clean, home))
            return QLatin1Char('~') + clean.mid(home.size());
    }
    return path;
}

QString KyLogPath::of(const QUrl &url)
{
    return url.isLocalFile() ? of(url.toLocalFile()) : url.toDisplayString();
}

QString KyLogPath::inText(const QString &text)
{
    const QStringList homes = homeForms();
    bool found = false;
    for (const QString &home : homes)
        found = found || text.contains(home);
    if (!found)
        return text;
    QString result = text;
    const QString data = dataFolder();
    for (const QString &home : homes) {
        if (within(data, home))
            result = replaceFolder(result, data, QStringLiteral("<data>"));
    }
    for (const QString &home : homes)
        result = replaceFolder(result, home, QStringLiteral("~"));
    return result;
}
