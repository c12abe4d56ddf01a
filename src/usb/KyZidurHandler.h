#pragma once

#include "KyGameInfos.h"
#include "KyModelDisplayData.h"
#include "KyMusic.h"
#include "KyMusicMetadata.h"
#include "KyMusicStructs.h"
#include "KySound.h"
#include "MemoryMappingChunk.h"
#include "USBDeviceHandler.h"

#include <QList>

// The handler of one di-radud: model constants, version registers, soundbank version,
// sound-slot numbering and the content operations shared by every model (music and
// sound slots, memory map, soundbank and mapping flashing, dumps).
class KyZidurHandler : public USBDeviceHandler
{
    Q_OBJECT
public:
    static constexpr int SoundHeaderSize = 32;
    static constexpr int SoundInfoSize = 64;
    static constexpr int SoundInstrumentEnd = 1888;
    static constexpr int SoundHeaderImageSize = 1920;
    static constexpr int MappingSizeOld = 3712;
    static constexpr int MappingSizeNew = 5376;
    static constexpr int MaxMusicVersion = 4;
    static constexpr int PresetRecordSize = 1888;
    static constexpr int MappingRecordSize = 5376;

    KyZidurHandler(KyDevice::Type type, int deviceId, uchar protocol, ushort maxInPacketSize,
                   ushort maxOutPacketSize, int numButtonKeyboard, int numMusics, int numSounds,
                   int numVisibleSounds, int soundsMemoryMappingSize, QObject *parent = nullptr);

    int init() override;
    bool dumpDiagnostic(const QString &folder) override;
    KyDevicePtr toData() const override;
    Version readVersionNumber() override;
    QByteArray versionToBinary(const Version &version) override;
    virtual bool writeSound(KySoundConstPtr sound, int slot) = 0;
    virtual QList<MemoryMappingChunk> parseSoundsMemoryMapping(const QByteArray &map) = 0;
    virtual Version parseSoundbankVersion(const QByteArray &bytes);
    virtual int convertSoundIdSoftwareToDevice(int id) const = 0;
    virtual int convertSoundIdDeviceToSoftware(int id) const = 0;
    // The model's sound memory in bytes: no size the instrument announces may exceed it.
    virtual quint64 memoryBytes() const = 0;

    int numButtonKeyboard() const { return numButtonKeyboard_; }
    int numMusics() const { return numMusics_; }
    int numSounds() const { return numSounds_; }
    int numVisibleSounds() const { return numVisibleSounds_; }
    Version getSoundbankVersion() const { return soundbankVersion_; }
    QString getProcessorSerialNumber() const { return processorSerialNumber_; }

    bool readSoundbankVersion();
    bool readProcessorSerialNumber();

    // Music slots
    static QByteArray formatMusicHeader(int slot, int selector1 = 0xFF, int selector2 = 0xFF);
    QList<KyModelDisplayData> readMusicsDisplayData();
    KyModelDisplayData readMusicDisplayData(int slot);
    QString readMusicName(int slot, bool &error);
    int readMusicVersion(int slot, bool &error);
    int readMusicSize(int slot, bool &error);
    int readMusicNbSamples(int slot, bool &error);
    QString readMusicOriginalUser(int slot, bool &error);
    QString readMusicModifUser(int slot, bool &error);
    int readMusicOriginalUserId(int slot, bool &error);
    int readMusicModifUserId(int slot, bool &error);
    music_song readMusicHeader(int slot, bool &error);
    QSharedPointer<KyMusicMetadata> readMusicMetadata(int slot);
    KyMusicPtr readMusic(int slot, bool &error);
    QByteArray readMusicInfo(int slot, UsbMessages::MESSAGE_MUSIC id, quint16 size);
    bool writeMusicInfo(int slot, UsbMessages::MESSAGE_MUSIC id, const QByteArray &data);
    bool writeMusic(const QByteArray &binary, int slot);
    bool writeMusicName(int slot, const QString &name);
    bool writeMusicOriginalUser(int slot, const QString &user);
    bool writeMusicModifUser(int slot, const QString &user);
    bool writeMusicOriginalUserId(int slot, int userId);
    bool writeMusicModifUserId(int slot, int userId);
    bool moveMusic(int from, int to);
    bool clearMusic(int slot);
    QList<KyGameInfos> readGamesInfos();

    // Sound slots: reading
    QByteArray formatSoundHeader(int slot, int secondField = -1) const;
    QByteArray readSoundShortData(int slot, quint8 id, int size, bool *error);
    // With `noneAnswered` given, a slot that answers the first piece with nothing keeps none of
    // that data: nothing is read and it is told there, not logged as a failed exchange.
    QByteArray readSoundData(int slot, quint8 id, int end, bool *error, int start = 0, int progressBase = -1,
                             int progressTotal = -1, bool *noneAnswered = nullptr);
    QByteArray readSoundMapping(int slot, int softVersion, bool *error);
    bool readSoundExists(int slot, bool *error);
    QString readSoundName(int slot, bool *error);
    QString readSoundNameForDevice(int slot, bool *error);
    int readSoundSize(int slot, bool *error);
    QString readSoundCategory(int slot, bool *error);
    int readSoundCategoryInt(int slot, bool *error);
    int readSoundKeyMap(int slot, bool *error);
    int readSoundType(int slot, bool *error);
    int readSoundFormatID(int slot, bool *error);
    int readSoundUserID(int slot, bool *error);
    int readSoundID(int slot, bool *error);
    int readSoundInstrVersion(int slot, bool *error);
    QByteArray readSoundM3SpecificInfo(int slot, int offset, int size, bool *error);
    QByteArray readSoundHeaderData(int slot, bool *error);
    QByteArray readSoundM3Infos(int slot, bool *error);
    QByteArray readSoundPresets(int slot, bool *error);
    QByteArray readSoundOriginalPresets(int slot, bool *error);
    QByteArray readSoundIp(int slot, int size, bool *error);
    QByteArray readSoundSp(int slot, int size, bool *error);
    QByteArray readSoundSamples(int slot, int size, int progressBase, int progressTotal, bool *error);
    QByteArray readSoundMetadata(int slot, int size, bool *error);
    KyModelDisplayData readSoundDisplayData(int slot);
    QList<KyModelDisplayData> readSoundsDisplayData();
    KySoundPtr readSoundHeader(int slot);
    KySoundPtr readSound(int slot);

    // Sound slots: writing
    bool writeSound(const QByteArray &image, const QByteArray &mapping, const QByteArray &metadata, int slot);
    bool clearSound(int slot, bool showProgress);
    bool moveSound(int from, int to);
    bool writeSoundPresets(int slot, const QByteArray &presets);

    // Memory map
    QByteArray readSoundsMemoryMappingData();
    QList<MemoryMappingChunk> readSoundsMemoryMapping();

    // Soundbank and mappings
    bool updateSoundbank(const QByteArray &soundbank, bool eraseAll);
    bool updateInstrumentMapping(const QByteArray &left, const QByteArray &right);
    bool eraseNand();
    bool updateM3Infos(const QByteArray &table);
    bool updateIDVectorTab(const QByteArray &table);
    bool updateAllPresets(const QByteArray &records);
    bool updateAllMappings(const QByteArray &records);

    // Dumps
    bool dumpSoundbank(const QString &path);
    bool dumpMappings(const QString &path);
    bool dumpPresets(const QString &path);
    bool dumpM3Infos(const QString &path);
    bool dumpIDVectorTab(const QString &path);
    bool dumpHeader(const QString &path);

protected:
    // Reads the four firmware register bytes as eight hex digits (bytes reversed);
    // `proLayout` selects the Pro's 16-bit minor for majors 0 and 1.
    Version readVersionNumberWithLayout(bool proLayout);
    // Whether the firmware is known, not waiting for a flash, and `minimum` or later: the
    // condition for asking it the API version.
    bool firmwareReturnsApiVersion(const Version &minimum) const;
    int soundsMemoryMappingSize() const { return soundsMemoryMappingSize_; }
    // The pieces of a sound as the model's writer lays them out; false when they
    // cannot be built or hold something the instrument cannot take.
    bool buildSoundImage(const KySoundConstPtr &sound, bool sFormat, QByteArray &image, QByteArray &mapping,
                         QByteArray &metadata);

private:
    bool musicProtocolOk() const;
    bool soundProtocolOk() const;
    QByteArray readMusicRange(int slot, int start, int end, bool &error);
    int readMusicUserId(int slot, UsbMessages::MESSAGE_MUSIC id, bool &error);
    KyModelDisplayData soundErrorRow() const;
    KyModelDisplayData musicErrorRow(const QString &text) const;
    // The rows of the first `count` slots, one `readRow` each, with the count shown as progress.
    QList<KyModelDisplayData> readDisplayRows(int count, KyModelDisplayData (KyZidurHandler::*readRow)(int));
    bool flashTable(const QByteArray &table, uchar id, const char *sizeLine, const char *flashLine,
                    const char *failLine, const char *successLine);
    bool flashRecords(const QByteArray &records, int recordSize, bool mappings);
    bool dumpSlotRecords(const QString &path, bool mappings);

    int numButtonKeyboard_;
    int numMusics_;
    int numSounds_;
    int numVisibleSounds_;
    int soundsMemoryMappingSize_;
    Version soundbankVersion_;
    QString processorSerialNumber_;
};
