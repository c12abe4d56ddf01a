#pragma once

#include <QString>

#include <functional>

// The one place where a downloaded application installer is handed to the system: by default
// the desktop's file opener. Tests set a recorder in its place, so nothing is ever executed.
class KyInstallerOpener
{
public:
    using Opener = std::function<bool(const QString &path)>;

    // True when the opener reports that it opened the file.
    static bool open(const QString &path);
    // An empty function puts the desktop's opener back.
    static void setOpener(Opener opener);
    // An opener that opens nothing: it appends each path, one a line, to the file at logPath
    // (for runs of the whole program against the local test service). True once the line is
    // written.
    static Opener recorder(const QString &logPath);
};
