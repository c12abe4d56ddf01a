#pragma once

#include <QString>

// Presents a simulated instrument on a simulated bus in place of the real USB, so
// that whole flows can be tried without hardware. A test stand-in, off by default:
// only builds with KY_WITH_SIMULATED_INSTRUMENT call it, and only the environment
// variable KY_SIMULATED_INSTRUMENT (pro, s or l) switches it on.
class KySimulatedInstrument
{
public:
    static constexpr const char *EnvironmentVariable = "KY_SIMULATED_INSTRUMENT";

    // Reads the variable; when it names a model, installs the simulated bus with one
    // instrument of that model plugged in and returns true. Repeated calls keep the
    // instrument already presented. The instrument keeps its memory (content, owner,
    // name) in the application's data folder, one file per model, so that it is found
    // again as it was left at the next start with the same home folder.
    static bool installFromEnvironment();
    // With an empty memoryFolder the instrument forgets everything when it goes.
    static bool install(const QString &model, const QString &memoryFolder = QString());
    // Keeps the memory, then takes the instrument off the bus.
    static void uninstall();
    static QString memoryFileName(const QString &model);
};
