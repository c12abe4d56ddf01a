#pragma once

#include "KyFilesReader.h"
#include "KyLibraryItem.h"
#include "KyMusic.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QVector>

#include <memory>

class KyMusicObject;

// Fetches the full record of a ky-music known as a row or a file, each fetch on a short
// thread of its own. The get forms wait in a local event loop (the interface keeps
// running, so callers re-check what they hold afterwards); the request forms return at
// once and let the workers' own signals bring the record to the rows.
class KyMusicDataGetter
{
public:
    static KyMusicPtr getKyMusic(const KyMusicObject *music);
    static KyMusicPtr getKyMusicFromDatabase(int databaseId, bool isGameMusic);
    static KyMusicPtr getKyMusicFromDevice(int slot, const QString &serialNumber);
    // The vector is replaced by the ze-vorods a bundle file carries (none for a bare file).
    static KyMusicPtr getKyMusicFromUrl(const QUrl &url, QVector<KySoundPtr> &integratedSounds);

    // What a file chosen for the library gives: its item, the ze-vorods a bundle carries, or
    // the warning that says why it cannot be taken.
    struct LibraryFile
    {
        KyLibraryItem item;
        QVector<KySoundPtr> sounds;
        QString warningTitle;
        QString warningText;
        QString warningInformativeText;
    };
    // The files read one after the other off the caller's thread, in the order given, within the
    // reader's lead; thousands may come, so each item is written into the store as soon as it is
    // read, and a bundle's ze-vorods wait for the caller counted at their file's size.
    static std::unique_ptr<KyFilesReader::Stream<LibraryFile>> readFilesForLibrary(const QList<QUrl> &urls);
    // The file's warning box, if it has one.
    static void warnOf(const LibraryFile &file);

    static void requestKyMusic(KyMusicObject *music);
    static void requestKyMusicFromDatabase(int databaseId, bool isGameMusic);
    static void requestKyMusicFromDevice(int slot, const QString &serialNumber);
};
