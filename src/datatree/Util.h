#pragma once

#include <QString>

class QSaveFile;

// Short texts for people: sizes and durations in the interface language; and the one way
// this program finishes a file written through QSaveFile.
class Util
{
public:
    static QString sizeToString(unsigned long long bytes);
    // An empty (null) text for a negative duration.
    static QString timeToString(long long milliseconds);

    // Replaces the target with what was written, only when all of it reached the disk.
    // QSaveFile::commit() alone reports success when its last buffered write is cut short
    // (full disk, file size limit), and would put a truncated file in place. On failure
    // the target is left as it was and the temporary file is gone.
    static bool commitWhole(QSaveFile &file);
};
