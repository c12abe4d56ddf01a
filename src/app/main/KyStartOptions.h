#pragma once

#include <QStringList>

// The command-line options of the program. Each is matched as a whole argument,
// case-sensitive, in any position; anything else is ignored.
struct KyStartOptions
{
    bool devMode = false;       // "--dev"
    bool localServer = false;   // "--local"
    bool consoleOutput = false; // "--dev" or "--logs"

    // arguments: the arguments after the program's name.
    static KyStartOptions parse(const QStringList &arguments);
};
