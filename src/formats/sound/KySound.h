/*
 * Declares the in-memory sound and its conversions to and from bytes. fromBinary yields a complete
 * sound, fromHeaderBinary one that has its information but no samples, and toBinary turns a
 * complete sound back into the stored layout. The children held by the container supply the bytes,
 * while the plain members stay in memory. One of these, m_hasSamplesDownloaded, still steers the
 * writers: they refuse to produce anything while it is false.
 */
#pragma once

#include "KyArray.h"
#include "KyBinaryData.h"
#include "KyContainer.h"
#include "KyLayer.h"
#include "KyNote.h"
#include "KySoundInfo.h"

#include <QDebug>
#include <QSharedPointer>
#include <QStringList>

#include <atomic>

class QIODevice;

// New metadata blocks have no size limit. The data tree has no default for this
// element type, so the sound, its only user, gives it here.
template<>
struct KyArrayNewElement<KyBinaryData>
{
    static KyBinaryData *create() { return new KyBinaryData(-1); }
};

// A ze-vorod: sound information, velocity layers of samples, the two key
// mappings and metadata, plus the plain members that tie it to the library, an
// instrument slot and the official catalogue (never part of its stored form).
class KySound : public KyContainer
{
public:
    // The first 1920 bytes of a stored sound are 32 bytes of file header followed by the sound
    // information. The layer table starts right after them.
    static constexpr int HeaderBlockSize = 1920;
    static constexpr int FileHeaderSize = 32;
    static constexpr int MappingLBlockSize = KyNote::MappingLCount * 32;
    static constexpr int MappingSBlockSize = KyNote::MappingSCount * 32;
    // fromBinary converts data of soft version 3 and below as it reads, then marks the parsed
    // sound with this value, so that the conversions don't run again once it has been written and
    // reread.
    static constexpr int CurrentSoftVersion = 4;
    // Field widths of the format: one byte per layer count and per layer's sample
    // count, 16 bits for the IP and SP table sizes.
    static constexpr int MaxLayers = 255;
    static constexpr int MaxSamplesPerLayer = 255;
    // An SP record takes 84 bytes and the size of its table must fit 16 bits: 780 * 84 = 65520
    // does, 781 * 84 = 65604 does not.
    static constexpr int MaxSamples = 780;

    KySound();
    KySound(const KySound &other) = default;
    ~KySound() override = default;

    static int currentGlobalID();

    QSharedPointer<KyObject> clone() const override;
    int size() const override;
    bool isEmpty() const;
    QSharedPointer<KyObject> getChild(const QString &key) override;
    QSharedPointer<const KyObject> getChild(const QString &key) const override;

    void cleanMappingForSpecificKey(int key);

    // Binary format.
    static QSharedPointer<KySound> fromBinary(const QByteArray &data);
    static QSharedPointer<KySound> fromBinary(QIODevice *device);
    // Needs exactly HeaderBlockSize bytes, where fromBinary also accepts more.
    static QSharedPointer<KySound> fromHeaderBinary(const QByteArray &data);
    QByteArray toBinary(bool formatFlag) const;
    // Hands out the tables separately, with the sample bytes joined into one array. When it
    // returns false the outputs must not be used.
    bool headerIpSpSamplesBinary(bool formatFlag, QByteArray &header, QByteArray &layerTable,
                                 QByteArray &ipTable, QByteArray &spTable, QByteArray &sampleData) const;
    // A null result means failure, while an empty but non-null one means that the sound has no
    // mapping.
    QByteArray mappingLBinary() const;
    QByteArray mappingSBinary() const;
    QByteArray metadataBinary() const;

    KY_CHILD_ACCESSOR(KySoundInfo, Info)
    KY_CHILD_ACCESSOR(KyArray<KyLayer>, LayerArray)
    KY_CHILD_ACCESSOR(KyArray<KyNote>, MappingL)
    KY_CHILD_ACCESSOR(KyArray<KyNote>, MappingS)
    KY_CHILD_ACCESSOR(KyArray<KyBinaryData>, Metadata)

    // Forwarded to the sound information.
    KY_FORWARDED_INSTRUMENT_FIELDS(KY_DECLARE_FORWARDED_FIELD)
    KY_DECLARE_FORWARDED_FIELD(QString, Name, QString())

    // Plain members.
    int databaseId() const { return m_databaseId; }
    void setDatabaseId(int id) { m_databaseId = id; }
    QStringList lists() const { return m_lists; }
    void setLists(const QStringList &lists) { m_lists = lists; }
    int indexInDevice() const { return m_indexInDevice; }
    void setIndexInDevice(int index) { m_indexInDevice = index; }
    QString deviceSerialNumber() const { return m_deviceSerialNumber; }
    void setDeviceSerialNumber(const QString &serial) { m_deviceSerialNumber = serial; }
    bool getHasSamplesDownloaded() const { return m_hasSamplesDownloaded; }
    void setHasSamplesDownloaded(bool value) { m_hasSamplesDownloaded = value; }
    // Set by fromHeaderBinary from the size field of the header, so the full size is known while
    // the samples are still absent.
    int getSizeWithSamples() const { return m_sizeWithSamples; }
    void setSizeWithSamples(int size) { m_sizeWithSamples = size; }
    int getDefaultSlotL() const { return m_defaultSlotL; }
    void setDefaultSlotL(int slot) { m_defaultSlotL = slot; }
    int getDefaultSlotS() const { return m_defaultSlotS; }
    void setDefaultSlotS(int slot) { m_defaultSlotS = slot; }
    bool getIsInLFactorySndbk() const { return m_isInLFactorySndbk; }
    void setIsInLFactorySndbk(bool value) { m_isInLFactorySndbk = value; }
    bool getIsInSFactorySndbk() const { return m_isInSFactorySndbk; }
    void setIsInSFactorySndbk(bool value) { m_isInSFactorySndbk = value; }
    bool getIsFromCommunity() const { return m_isFromCommunity; }
    void setIsFromCommunity(bool value) { m_isFromCommunity = value; }
    int getAssociatedGameId() const { return m_associatedGameId; }
    void setAssociatedGameId(int id) { m_associatedGameId = id; }

    // One counter for all sounds; being atomic, it can be changed from several threads without a
    // data race.
    static std::atomic<int> m_currentGlobalID;

private:
    // Empty tag that only selects a constructor overload. fromBinary uses it and has to call
    // setInfo before it hands out the sound.
    struct WithoutInfo
    {};
    explicit KySound(WithoutInfo);

    static bool isInfoKey(const QString &key);
    // Does the checks and the layout for both writers. It returns the sample data as a list with
    // its total size, so that each caller can reserve its own buffer and copy the bytes just once.
    bool buildPieces(bool formatFlag, QByteArray &header, QByteArray &layerTable, QByteArray &ipTable,
                     QByteArray &spTable, QVector<QByteArray> &sampleChunks, qint64 &sampleBytes) const;
    QByteArray mappingBinary(const QSharedPointer<const KyArray<KyNote>> &mapping, int blockSize,
                             const char *what) const;

    int m_databaseId = -1;
    QStringList m_lists;
    int m_indexInDevice = -1;
    QString m_deviceSerialNumber;
    bool m_hasSamplesDownloaded = false;
    int m_sizeWithSamples = 0;
    int m_defaultSlotL = 0;
    int m_defaultSlotS = 0;
    bool m_isInLFactorySndbk = false;
    bool m_isInSFactorySndbk = false;
    bool m_isFromCommunity = false;
    int m_associatedGameId = 0;
};

using KySoundPtr = QSharedPointer<KySound>;
using KySoundConstPtr = QSharedPointer<const KySound>;
// Registering the pointer types lets them be stored in a QVariant.
Q_DECLARE_METATYPE(KySoundPtr)
Q_DECLARE_METATYPE(KySoundConstPtr)

KY_DECLARE_DEBUG_OPERATORS(KySound)
