#pragma once

#include "KyZidurHandler.h"

// Handler of USB product 6, which covers both the S and the L models.
class KyZidurSHandler : public KyZidurHandler
{
    Q_OBJECT
public:
    static constexpr int ProductId = 6;
    static constexpr KyDevice::Type DeviceType = KyDevice::Type_KyZidurS;

    KyZidurSHandler(int deviceId, uchar protocol, ushort maxInPacketSize, ushort maxOutPacketSize,
                    QObject *parent = nullptr);

    int init() override;
    bool canReturnState(const Version &firmware) const override;
    bool canReturnApiVersion() const override;
    QString readVersionSuffix(const Version &number) override;
    int convertSoundIdSoftwareToDevice(int id) const override { return id; }
    int convertSoundIdDeviceToSoftware(int id) const override { return id; }

    using KyZidurHandler::writeSound;
    bool writeSound(KySoundConstPtr sound, int slot) override;
    QList<MemoryMappingChunk> parseSoundsMemoryMapping(const QByteArray &map) override;
    bool dumpDiagnostic(const QString &folder) override;
    // The S map describes at most 1024 records of blocks of 256 KiB.
    quint64 memoryBytes() const override { return 2048ull * 262144ull; }

    bool resetFactoryGeneralSettings();
};
