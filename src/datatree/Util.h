#pragma once

#include <QString>

#include <cstddef>

class QSaveFile;

// Short texts for people: sizes and durations in the interface language; the one way this
// program finishes a file written through QSaveFile; the name a form sends with a file; a
// hint for large buffers.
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

    // The file name sent with a file part of a form: baseName with the file's extension when
    // that is a short plain one. The picked file's own name never goes into the part's header,
    // where a quote or a line break in it would add fields and headers of its own.
    static QString formFileName(const QString &baseName, const QString &path);

    // Asks the system for large pages over a big buffer about to be filled from end to end:
    // its first touch then takes a handful of page faults instead of thousands. A hint only;
    // nothing changes where the system has no such pages.
    static void adviseLargePages(char *data, size_t size);
};
