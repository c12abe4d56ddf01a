#pragma once

#include "KyFilesReader.h"
#include "KyLibraryItem.h"
#include "KySound.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QVector>

#include <functional>
#include <memory>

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

    // What a file chosen for the library gives: its item, written into the store ahead of its row
    // (the user's own copy when the file holds an official or a va-reze's ze-vorod); a null item
    // when it does not read.
    struct LibraryFile
    {
        KyLibraryItem item;
        // The name of the official ze-vorod the item copies, which the user is told about.
        QString officialCopied;
    };
    // The files read one after the other off the caller's thread, in the order given, within the
    // reader's lead; ownCopy (called on the reader's thread) makes the user's copy of an official
    // or a va-reze's ze-vorod.
    static std::unique_ptr<KyFilesReader::Stream<LibraryFile>>
    readFilesForLibrary(const QList<QUrl> &urls, std::function<KySoundPtr(const KySoundConstPtr &)> ownCopy);

    static void requestKySound(KySoundObject *sound, bool withSamples);
    static void requestKySoundFromDatabase(int databaseId, bool isGameSound);
    static void requestKySoundFromDevice(int slot, const QString &serialNumber, bool withSamples);
};
