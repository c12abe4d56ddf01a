#pragma once

#include "KySound.h"

#include <QString>
#include <QUrl>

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

    static void requestKySound(KySoundObject *sound, bool withSamples);
    static void requestKySoundFromDatabase(int databaseId, bool isGameSound);
    static void requestKySoundFromDevice(int slot, const QString &serialNumber, bool withSamples);
};
