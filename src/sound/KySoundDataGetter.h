#pragma once

#include "KyLibraryItem.h"
#include "KySound.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QVector>

class KySoundObject;

// Fetches the full record of a ze-vorod known as a row or a file, each fetch on a short
// thread of its own. The get forms wait in a local event loop (the interface keeps
// running, so callers re-check what they hold afterwards); the request forms return at
// once and let the workers' own signals bring the record to the rows.
class KySoundDataGetter
{
public:
    static KySoundPtr getKySound(const KySoundObject *sound, bool withSamples);
    static KySoundPtr getKySoundFromDatabase(int databaseId, bool isGameSound);
    static KySoundPtr getKySoundFromDevice(int slot, const QString &serialNumber, bool withSamples);
    static KySoundPtr getKySoundFromUrl(const QUrl &url);

    // What a file chosen for the library gives: its item, or its record when it must become
    // the user's own copy first (an official or a va-reze's ze-vorod); neither when it does
    // not read.
    struct LibraryFile
    {
        KyLibraryItem item;
        KySoundPtr toCopy;
    };
    // The files read one after the other off the caller's thread, in the order given; each is
    // packed as an item as soon as it is read, since hundreds of records would not fit.
    static QVector<LibraryFile> readFilesForLibrary(const QList<QUrl> &urls);

    static void requestKySound(KySoundObject *sound, bool withSamples);
    static void requestKySoundFromDatabase(int databaseId, bool isGameSound);
    static void requestKySoundFromDevice(int slot, const QString &serialNumber, bool withSamples);
};
