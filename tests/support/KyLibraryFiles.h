#pragma once

// Folders of files as a user brings years of work: distinct, valid ky-musics and ze-vorods,
// each file named after its title, as the program itself writes them.
#include "KyArray.h"
#include "KyEvent.h"
#include "KyInstrumentInfo.h"
#include "KyLayer.h"
#include "KyLoop.h"
#include "KyMusic.h"
#include "KySample.h"
#include "KySound.h"
#include "KyTrack.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace KyLibraryFiles {

inline bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A ky-music titled `title` whose first loop holds a few notes that depend on `seed`.
inline QByteArray musicBytes(const QString &title, int seed)
{
    auto music = KyMusicPtr::create();
    music->setSongName(title);
    music->setTempo(60 + seed % 120);
    const QSharedPointer<KyLoop> loop = music->getTracks()->at(seed % 7)->getLoops()->at(seed % 4);
    loop->setState(1);
    loop->setDurationModifier(1);
    loop->getInstrument()->getInstrumentInfo()->setCategory(QStringLiteral("bass"));
    for (int i = 0; i < 8; ++i) {
        auto event = QSharedPointer<KyEvent>::create();
        event->setTime(i * 24);
        event->setControl(1); // a note: number and velocity
        event->setNote(48 + (seed + i) % 36);
        event->setValue(64 + i);
        loop->appendEvent(event);
    }
    return music->toKyMusicBinary();
}

// A custom ze-vorod of `userId` titled `title`: one layer of one sample of `sampleBytes` bytes.
inline QByteArray soundBytes(const QString &title, int userId, int id, int sampleBytes)
{
    const KySoundPtr sound = KySoundPtr::create();
    sound->setName(title);
    sound->setNameForDevice(title.left(12));
    sound->setCategory(QStringLiteral("strings"));
    sound->setHasSamplesDownloaded(true);
    sound->setSoftInstrVersion(4);
    sound->setUserID(userId);
    sound->setID(id);
    auto sample = QSharedPointer<KySample>::create();
    QByteArray pcm(sampleBytes, Qt::Uninitialized);
    for (int i = 0; i < pcm.size(); ++i)
        pcm[i] = char((id * 7 + i * 13) & 0xFF);
    sample->setData(pcm);
    auto layer = QSharedPointer<KyLayer>::create();
    layer->getSampleArray()->append(sample);
    auto layers = QSharedPointer<KyArray<KyLayer>>::create(-1);
    layers->append(layer);
    sound->setLayerArray(layers);
    return sound->toBinary(false);
}

// Writes `count` ky-musics titled "<prefix> 0001" and on into `folder`; returns their paths, or
// nothing when one could not be written.
inline QStringList writeMusics(const QString &folder, const QString &prefix, int count)
{
    QStringList paths;
    if (!QDir().mkpath(folder))
        return {};
    for (int i = 1; i <= count; ++i) {
        const QString title = QStringLiteral("%1 %2").arg(prefix).arg(i, 4, 10, QLatin1Char('0'));
        const QString path = folder + QLatin1Char('/') + title + QStringLiteral(".kymusic");
        if (!write(path, musicBytes(title, i)))
            return {};
        paths << path;
    }
    return paths;
}

// Writes `count` ze-vorods of `userId` titled "<prefix> 001" and on into `folder`, each with a
// sample of `sampleBytes` bytes; returns their paths, or nothing when one could not be written.
inline QStringList writeSounds(const QString &folder, const QString &prefix, int count, int userId,
                               int sampleBytes)
{
    QStringList paths;
    if (!QDir().mkpath(folder))
        return {};
    for (int i = 1; i <= count; ++i) {
        const QString title = QStringLiteral("%1 %2").arg(prefix).arg(i, 3, 10, QLatin1Char('0'));
        const QString path = folder + QLatin1Char('/') + title + QStringLiteral(".kysound");
        if (!write(path, soundBytes(title, userId, 700000 + i, sampleBytes)))
            return {};
        paths << path;
    }
    return paths;
}

} // namespace KyLibraryFiles
