#pragma once

#include <QFile>

// The machine's load, the one-minute average, printed beside each figure: a figure means little
// without the load it was taken at. -1 when it cannot be read.
inline double benchLoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const double load = file.readAll().split(' ').value(0).toDouble(&ok);
    return ok ? load : -1;
}
