// The simulated instrument's memory kept in a file between starts, as a real instrument
// keeps its content and owner when it is switched off.
#include "KySimInstrument.h"

#include "KyLogPath.h"
#include "KyLogging.h"
#include "Util.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSaveFile>

namespace {

constexpr quint32 MemoryMagic = 0x4B594D45; // "KYME"
constexpr quint32 MemoryVersion = 1;

// QMap keeps its keys sorted, so checking the first and last key bounds all the others. With a
// count of 10, keys 0 and 9 pass, while -1 or 10 fails; an empty map passes.
template<typename Value>
bool slotsWithin(const QMap<int, Value> &taken, int count)
{
    return taken.isEmpty() || (taken.firstKey() >= 0 && taken.lastKey() < count);
}

} // namespace

QByteArray KySimInstrument::memoryImage() const
{
    // The method is const, so the lock needs the cast. It is held for the whole image so that the
    // parts belong to one moment.
    QMutexLocker locker(const_cast<QMutex *>(&stateLock_));
    QByteArray image;
    QDataStream out(&image, QIODevice::WriteOnly);
    // Pinned to the same version as in restoreMemory(), because the encoding of Qt types may
    // differ between stream versions.
    out.setVersion(QDataStream::Qt_5_15);
    out << MemoryMagic << MemoryVersion << qint32(model_) << registers_;
    // The count goes before the entries, since the reader has no other mark for where the slots
    // end. Field order here must match restoreMemory(); a change to it calls for a new
    // MemoryVersion.
    out << qint32(musics_.size());
    for (auto it = musics_.constBegin(); it != musics_.constEnd(); ++it)
        out << qint32(it.key()) << it->bytes << it->name << it->nameGiven << qint32(it->version) << it->users;
    out << qint32(sounds_.size());
    for (auto it = sounds_.constBegin(); it != sounds_.constEnd(); ++it)
        out << qint32(it.key()) << it->image << it->mapping << it->originalPresets;
    out << soundbank_ << keyboards_[0] << keyboards_[1] << areas_ << installedFirmware_;
    return image;
}

// Decodes everything into local variables and takes them over only once the whole image has been
// accepted, so a refused image leaves the present state untouched.
bool KySimInstrument::restoreMemory(const QByteArray &image)
{
    QDataStream in(image);
    in.setVersion(QDataStream::Qt_5_15);
    quint32 magic = 0;
    quint32 version = 0;
    qint32 model = -1;
    in >> magic >> version >> model;
    // The model is compared too, so an image written by one model is refused by another.
    if (in.status() != QDataStream::Ok || magic != MemoryMagic || version != MemoryVersion ||
        model != qint32(model_))
        return false;
    QMap<int, QByteArray> registers;
    in >> registers;
    QMap<int, MusicSlot> musics;
    qint32 count = 0;
    in >> count;
    // The status check ends the loop at the first failed read, so a damaged, huge count does not
    // keep it running. A negative count reads no entries.
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        qint32 slot = -1;
        qint32 musicVersion = 0;
        MusicSlot m;
        in >> slot >> m.bytes >> m.name >> m.nameGiven >> musicVersion >> m.users;
        m.version = musicVersion;
        musics.insert(slot, m);
    }
    QMap<int, SoundSlot> sounds;
    in >> count;
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        qint32 slot = -1;
        SoundSlot s;
        in >> slot >> s.image >> s.mapping >> s.originalPresets;
        sounds.insert(slot, s);
    }
    QByteArray soundbank;
    QByteArray keyboards[2];
    QMap<int, QByteArray> areas;
    QMap<int, QByteArray> installed;
    in >> soundbank >> keyboards[0] >> keyboards[1] >> areas >> installed;
    // Bytes left over after the last field also refuse the image, as they show that its layout is
    // not the expected one.
    if (in.status() != QDataStream::Ok || !in.atEnd() || !slotsWithin(musics, numMusicSlots()))
        return false;
    QMutexLocker locker(&stateLock_);
    registers_ = registers;
    musics_ = musics;
    sounds_ = sounds;
    soundbank_ = soundbank;
    keyboards_[0] = keyboards[0];
    keyboards_[1] = keyboards[1];
    areas_ = areas;
    installedFirmware_ = installed;
    // Anything pending belonged to the content just replaced.
    pendingMusic_.clear();
    pendingImage_.clear();
    pendingMapping_.clear();
    // State and image now agree, so storeMemoryIfChanged() has nothing to write.
    memoryChanged_ = false;
    return true;
}

bool KySimInstrument::keepMemoryIn(const QString &path)
{
    {
        QMutexLocker locker(&stateLock_);
        // Set before the file is read, so the path stays in force even when reading fails, and a
        // later store goes to the same place.
        memoryFile_ = path;
    }
    QFile file(path);
    // A missing file is the normal first start, not a failure.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(LOG_CAT_USB) << "Simulated instrument: cannot read its memory from" << KyLogPath::of(path)
                               << ':' << file.errorString();
        return false;
    }
    if (!restoreMemory(file.readAll())) {
        qCWarning(LOG_CAT_USB) << "Simulated instrument: the memory in" << KyLogPath::of(path)
                               << "is not one of this model's, or is damaged; starting empty";
        return false;
    }
    return true;
}

QString KySimInstrument::memoryFile() const
{
    QMutexLocker locker(const_cast<QMutex *>(&stateLock_));
    return memoryFile_;
}

bool KySimInstrument::storeMemory()
{
    // Held through the whole store, so two stores cannot overlap and an older image cannot replace
    // a newer one. It is taken before stateLock_, which is held only briefly inside it.
    QMutexLocker storing(&storeLock_);
    QString path;
    {
        QMutexLocker locker(&stateLock_);
        path = memoryFile_;
        // Cleared before the image is taken: a change flagged during the write stays flagged for
        // the next store, whereas clearing afterwards would wipe that out.
        memoryChanged_ = false;
    }
    if (path.isEmpty())
        return false;
    const QByteArray image = memoryImage();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous memory in place. A short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size() || !Util::commitWhole(file)) {
        qCWarning(LOG_CAT_USB) << "Simulated instrument: cannot keep its memory in" << KyLogPath::of(path)
                               << ':' << file.errorString();
        QMutexLocker locker(&stateLock_);
        // Flagged again so that a later storeMemoryIfChanged() retries.
        memoryChanged_ = true;
        return false;
    }
    return true;
}

bool KySimInstrument::storeMemoryIfChanged()
{
    {
        QMutexLocker locker(&stateLock_);
        // Nothing to do counts as success. The block ends before storeMemory(), which locks
        // stateLock_ itself.
        if (!memoryChanged_ || memoryFile_.isEmpty())
            return true;
    }
    return storeMemory();
}
