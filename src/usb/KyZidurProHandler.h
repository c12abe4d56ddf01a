/*
 * Declares what the Pro model changes on top of the shared handler: the firmware checks, version
 * reading and encoding, sound id conversion in both directions, sound writing and the parsing of
 * the memory map. The bodies that are not inline live in the source file.
 */
#pragma once

#include "KyZidurHandler.h"

// Handler of the Pro model (USB product 5).
class KyZidurProHandler : public KyZidurHandler
{
    Q_OBJECT
public:
    static constexpr int ProductId = 5;
    static constexpr KyDevice::Type DeviceType = KyDevice::Type_KyZidurPro;

    KyZidurProHandler(int deviceId, uchar protocol, ushort maxInPacketSize, ushort maxOutPacketSize,
                      QObject *parent = nullptr);

    bool canReturnState(const Version &firmware) const override;
    bool canReturnApiVersion() const override;
    Version readVersionNumber() override;
    QString readVersionSuffix(const Version &number) override;
    QByteArray versionToBinary(const Version &version) override;
    int convertSoundIdSoftwareToDevice(int id) const override;
    int convertSoundIdDeviceToSoftware(int id) const override;
    using KyZidurHandler::writeSound;
    // The using-declaration above keeps the inherited overloads callable, since this override
    // would otherwise hide them.
    bool writeSound(KySoundConstPtr sound, int slot) override;
    QList<MemoryMappingChunk> parseSoundsMemoryMapping(const QByteArray &map) override;
    // 2048 blocks of 128 KiB
    quint64 memoryBytes() const override { return 2048ull * 131072ull; }
};
