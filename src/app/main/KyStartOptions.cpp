/*
 * Scans the arguments once and only ever switches flags on, so repeated options change nothing.
 */
#include "KyStartOptions.h"

KyStartOptions KyStartOptions::parse(const QStringList &arguments)
{
    KyStartOptions options;
    for (const QString &arg : arguments) {
        if (arg == QLatin1String("--dev")) {
            options.devMode = true;
            // Set here too, so "--dev" alone gives the same result as "--dev --logs".
            options.consoleOutput = true;
        } else if (arg == QLatin1String("--local")) {
            options.localServer = true;
        } else if (arg == QLatin1String("--logs")) {
            options.consoleOutput = true;
        }
    }
    return options;
}
