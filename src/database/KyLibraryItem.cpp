/*
 * Turns music and sound records into flat items, made of serialized bytes plus row columns, and
 * back into records. The bytes sit either in the item itself or, after writtenAhead(), in a staged
 * file that copies of the item share; binary() reads from whichever applies. Renaming makes the
 * whole trip: bytes to record, new name, then a fresh item serialized from that record.
 */
#include "KyLibraryItem.h"

KyLibraryItem KyLibraryItem::ofMusic(const KyMusicConstPtr &music)
{
    KyLibraryItem item;
    if (!music)
        return item;
    item.m_null = false;
    item.m_binary = music->toKyMusicBinary();
    item.m_name = music->getSongName();
    item.m_size = music->size();
    item.m_fromCommunity = music->getIsFromCommunity();
    return item;
}

KyLibraryItem KyLibraryItem::ofSound(const KySoundConstPtr &sound)
{
    KyLibraryItem item;
    if (!sound)
        return item;
    item.m_null = false;
    item.m_sound = true;
    // An empty result here is not checked: the item stays non-null but isWritable() answers false.
    item.m_binary = sound->toBinary(false);
    item.m_name = sound->getName();
    item.m_size = sound->size();
    item.m_fromCommunity = sound->getIsFromCommunity();
    item.m_instrType = int(sound->getInstrType());
    item.m_category = sound->getCategory();
    item.m_userId = sound->getUserID();
    item.m_instrumentId = sound->getID();
    item.m_defaultSlotL = sound->getDefaultSlotL();
    item.m_defaultSlotS = sound->getDefaultSlotS();
    item.m_inLFactory = sound->getIsInLFactorySndbk();
    item.m_inSFactory = sound->getIsInSFactorySndbk();
    item.m_instrVersion = sound->getInstrVersion();
    return item;
}

QVector<KyLibraryItem> KyLibraryItem::ofMusics(const QVector<KyMusicConstPtr> &musics)
{
    QVector<KyLibraryItem> items;
    items.reserve(musics.size());
    for (const KyMusicConstPtr &music : musics)
        items.append(ofMusic(music));
    return items;
}

QVector<KyLibraryItem> KyLibraryItem::ofSounds(const QVector<KySoundConstPtr> &sounds)
{
    QVector<KyLibraryItem> items;
    items.reserve(sounds.size());
    for (const KySoundConstPtr &sound : sounds)
        items.append(ofSound(sound));
    return items;
}

QByteArray KyLibraryItem::binary() const
{
    QByteArray bytes;
    // A staged file that cannot be read gives the same empty array as an item without bytes, which
    // toMusic() and toSound() turn into a null record.
    if (m_staged && !m_staged->read(&bytes))
        return QByteArray();
    return m_staged ? bytes : m_binary;
}

KyLibraryItem KyLibraryItem::writtenAhead() const
{
    KyLibraryItem item = *this;
    // An item already staged comes back as it is, so a second call writes no second file. One with
    // no bytes returns before the failure flag is touched, which keeps writeAheadFailed() for real
    // write failures.
    if (m_null || m_staged || m_binary.isEmpty())
        return item;
    item.m_staged =
        KyStagedFile::write(m_sound ? KyStoredFiles::Kind_Sound : KyStoredFiles::Kind_Music, m_binary);
    item.m_writeAheadFailed = !item.m_staged;
    item.m_binary = QByteArray();
    return item;
}

KyMusicPtr KyLibraryItem::toMusic() const
{
    if (m_sound)
        return {};
    const QByteArray bytes = binary();
    if (bytes.isEmpty())
        return {};
    // Sounds delivered along with the music end with this local vector; the caller gets the music
    // alone.
    QVector<KySoundPtr> bundled;
    const KyMusicPtr music = KyMusic::fromBinary(bytes, bundled);
    if (music)
        music->setIsFromCommunity(m_fromCommunity);
    return music;
}

KySoundPtr KyLibraryItem::toSound() const
{
    if (!m_sound)
        return {};
    const QByteArray bytes = binary();
    if (bytes.isEmpty())
        return {};
    const KySoundPtr sound = KySound::fromBinary(bytes);
    if (!sound)
        return {};
    // Only these columns are copied back onto the record. A new column that the bytes do not carry
    // must be set here too, or renamed(), which passes through toSound(), would lose it.
    sound->setIsFromCommunity(m_fromCommunity);
    sound->setDefaultSlotL(m_defaultSlotL);
    sound->setDefaultSlotS(m_defaultSlotS);
    sound->setIsInLFactorySndbk(m_inLFactory);
    sound->setIsInSFactorySndbk(m_inSFactory);
    return sound;
}

KyLibraryItem KyLibraryItem::renamed(const QString &name) const
{
    if (m_sound) {
        const KySoundPtr sound = toSound();
        if (!sound)
            return KyLibraryItem();
        sound->setName(name);
        // The new item is built from the record alone, so it holds its bytes in memory even when
        // this one was written ahead.
        return ofSound(sound);
    }
    const KyMusicPtr music = toMusic();
    if (!music)
        return KyLibraryItem();
    music->setSongName(name);
    return ofMusic(music);
}
