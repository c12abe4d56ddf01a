#pragma once

#include <QString>

class QUrl;

// How a file or folder appears in the log. Log files are sent with support requests, and the
// user's home folder path names the user: a path in the application data folder is written
// relative to it ("<data>/data/assets/map.png"), any other under the home folder relative to
// that ("~/Music/song.kymusic"); a path elsewhere (the temporary folder, a removable disk) is
// written as it is. Every log line that names a path goes through here.
class KyLogPath
{
public:
    static QString of(const QString &path);
    // A local file's address as its path; any other address as it is.
    static QString of(const QUrl &url);
    // Every home folder path inside a longer text (a message of Qt's own, a file address in a
    // sentence) written as `of` writes it.
    static QString inText(const QString &text);
};
