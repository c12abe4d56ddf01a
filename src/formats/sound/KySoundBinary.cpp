// Binary form of a ze-vorod: files, database blobs, chunks and instrument slots.
#include "KySound.h"
#include "KySoundUpgrade.h"

#include "KyFieldCorrections.h"
#include "KyFieldTable.h"
#include "KyLogging.h"
#include "KyNumeric.h"

#include <QIODevice>
#include <QMap>
#include <QPair>

#include <algorithm>
#include <cstring>

namespace {
// Positions in the file header, counted from the start of the data. The Info constants further
// down count from the start of the sound information instead, so byte 43 there is byte 32 + 43 =
// 75 of the data. The Sp constants count from the start of one SP record.
constexpr int HeaderFullSize = 4;
constexpr int HeaderHardVersion = 8;
constexpr int HeaderSoftVersion = 10;
constexpr int HeaderMappingOffset = 12;
constexpr int HeaderMetadataOffset = 20;
constexpr int InfoProgramChange = 12;
constexpr int InfoFormatFlag = 42;
constexpr int InfoLayerCount = 43;
constexpr int InfoIpBytes = 44;
constexpr int InfoSpBytes = 46;
constexpr int SpLoopType = 4;
constexpr int SpWaveStart = 32;
constexpr int SpWordCount = 80;
constexpr quint8 EmptySlotProgramChange = 255;
constexpr quint8 LayerTableTag = 64;

// Unsigned bytes matter here: a count of 200 read through a signed char would come out as -56. The
// pointer is valid only as long as the array lives and isn't modified.
const quint8 *bytesOf(const QByteArray &data)
{
    return reinterpret_cast<const quint8 *>(data.constData());
}

bool fail(const char *reason)
{
    qCCritical(LOG_CAT_KY_OBJECT) << "Failed to generate ze-vorod:\n" << reason;
    return false;
}

// The samples of a layer as they are stored: by ascending StartNote, samples
// with equal StartNote in the reverse of their order in the layer.
QVector<QSharedPointer<const KySample>> storedOrder(const KyArray<KySample> &samples, bool &ok)
{
    // Sorting pairs of note and index makes the order total, since no two indices are equal, so
    // std::sort gives one definite result although it isn't stable. Start notes 60, 36, 60 give
    // the keys (60,0), (36,1), (60,2) and the stored order 1, 2, 0.
    QVector<QPair<int, int>> keys; // (StartNote, index)
    keys.reserve(samples.count());
    ok = true;
    for (int j = 0; j < samples.count(); ++j) {
        const auto sample = samples.at(j);
        if (!sample) {
            qCCritical(LOG_CAT_KY_OBJECT) << "Sample" << j << "null";
            ok = false;
            // The flag is needed because an empty vector alone is also the correct answer for a
            // layer without samples.
            return {};
        }
        keys.append({sample->getStartNote(), j});
    }
    std::sort(keys.begin(), keys.end(), [](const QPair<int, int> &x, const QPair<int, int> &y) {
        return x.first != y.first ? x.first < y.first : x.second > y.second;
    });
    QVector<QSharedPointer<const KySample>> ordered;
    ordered.reserve(keys.size());
    for (const auto &key : qAsConst(keys))
        ordered.append(samples.at(key.second));
    return ordered;
}
} // namespace

QByteArray KySound::mappingBinary(const QSharedPointer<const KyArray<KyNote>> &mapping, int blockSize,
                                  const char *what) const
{
    // Null and empty mean different things to toBinary. A missing mapping gives a null array,
    // which aborts the write, while a mapping with no notes gives an empty, non-null array, which
    // simply adds no bytes.
    if (!mapping)
        return QByteArray();
    if (mapping->count() == 0)
        return QByteArray("");
    const QByteArray notes = mapping->toKyMusicBinary();
    if (notes.isNull())
        return QByteArray();
    // Swapping the halves below is only right for a complete block, so any other length is a
    // failure.
    if (notes.size() != blockSize) {
        qCCritical(LOG_CAT_KY_OBJECT) << what << notes.size() << "!=" << blockSize;
        return QByteArray();
    }
    // The instrument keeps the second half of the keyboard first.
    const int half = blockSize / 2;
    // fromBinary undoes this swap note by note, so the two must change together.
    return notes.mid(half) + notes.left(half);
}

QByteArray KySound::mappingLBinary() const
{
    return mappingBinary(getMappingL(), MappingLBlockSize, "Mapping L size is incorrect:");
}

QByteArray KySound::mappingSBinary() const
{
    return mappingBinary(getMappingS(), MappingSBlockSize, "Mapping S size is incorrect:");
}

QByteArray KySound::metadataBinary() const
{
    const auto metadata = getMetadata();
    if (!metadata)
        return QByteArray();
    return metadata->toKyMusicBinary();
}

bool KySound::headerIpSpSamplesBinary(bool formatFlag, QByteArray &header, QByteArray &layerTable,
                                      QByteArray &ipTable, QByteArray &spTable, QByteArray &sampleData) const
{
    QVector<QByteArray> chunks;
    qint64 total = 0;
    sampleData.clear();
    if (!buildPieces(formatFlag, header, layerTable, ipTable, spTable, chunks, total))
        return false;
    // The total fits an int because buildPieces has already rejected a sound whose full size
    // exceeds INT_MAX.
    sampleData.reserve(int(total));
    for (const QByteArray &chunk : qAsConst(chunks))
        sampleData.append(chunk);
    return true;
}

// Works in two passes: the first checks, orders and measures the samples without writing anything,
// the second fills the tables. The header comes last because its offsets and the information
// depend on the totals. It is therefore still empty after any failure.
bool KySound::buildPieces(bool formatFlag, QByteArray &header, QByteArray &layerTable, QByteArray &ipTable,
                          QByteArray &spTable, QVector<QByteArray> &sampleChunks,
                          qint64 &sampleBytesOut) const
{
    // Clearing first keeps content from an earlier call out of the result, whichever check fails
    // below.
    header.clear();
    layerTable.clear();
    ipTable.clear();
    spTable.clear();
    sampleChunks.clear();
    sampleBytesOut = 0;

    // A sound known only by its header has no samples to write: its size field
    // would announce bytes that never follow.
    if (!m_hasSamplesDownloaded) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KySound::headerIpSpSamplesBinary():\n"
                                      << "the samples of this sound are not loaded, it can't be written";
        return false;
    }
    const auto layers = getLayerArray();
    if (!layers)
        return false;
    const int f = formatFlag ? 1 : 0;
    const int layerCount = layers->count();
    if (layerCount > MaxLayers) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KySound::headerIpSpSamplesBinary():\n"
                                      << "too many layers:" << layerCount << ">" << MaxLayers;
        return false;
    }
    // Two bytes for each layer, plus a two-byte prefix when the format flag is set: 3 layers take
    // 8 bytes with the flag and 6 without.
    const int tableSize = 2 * layerCount + 2 * f;

    // First pass: order, count and size everything so each table is allocated once.
    QVector<QVector<QSharedPointer<const KySample>>> ordered(layerCount);
    int sampleCount = 0;
    qint64 sampleBytes = 0;
    for (int i = 0; i < layerCount; ++i) {
        const auto layer = layers->at(i);
        if (!layer) {
            qCCritical(LOG_CAT_KY_OBJECT) << "Layer" << i << "null";
            return false;
        }
        const auto samples = layer->getSampleArray();
        if (!samples) {
            qCCritical(LOG_CAT_KY_OBJECT) << "Sample array null";
            return false;
        }
        if (samples->count() > MaxSamplesPerLayer) {
            qCCritical(LOG_CAT_KY_OBJECT)
                << "KySound::headerIpSpSamplesBinary():\n"
                << "layer" << i << "has too many samples:" << samples->count() << ">" << MaxSamplesPerLayer;
            return false;
        }
        bool ok = false;
        // The ordered samples are kept for the second pass, so that the sizes measured here and
        // the records written there follow the same sequence.
        ordered[i] = storedOrder(*samples, ok);
        if (!ok)
            return false;
        sampleCount += samples->count();
        for (const auto &sample : qAsConst(ordered[i]))
            sampleBytes += sample->getData().size();
    }
    // The IP size field also covers the layer table, hence the sum of both against 16 bits.
    if (sampleCount > MaxSamples || tableSize + 6 * sampleCount > 0xFFFF) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KySound::headerIpSpSamplesBinary():\n"
                                      << "too many samples:" << sampleCount << ">" << MaxSamples;
        return false;
    }

    const auto mappingL = getMappingL();
    const auto mappingS = getMappingS();
    const auto metadata = getMetadata();
    // A missing child is an error, whereas an empty mapping or empty metadata is allowed and leads
    // to an offset of 0.
    if (!mappingL || !mappingS || !metadata)
        return false;
    const bool hasL = mappingL->count() > 0;
    const bool hasS = mappingS->count() > 0;
    // The format has one offset for both mappings: one without the other would be
    // written but never read back.
    if (hasL != hasS) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KySound::headerIpSpSamplesBinary():\n"
                                      << "mapping L holds" << mappingL->count() << "notes and mapping S"
                                      << mappingS->count() << ", a sound needs both mappings or none";
        return false;
    }
    // Only complete mappings can be stored: the format has no note count, and the reader takes a
    // fixed number of notes from each block.
    if ((hasL && mappingL->count() != KyNote::MappingLCount) ||
        (hasS && mappingS->count() != KyNote::MappingSCount)) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KySound::headerIpSpSamplesBinary():\n"
                                      << "incomplete mapping:" << mappingL->count() << mappingS->count();
        return false;
    }

    // The 90 bytes for each sample are its 6-byte IP record plus its 84-byte SP record. With the
    // format flag, 3 layers, 10 samples and 5000 bytes of sample data this gives 1920 + 8 + 900 +
    // 5000 = 7828, which is also where the mappings start. The sum is done in 64 bits so that the
    // limit check below sees the real value.
    const qint64 dataEnd = HeaderBlockSize + tableSize + 90 * qint64(sampleCount) + sampleBytes;
    // Testing hasL alone is enough here, because the check above has made sure that both mappings
    // are present or neither is. Metadata are left out of this size and follow after it.
    const qint64 fullSize = dataEnd + (hasL ? MappingLBlockSize + MappingSBlockSize : 0);
    const qint64 metadataSize = metadata->size();
    if (metadataSize < 0 || fullSize + metadataSize > INT_MAX) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KySound::headerIpSpSamplesBinary():\n"
                                      << "the sound is too large for the format:" << fullSize;
        return false;
    }

    // With the flag, sample counts 5, 7 and 2 give the bytes 64 3 5 0 7 0 2 0. Without it they
    // give 5 3 7 0 2 0, where the layer count sits in the spare byte of the first entry.
    layerTable = QByteArray(tableSize, '\0');
    if (f) {
        layerTable[0] = char(LayerTableTag);
        layerTable[1] = char(layerCount);
    }
    ipTable.reserve(6 * sampleCount);
    spTable.reserve(84 * sampleCount);
    sampleChunks.reserve(sampleCount);
    // Byte position of the next sample in the sample area. It grows by the data size of each
    // sample in stored order, so it matches the place where the chunks end up when the caller
    // joins them.
    quint32 offset = 0;
    for (int i = 0; i < layerCount; ++i) {
        const auto layer = layers->at(i);
        const int n = ordered[i].size();
        layerTable[2 * i + 2 * f] = char(n);
        // Done inside the loop because without layers and without the flag the table is empty and
        // has no byte 1 to write.
        if (!f)
            layerTable[1] = char(layerCount);
        // Both velocity limits must exist as children before they are read, so a layer without one
        // stops the write.
        if (!layer->getChildAs<KyNumeric>(KyLayer::KeyMinVelocity) ||
            !layer->getChildAs<KyNumeric>(KyLayer::KeyMaxVelocity)) {
            sampleChunks.clear();
            return false;
        }
        // The lower limit is passed on one less than the layer holds it and the upper one
        // unchanged, so a layer from 1 to 64 becomes 0 and 64.
        const auto minVelocity = static_cast<unsigned char>(layer->getMinVelocity() - 1);
        const auto maxVelocity = static_cast<unsigned char>(layer->getMaxVelocity());
        for (const auto &sample : qAsConst(ordered[i])) {
            const QByteArray ip = sample->ipBinary(minVelocity, maxVelocity);
            const QByteArray data = sample->getData();
            const QByteArray sp = sample->spBinary(offset, formatFlag);
            // A null record means that this sample can't be expressed in the format. The partial
            // tables are dropped so that the caller can't mistake them for a result.
            if (ip.isNull() || sp.isNull()) {
                layerTable.clear();
                ipTable.clear();
                spTable.clear();
                sampleChunks.clear();
                return false;
            }
            ipTable.append(ip);
            spTable.append(sp);
            sampleChunks.append(data); // shared, copied once by the caller
            offset += quint32(data.size());
        }
    }

    const auto info = getInfo();
    // The information carries the layer count, sample count and sample size, which is why it can
    // be built only after the loops. A null result, also used when the information is missing,
    // fails the whole write.
    const QByteArray infoBytes = info ? info->toBinary(static_cast<unsigned char>(layerCount), sampleCount,
                                                       static_cast<unsigned int>(sampleBytes), formatFlag)
                                      : QByteArray();
    if (infoBytes.isNull()) {
        layerTable.clear();
        ipTable.clear();
        spTable.clear();
        sampleChunks.clear();
        return false;
    }
    sampleBytesOut = sampleBytes;
    // An offset of 0 stands for absent. Mapping L starts where the sample data end and mapping S
    // follows it directly, so one offset locates both.
    const quint32 mappingOffset = hasL ? quint32(dataEnd) : 0;
    const quint32 metadataOffset = metadata->count() == 0 ? 0 : quint32(fullSize);

    header = QByteArray(HeaderBlockSize, '\0');
    quint8 *h = reinterpret_cast<quint8 *>(header.data());
    memcpy(h, "INST", 4);
    // This size stops before the metadata, so a file that has some is longer than the field says.
    // The reader accepts that, as it rejects only data shorter than the field.
    KyFields::putLE(h + HeaderFullSize, 4, quint32(fullSize));
    KyFields::putLE(h + HeaderHardVersion, 2, quint32(getHardInstrVersion()));
    KyFields::putLE(h + HeaderSoftVersion, 2, quint32(getSoftInstrVersion()));
    KyFields::putLE(h + HeaderMappingOffset, 4, mappingOffset);
    memcpy(h + 16, "META", 4);
    KyFields::putLE(h + HeaderMetadataOffset, 4, metadataOffset);
    memcpy(h + FileHeaderSize, infoBytes.constData(), sound_instr::Size);
    return true;
}

// Joins the pieces in the order that the offsets of buildPieces assume: header, layer table, IP,
// SP, samples, mapping L, mapping S, metadata. Moving one of them would make the header point at
// the wrong bytes.
QByteArray KySound::toBinary(bool formatFlag) const
{
    QByteArray header, layerTable, ipTable, spTable;
    QVector<QByteArray> chunks;
    qint64 sampleBytes = 0;
    if (!buildPieces(formatFlag, header, layerTable, ipTable, spTable, chunks, sampleBytes))
        return QByteArray();
    const QByteArray mappingL = mappingLBinary();
    const QByteArray mappingS = mappingSBinary();
    const QByteArray metadata = metadataBinary();
    // Tested with isNull rather than isEmpty, because a sound without mappings gives empty arrays
    // and is still valid.
    if (mappingL.isNull() || mappingS.isNull() || metadata.isNull())
        return QByteArray();
    QByteArray out;
    // The sample data are copied once, straight into the result.
    out.reserve(header.size() + layerTable.size() + ipTable.size() + spTable.size() + int(sampleBytes) +
                mappingL.size() + mappingS.size() + metadata.size());
    out.append(header).append(layerTable).append(ipTable).append(spTable);
    for (const QByteArray &chunk : qAsConst(chunks))
        out.append(chunk);
    out.append(mappingL).append(mappingS).append(metadata);
    return out;
}

QSharedPointer<KySound> KySound::fromBinary(QIODevice *device)
{
    // A null device ends in the same error as an unreadable or empty one. Reading begins at the
    // current position of the device, which therefore has to stand at the start of the sound.
    const QByteArray data = device ? device->readAll() : QByteArray();
    if (data.isEmpty()) {
        qCCritical(LOG_CAT_KY_OBJECT) << "failed to generate KySound\n"
                                      << "selected file could not be read";
        return QSharedPointer<KySound>();
    }
    return fromBinary(data);
}

QSharedPointer<KySound> KySound::fromBinary(const QByteArray &data)
{
    const KyFieldCorrections corrections("KySound::fromBinary()");
    // Every count and offset below comes from the input; each is checked against
    // the data before anything is read at it.
    const qint64 available = data.size();
    // From here on the fixed fields of the header block can be read without further length checks;
    // the tables after it need their own.
    if (available < HeaderBlockSize) {
        qCCritical(LOG_CAT_KY_OBJECT)
            << "Failed to generate ze-vorod:\n"
            << "data shorter than the header block:" << available << "<" << HeaderBlockSize;
        return QSharedPointer<KySound>();
    }
    const quint8 *d = bytesOf(data);
    const qint32 fullSize = static_cast<qint32>(KyFields::getLE(d + HeaderFullSize, 4));
    if (data.size() < fullSize) {
        qCCritical(LOG_CAT_KY_OBJECT)
            << "Data size < size in header :\n"
            << "data.size():" << data.size() << "soundHeader.full_size:" << fullSize;
        return QSharedPointer<KySound>();
    }
    const quint32 softVersion = KyFields::getLE(d + HeaderSoftVersion, 2);
    const quint32 mappingOffset = KyFields::getLE(d + HeaderMappingOffset, 4);
    const quint32 metadataOffset = KyFields::getLE(d + HeaderMetadataOffset, 4);
    sound_instr instr;
    // A private copy, so that the version fixes below can alter it without touching the caller's
    // data.
    memcpy(instr.bytes, d + FileHeaderSize, sound_instr::Size);

    // A program change of 255 marks an empty slot. That is no error, so the result is a default
    // sound, while null is kept for failures.
    if (instr.bytes[InfoProgramChange] == EmptySlotProgramChange)
        return QSharedPointer<KySound>::create();
    // The reader sets every child itself; the default sound information would be
    // built only to be replaced.
    auto sound = QSharedPointer<KySound>(new KySound(WithoutInfo()));
    // The writers refuse a sound without this flag, so a sound read here can be written again. If
    // the parsing fails later, the half-built sound is discarded and null is returned.
    sound->setHasSamplesDownloaded(true);

    // Has to run before the information is parsed, because it works on the raw bytes from which
    // the presets are then built.
    if (softVersion <= 3)
        KySoundUpgrade::fixPresets(instr);
    auto info = KySoundInfo::fromBinary(instr);
    if (!info) {
        fail("Info was not properly generated");
        return QSharedPointer<KySound>();
    }
    sound->setInfo(info);
    if (!info->getInstrumentInfo()) {
        fail("Can't get InstrumentInfo from Info");
        return QSharedPointer<KySound>();
    }
    // The local softVersion keeps the value from the file, since the later steps still need it to
    // choose their conversions.
    sound->setSoftInstrVersion(CurrentSoftVersion);

    const quint8 formatByte = instr.bytes[InfoFormatFlag];
    // Only the value 1 brings the two-byte prefix in front of the layer counts.
    const qint64 f = formatByte == 1 ? 1 : 0;
    const qint64 layerCount = instr.bytes[InfoLayerCount];
    const qint64 ipBytes = KyFields::getLE(instr.bytes + InfoIpBytes, 2);
    const qint64 spBytes = KyFields::getLE(instr.bytes + InfoSpBytes, 2);

    // The IP size field counts from the end of the header block and so includes the layer table.
    // With the prefix, 3 layers and a field of 68, the counts start at 1922 and the IP records at
    // 1928, leaving 68 - 6 - 2 = 60 bytes for them, and the SP records start at 1988.
    const qint64 layerTableStart = HeaderBlockSize + 2 * f;
    const qint64 ipStart = HeaderBlockSize + 2 * layerCount + 2 * f;
    const qint64 ipAreaBytes = ipBytes - 2 * layerCount - 2 * f;
    const qint64 spStart = HeaderBlockSize + ipBytes;
    const qint64 sampleAreaStart = spStart + spBytes;
    // A negative remainder means that the size field can't even hold the layer table. A partial
    // record would shift everything read after it, so it is rejected instead of rounded.
    if (ipAreaBytes < 0 || ipAreaBytes % dsp_ip::Size != 0 || spBytes % dsp_sp::Size != 0) {
        qCCritical(LOG_CAT_KY_OBJECT)
            << "Failed to generate ze-vorod:\n"
            << "sample tables are not whole records:"
            << "ip bytes" << ipBytes << "sp bytes" << spBytes << "layers" << layerCount;
        return QSharedPointer<KySound>();
    }
    // Since the layer table, the IP records and the SP records all lie before this position, one
    // comparison covers every read from them below.
    if (sampleAreaStart > available) {
        qCCritical(LOG_CAT_KY_OBJECT)
            << "Failed to generate ze-vorod:\n"
            << "sample tables end at" << sampleAreaStart << "beyond the data" << available;
        return QSharedPointer<KySound>();
    }
    const int ipCount = int(ipAreaBytes / dsp_ip::Size);
    const int spCount = int(spBytes / dsp_sp::Size);

    QVector<int> layerSampleCounts;
    qint64 countedSamples = 0;
    for (qint64 i = 0; i < layerCount; ++i) {
        // Only the first byte of each two-byte entry is a count. The second is ignored, so the
        // layer count that the writer may put there does no harm.
        const int n = d[layerTableStart + 2 * i];
        layerSampleCounts.append(n);
        countedSamples += n;
    }
    // The layers take their records in sequence from the front of the tables, so this check keeps
    // the indices used for grouping in range. Spare records at the end are tolerated and belong to
    // no layer.
    if (countedSamples > ipCount || countedSamples > spCount) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Failed to generate ze-vorod:\n"
                                      << "layers hold" << countedSamples << "samples but the tables hold"
                                      << ipCount << "IP and" << spCount << "SP records";
        return QSharedPointer<KySound>();
    }

    QList<dsp_ip> ips;
    for (int j = 0; j < ipCount; ++j) {
        dsp_ip ip;
        memcpy(ip.bytes, d + ipStart + qint64(dsp_ip::Size) * j, dsp_ip::Size);
        ips.append(ip);
    }
    QVector<dsp_sp> sps(spCount);
    for (int j = 0; j < spCount; ++j) {
        memcpy(sps[j].bytes, d + spStart + qint64(dsp_sp::Size) * j, dsp_sp::Size);
        // The loop type must suit the format byte: one accepted value for 0, two for 1.
        const quint32 loopType = KyFields::getLE(sps[j].bytes + SpLoopType, 2);
        const bool badType = (formatByte == 0 && loopType != KySample::SND3000_Forward) ||
                             (formatByte == 1 && loopType != KySample::SND5000_OneShot &&
                              loopType != KySample::SND5000_Forward);
        if (badType) {
            qCCritical(LOG_CAT_KY_OBJECT) << "Failed to generate ze-vorod:\n"
                                          << "dspSP" << j << "was not properly generated\n"
                                          << (formatByte == 0 ? "dsp format id is 3000 but loop type is"
                                                              : "dsp format id is 5000 but loop type is")
                                          << loopType;
            return QSharedPointer<KySound>();
        }
    }

    // Sample data. Samples never overlap in a written sound, so together they can't
    // need more bytes than the area holds; this also bounds what a hostile table
    // can make the reader allocate.
    const qint64 sampleAreaBytes = available - sampleAreaStart;
    qint64 takenBytes = 0;
    QList<QByteArray> sampleData;
    for (int j = 0; j < spCount; ++j) {
        // The record holds an address in the units of the sound chip; after conversion it is a
        // byte offset from the start of the sample area.
        const quint32 offset = KySample::wavAddressDspToReadable(
            KyFields::getLE(sps[j].bytes + SpWaveStart, 4), KySample::WordBase);
        const quint32 words = KyFields::getLE(sps[j].bytes + SpWordCount, 4);
        // The signed cast turns a size above INT_MAX negative, so the check below catches it
        // together with zero.
        const qint32 length = static_cast<qint32>(KySample::sizeWavDspToReadable(words));
        if (length <= 0) {
            qCCritical(LOG_CAT_KY_OBJECT) << "Failed to generate ze-vorod:\n"
                                          << "sample" << j << "size is not positive:" << length << "\n"
                                          << "size_wav:" << words;
            return QSharedPointer<KySound>();
        }
        if (qint64(offset) >= sampleAreaBytes) {
            qCCritical(LOG_CAT_KY_OBJECT) << "Failed to generate ze-vorod:\n"
                                          << "sample" << j << "starts at" << offset
                                          << "beyond the sample data of" << sampleAreaBytes << "bytes";
            return QSharedPointer<KySound>();
        }
        // A sample that runs past the end is shortened rather than refused. In an area of 1000
        // bytes, one that starts at 900 and claims 200 gets 100.
        const qint64 taken = qMin<qint64>(length, sampleAreaBytes - offset);
        takenBytes += taken;
        // Checked before the bytes are copied. In an area of 1000 bytes, two samples that both
        // claim all of it reach 2000, and the second is refused.
        if (takenBytes > sampleAreaBytes) {
            qCCritical(LOG_CAT_KY_OBJECT) << "Failed to generate ze-vorod:\n"
                                          << "samples claim more data than the sound holds";
            return QSharedPointer<KySound>();
        }
        QByteArray bytes(data.constData() + sampleAreaStart + offset, int(taken));
        // Runs before the records and bytes are handed to the layers, so that they receive the
        // converted sample.
        if (softVersion <= 2)
            KySoundUpgrade::unrollShortLoop(bytes, sps[j], offset);
        sampleData.append(bytes);
    }

    auto layers = QSharedPointer<KyArray<KyLayer>>::create(-1);
    int c = 0;
    for (int i = 0; i < layerSampleCounts.size(); ++i) {
        const int n = layerSampleCounts.at(i);
        // A layer without samples still gets its own empty layer, so it isn't lost from the list.
        if (n == 0) {
            layers->append(QSharedPointer<KyLayer>::create());
            continue;
        }
        // One stored layer may hold samples with different values in bytes 0 and 2 of their IP
        // records, and each distinct pair becomes a layer of its own. If records 5, 6 and 7 have
        // the pairs (0,64), (64,127) and (0,64), the result is one layer with 5 and 7 and another
        // with 6. The map sorts the new layers by pair, and the samples keep their stored order
        // within each.
        QMap<QPair<int, int>, QVector<int>> groups;
        for (int j = c; j < c + n; ++j)
            groups[qMakePair(int(ips.at(j).bytes[0]), int(ips.at(j).bytes[2]))].append(j);
        for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
            QList<dsp_ip> groupIps;
            QVector<dsp_sp> groupSps;
            QList<QByteArray> groupData;
            for (int j : it.value()) {
                groupIps.append(ips.at(j));
                groupSps.append(sps.at(j));
                groupData.append(sampleData.at(j));
            }
            auto layer = KyLayer::fromBinary(groupIps, groupSps, groupData);
            if (!layer) {
                qCCritical(LOG_CAT_KY_OBJECT) << "Failed to generate ze-vorod:\n"
                                              << "Layer" << i << "was not properly generated";
                return QSharedPointer<KySound>();
            }
            layers->append(layer);
        }
        // Moves to the first record of the next stored layer, whatever number of groups this one
        // was split into.
        c += n;
    }
    sound->setLayerArray(layers);

    if (mappingOffset != 0) {
        // Data up to soft version 2 hold only mapping L, so the length check must not ask for
        // mapping S, which is derived from L instead.
        const bool deriveS = softVersion <= 2;
        const qint64 mappingEnd =
            qint64(mappingOffset) + MappingLBlockSize + (deriveS ? 0 : MappingSBlockSize);
        if (mappingEnd > available) {
            qCCritical(LOG_CAT_KY_OBJECT)
                << "Failed to generate ze-vorod:\n"
                << "mappings end at" << mappingEnd << "beyond the data" << available;
            return QSharedPointer<KySound>();
        }
        const quint8 *m = d + mappingOffset;
        auto mappingL = QSharedPointer<KyArray<KyNote>>::create(-1);
        const int halfL = MappingLBlockSize / 2;
        for (int k = 0; k < KyNote::MappingLCount; ++k) {
            s_note s;
            // Reverses the half swap of mappingBinary. The first note is read from the middle of
            // the block, and the note at MappingLCount / 2 from its start, because 32 * k - halfL
            // is then 0.
            memcpy(s.bytes, m + 32 * k + (k < KyNote::MappingLCount / 2 ? halfL : -halfL), s_note::Size);
            mappingL->append(KyNote::fromBinary(s));
        }
        sound->setMappingL(mappingL);
        if (deriveS) {
            sound->setMappingS(KySoundUpgrade::deriveMappingS(*mappingL));
        } else {
            auto mappingS = QSharedPointer<KyArray<KyNote>>::create(-1);
            // Mapping S has no offset of its own; it begins directly after the block of mapping L
            // and has its halves swapped in the same way.
            const quint8 *ms = m + MappingLBlockSize;
            const int halfS = MappingSBlockSize / 2;
            for (int k = 0; k < KyNote::MappingSCount; ++k) {
                s_note s;
                memcpy(s.bytes, ms + 32 * k + (k < KyNote::MappingSCount / 2 ? halfS : -halfS), s_note::Size);
                mappingS->append(KyNote::fromBinary(s));
            }
            sound->setMappingS(mappingS);
        }
    }

    if (metadataOffset != 0)
        qCWarning(LOG_CAT_KY_OBJECT) << "There are metadata in this ze-vorod, but we don't handle them yet.\n"
                                     << "They will be lost.";
    qCDebug(LOG_CAT_KY_OBJECT_FIELDS) << "ze-vorod" << sound->getName() << "has been successfully parsed";
    return sound;
}

QSharedPointer<KySound> KySound::fromHeaderBinary(const QByteArray &data)
{
    // An exact match is required because this reads a bare header block. The offsets and table
    // sizes in it are not followed, since the bytes they refer to aren't present.
    if (data.size() != HeaderBlockSize) {
        qCCritical(LOG_CAT_KY_OBJECT)
            << "Data size != header + instr struct size :\n"
            << "data.size():" << data.size() << "header + instr struct size:" << HeaderBlockSize;
        return QSharedPointer<KySound>();
    }
    const quint8 *d = bytesOf(data);
    sound_instr instr;
    memcpy(instr.bytes, d + FileHeaderSize, sound_instr::Size);
    auto sound = QSharedPointer<KySound>::create();
    if (instr.bytes[InfoProgramChange] == EmptySlotProgramChange)
        return sound;
    const qint64 fullSize = KyFields::getLE(d + HeaderFullSize, 4);
    // With format byte 1 the reported size is 2 less than the size field, so 5000 becomes 4998.
    // The bounds keep a tiny field from giving a negative size and a huge one from overflowing the
    // int.
    const qint64 size = fullSize - (instr.bytes[InfoFormatFlag] == 1 ? 2 : 0);
    sound->setSizeWithSamples(static_cast<int>(qBound<qint64>(0, size, INT_MAX)));
    // Keeps buildPieces from writing a sound whose layers were never read.
    sound->setHasSamplesDownloaded(false);
    auto info = KySoundInfo::fromBinary(instr);
    if (!info) {
        fail("Info was not properly generated");
        return QSharedPointer<KySound>();
    }
    sound->setInfo(info);
    qCDebug(LOG_CAT_KY_OBJECT_FIELDS) << "ze-vorod" << sound->getName() << "has been successfully parsed";
    return sound;
}
