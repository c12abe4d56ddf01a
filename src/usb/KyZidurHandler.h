#pragma once

#include "USBDeviceHandler.h"

// The handler of one di-radud: model constants, version registers, soundbank version,
// sound-slot numbering and the content operations shared by every model.
class KyZidurHandler : public USBDeviceHandler
{
    Q_OBJECT
public:
    KyZidurHandler(int type, int deviceId, uchar protocol, ushort maxInPacketSize, ushort maxOutPacketSize,
                   int numButtonKeyboard, int numMusics, int numSounds, int numVisibleSounds,
                   int soundsMemoryMappingSize, QObject *parent = nullptr);

    int init() override;
    Version readVersionNumber() override;
    QByteArray versionToBinary(const Version &version) override;
    virtual Version parseSoundbankVersion(const QByteArray &bytes);
    virtual int convertSoundIdSoftwareToDevice(int id) const = 0;
    virtual int convertSoundIdDeviceToSoftware(int id) const = 0;

    int numButtonKeyboard() const { return numButtonKeyboard_; }
    int numMusics() const { return numMusics_; }
    int numSounds() const { return numSounds_; }
    int numVisibleSounds() const { return numVisibleSounds_; }
    Version getSoundbankVersion() const { return soundbankVersion_; }
    QString getProcessorSerialNumber() const { return processorSerialNumber_; }

    bool readSoundbankVersion();
    bool readProcessorSerialNumber();

protected:
    // Reads the four firmware register bytes as eight hex digits (bytes reversed);
    // `proLayout` selects the Pro's 16-bit minor for majors 0 and 1.
    Version readVersionNumberWithLayout(bool proLayout);
    int soundsMemoryMappingSize() const { return soundsMemoryMappingSize_; }

private:
    int numButtonKeyboard_;
    int numMusics_;
    int numSounds_;
    int numVisibleSounds_;
    int soundsMemoryMappingSize_;
    Version soundbankVersion_;
    QString processorSerialNumber_;
};
