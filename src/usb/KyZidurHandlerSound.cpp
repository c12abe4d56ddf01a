// Sound slots of KyZidurHandler: reading and writing.
#include "KyInstrumentInfo.h"
#include "KyLogging.h"
#include "KyZidurHandler.h"
#include "USBCom.h"
#include "Util.h"

#include <QtEndian>

namespace {

// Decodes a fixed-width text field: keeps what comes before the first zero byte, or the whole
// field when there is none, as when a name fills all of its bytes.
QString latin1UpToZero(const QByteArray &bytes)
{
    const int end = bytes.indexOf('\0');
    return QString::fromLatin1(end < 0 ? bytes : bytes.left(end));
}

} // namespace

// Only protocol 0 is refused. The methods that read rows or whole sounds, and those that write,
// erase or move, call this before sending anything. The single-field readers don't, so a new
// caller of those has to check first.
bool KyZidurHandler::soundProtocolOk() const
{
    if (protocol() == 0) {
        qCWarning(LOG_CAT_USB) << "Protocol version too old to handle ze-vorods:" << protocol();
        return false;
    }
    return true;
}

// Builds the four bytes that open the sound messages: the slot, then secondField, each as a
// big-endian 16-bit number. The slot is converted to the device's numbering here, so callers pass
// software slots and must not convert them beforehand. A device slot of 5 with a second field of 0
// gives 00 05 00 00.
QByteArray KyZidurHandler::formatSoundHeader(int slot, int secondField) const
{
    QByteArray header(4, '\0');
    qToBigEndian<qint16>(qint16(convertSoundIdSoftwareToDevice(slot)), header.data());
    qToBigEndian<qint16>(qint16(secondField), header.data() + 2);
    return header;
}

// Reads a small field with a single request that carries no offset. Only a null reply counts as an
// error; a reply shorter than size is returned as a success, so callers that need an exact length
// must check it, as readSoundExists does.
QByteArray KyZidurHandler::readSoundShortData(int slot, quint8 id, int size, bool *error)
{
    // Four bytes of the packet are not available for data, so a 32-byte field is asked for in full
    // only when maxInPacketSize() is at least 36.
    const int asked = qMin(size, maxInPacketSize() - 4);
    const QByteArray reply =
        execCommand(0, UsbMessages::CATEGORY_INSTRUMENTS, id, formatSoundHeader(slot), asked);
    if (reply.isNull()) {
        qCCritical(LOG_CAT_USB) << "Error getting info with id" << id << "for sound" << slot;
        if (error)
            *error = true;
        return QByteArray();
    }
    if (error)
        *error = false;
    return reply.left(size);
}

// Reads the half-open range [start, end) of the part named by id, piece by piece. The end is an
// offset, not a length. The result is all or nothing: one bad piece discards what was gathered.
// Progress signals are sent only when both progress arguments differ from -1.
QByteArray KyZidurHandler::readSoundData(int slot, quint8 id, int end, bool *error, int start,
                                         int progressBase, int progressTotal)
{
    const int piece = maxInPacketSize() - 4;
    const bool progress = progressBase != -1 && progressTotal != -1;
    // An empty range is a success but still returns a null array, so callers must look at the
    // error flag and not at isNull(). readSound meets this case when a part has size 0.
    if (start >= end) {
        if (error)
            *error = false;
        return QByteArray();
    }
    // With a packet size of 4 or less the step would be zero or negative, and the loop below would
    // not advance.
    if (piece <= 0) {
        if (error)
            *error = true;
        return QByteArray();
    }
    QByteArray out;
    // The range comes from sizes the instrument announced: memory grows with what
    // arrives, not with what was promised.
    out.reserve(qMin(end - start, 4 * 1024 * 1024));
    const QByteArray header = formatSoundHeader(slot);
    // With a 64-byte packet, piece is 60, and a 100-byte range starting at 0 is asked for as 60
    // bytes at offset 0, then 40 bytes at offset 60.
    for (int offset = start; offset < end; offset += piece) {
        const int want = qMin(piece, end - offset);
        const QByteArray reply = execCommand(0, UsbMessages::CATEGORY_INSTRUMENTS, id,
                                             header + USBCom::formatOffset(uint(offset)), want);
        // A null reply has size 0 and want is at least 1 here, so this test catches a failed
        // command as well as a short one. Accepting a short piece would shift the bytes that
        // follow it.
        if (reply.size() < want) {
            qCCritical(LOG_CAT_USB) << "Error getting info with id" << id << "for sound" << slot << "at"
                                    << offset << "/" << end;
            if (error)
                *error = true;
            return QByteArray();
        }
        out.append(reply.left(want));
        if (progress) {
            // The base counts what earlier parts delivered, so the bar continues instead of
            // restarting: with a base of 5000, a first piece of 60 bytes reports 5060.
            emit progressValueChanged(progressBase + out.size());
            emit progressTextChanged(tr("%1 / %2").arg(Util::sizeToString(quint64(progressBase + out.size())),
                                                       Util::sizeToString(quint64(progressTotal))));
        }
    }
    if (error)
        *error = false;
    return out;
}

// Reads the whole mapping, whose length is not taken from the instrument but chosen from
// softVersion: MappingSizeOld below 3, MappingSizeNew from 3 on. As in readSoundData, a failed
// piece discards the rest.
QByteArray KyZidurHandler::readSoundMapping(int slot, int softVersion, bool *error)
{
    const int end = softVersion < 3 ? MappingSizeOld : MappingSizeNew;
    const int piece = maxInPacketSize() - 4;
    QByteArray out;
    const QByteArray header = formatSoundHeader(slot);
    for (int offset = 0; offset < end; offset += piece) {
        const int want = qMin(piece, end - offset);
        const QByteArray reply = piece <= 0 ? QByteArray()
                                            : execCommand(0, UsbMessages::CATEGORY_INSTRUMENTS,
                                                          UsbMessages::INSTRUMENT_MAPPING_SPECIAL,
                                                          header + USBCom::formatOffset(uint(offset)), want);
        // The size test alone would miss a piece of zero or less: want is then no greater than
        // zero, and an empty reply is not shorter than that. Failing on the first pass also
        // matters because offset could not advance.
        if (reply.size() < want || piece <= 0) {
            qCCritical(LOG_CAT_USB) << "Error getting info with id" << UsbMessages::INSTRUMENT_MAPPING_SPECIAL
                                    << "for sound" << slot << "at" << offset << "/" << end;
            if (error)
                *error = true;
            return QByteArray();
        }
        out.append(reply.left(want));
    }
    if (error)
        *error = false;
    return out;
}

// False means either an empty slot or a failed read, and only the error flag tells them apart.
// Exactly one byte must arrive; a nonzero value means the slot is occupied.
bool KyZidurHandler::readSoundExists(int slot, bool *error)
{
    bool failed = false;
    const QByteArray bytes = readSoundShortData(slot, UsbMessages::INSTRUMENT_EXIST, 1, &failed);
    failed = failed || bytes.size() != 1;
    if (error)
        *error = failed;
    return !failed && bytes.at(0) != 0;
}

// An empty result with the error flag cleared is a sound whose name is empty. With the flag set,
// the name could not be read.
QString KyZidurHandler::readSoundName(int slot, bool *error)
{
    bool failed = false;
    const QByteArray bytes = readSoundShortData(slot, UsbMessages::INSTRUMENT_NAME, 32, &failed);
    if (error)
        *error = failed;
    return failed ? QString() : latin1UpToZero(bytes);
}

QString KyZidurHandler::readSoundNameForDevice(int slot, bool *error)
{
    bool failed = false;
    const QByteArray bytes = readSoundShortData(slot, UsbMessages::INSTRUMENT_SHORT_NAME, 12, &failed);
    if (error)
        *error = failed;
    return failed ? QString() : latin1UpToZero(bytes);
}

namespace {

// One signed byte of a sound's information block; -1 when it can't be read.
int m3ByteField(KyZidurHandler &handler, int slot, int offset, bool *error)
{
    bool failed = false;
    const QByteArray bytes = handler.readSoundM3SpecificInfo(slot, offset, 1, &failed);
    failed = failed || bytes.size() != 1;
    if (error)
        *error = failed;
    // A stored byte of 0xFF also decodes to -1, so the return value alone does not prove a
    // failure; the error flag does.
    return failed ? -1 : int(qint8(bytes.at(0)));
}

// One little-endian 32-bit field of a sound's information block; -1 when it can't be read.
int m3IntField(KyZidurHandler &handler, int slot, int offset, bool *error)
{
    bool failed = false;
    const QByteArray bytes = handler.readSoundM3SpecificInfo(slot, offset, 4, &failed);
    failed = failed || bytes.size() != 4;
    if (error)
        *error = failed;
    // The bytes 10 27 00 00 give 10000. This byte order is the opposite of the one used for slots
    // in formatSoundHeader.
    return failed ? -1 : qFromLittleEndian<qint32>(bytes.constData());
}

} // namespace

// Needs two reads, the header for the stored size and the information block for the format. If
// either fails, the result is -1 with the error flag set.
int KyZidurHandler::readSoundSize(int slot, bool *error)
{
    bool failed = false;
    const QByteArray header = readSoundData(slot, UsbMessages::INSTRUMENT_HEADER, SoundHeaderSize, &failed);
    if (failed || header.size() != SoundHeaderSize) {
        if (error)
            *error = true;
        return -1;
    }
    const int format = readSoundFormatID(slot, &failed);
    if (failed) {
        if (error)
            *error = true;
        return -1;
    }
    const qint32 full = qFromLittleEndian<qint32>(header.constData() + 4);
    if (error)
        *error = false;
    // A sound of format 1 is reported two bytes smaller than its header says: a stored 1000
    // becomes 998.
    return format == 1 ? full - 2 : full;
}

// The failure check comes before the lookup so that the -1 of a failed read is not turned into a
// category name.
QString KyZidurHandler::readSoundCategory(int slot, bool *error)
{
    bool failed = false;
    const int value = readSoundCategoryInt(slot, &failed);
    if (error)
        *error = failed;
    return failed ? QString() : KyInstrumentInfo::getCategoryNameFromProgramChange(value);
}

// The offsets in this and the following field readers count from the start of the information
// block that readSoundM3Infos returns whole. Each call talks to the instrument again, so code that
// needs many fields at once does better to read the block once, as readSound does.
int KyZidurHandler::readSoundCategoryInt(int slot, bool *error)
{
    return m3ByteField(*this, slot, 12, error);
}

int KyZidurHandler::readSoundKeyMap(int slot, bool *error)
{
    return m3ByteField(*this, slot, 14, error);
}

int KyZidurHandler::readSoundType(int slot, bool *error)
{
    return m3ByteField(*this, slot, 52, error);
}

int KyZidurHandler::readSoundFormatID(int slot, bool *error)
{
    return m3ByteField(*this, slot, 42, error);
}

int KyZidurHandler::readSoundUserID(int slot, bool *error)
{
    return m3IntField(*this, slot, 16, error);
}

int KyZidurHandler::readSoundID(int slot, bool *error)
{
    return m3IntField(*this, slot, 20, error);
}

int KyZidurHandler::readSoundInstrVersion(int slot, bool *error)
{
    return m3IntField(*this, slot, 60, error);
}

// Turns an offset and a size into the start and end that readSoundData expects: offset 12 with
// size 1 reads the range from 12 to 13.
QByteArray KyZidurHandler::readSoundM3SpecificInfo(int slot, int offset, int size, bool *error)
{
    return readSoundData(slot, UsbMessages::INSTRUMENT_M3, offset + size, error, offset);
}

QByteArray KyZidurHandler::readSoundHeaderData(int slot, bool *error)
{
    return readSoundData(slot, UsbMessages::INSTRUMENT_HEADER, SoundHeaderSize, error);
}

QByteArray KyZidurHandler::readSoundM3Infos(int slot, bool *error)
{
    return readSoundData(slot, UsbMessages::INSTRUMENT_M3, SoundInfoSize, error);
}

// Preset offsets continue those of the information block, so the read starts at SoundInfoSize. The
// result holds SoundInstrumentEnd - SoundInfoSize bytes, not SoundInstrumentEnd.
QByteArray KyZidurHandler::readSoundPresets(int slot, bool *error)
{
    return readSoundData(slot, UsbMessages::INSTRUMENT_PRESET, SoundInstrumentEnd, error, SoundInfoSize);
}

QByteArray KyZidurHandler::readSoundOriginalPresets(int slot, bool *error)
{
    return readSoundData(slot, UsbMessages::INSTRUMENT_ORIGINAL_PRESET, SoundInstrumentEnd, error);
}

QByteArray KyZidurHandler::readSoundIp(int slot, int size, bool *error)
{
    return readSoundData(slot, UsbMessages::INSTRUMENT_IP, size, error);
}

QByteArray KyZidurHandler::readSoundSp(int slot, int size, bool *error)
{
    return readSoundData(slot, UsbMessages::INSTRUMENT_SP, size, error);
}

// progressBase is the number of bytes already gathered for the sound and progressTotal the size of
// the whole sound, not of the samples. Passing -1 for either turns progress off.
QByteArray KyZidurHandler::readSoundSamples(int slot, int size, int progressBase, int progressTotal,
                                            bool *error)
{
    return readSoundData(slot, UsbMessages::INSTRUMENT_SAMPLE, size, error, 0, progressBase, progressTotal);
}

QByteArray KyZidurHandler::readSoundMetadata(int slot, int size, bool *error)
{
    return readSoundData(slot, UsbMessages::INSTRUMENT_META, size, error);
}

// The index of -1 is a placeholder that readSoundDisplayData replaces with the real slot.
KyModelDisplayData KyZidurHandler::soundErrorRow() const
{
    return KyModelDisplayData(true, false, true, tr("error"), -1, getSerialNumber(), {});
}

// Returns a row in every case. One failed field turns the whole row into the error row, so a row
// never mixes values that were read with the -1 of a failed read.
KyModelDisplayData KyZidurHandler::readSoundDisplayData(int slot)
{
    TransferLog log(this, "Reading the ze-vorod's row", slot);
    KyModelDisplayData error = soundErrorRow();
    error.setIndexInDevice(slot);
    if (!soundProtocolOk())
        return error;
    bool failed = false;
    // Existence is asked for first, so an empty slot costs one request and none of the field reads
    // below.
    const bool exists = readSoundExists(slot, &failed);
    if (failed)
        return error;
    if (!exists)
        return KyModelDisplayData(false, true, true, tr("empty"), slot, getSerialNumber(), {});
    const QString name = readSoundName(slot, &failed);
    if (failed)
        return error;
    const int size = readSoundSize(slot, &failed);
    if (failed)
        return error;
    const QString category = readSoundCategory(slot, &failed);
    if (failed)
        return error;
    const int type = readSoundType(slot, &failed);
    if (failed)
        return error;
    const int userId = readSoundUserID(slot, &failed);
    if (failed)
        return error;
    const int id = readSoundID(slot, &failed);
    if (failed)
        return error;
    const int version = readSoundInstrVersion(slot, &failed);
    if (failed)
        return error;
    using Other = KyModelDisplayData::OtherData;
    Other other;
    other.set(Other::Size, size);
    other.set(Other::InstrType, type);
    other.setCategory(category);
    other.set(Other::UserID, userId);
    other.set(Other::Id, id);
    other.set(Other::InstrVersion, version);
    return KyModelDisplayData(false, false, true, name, slot, getSerialNumber(), other);
}

// A protocol that is too old gives an empty list, not a list of error rows, and no slot is read.
QList<KyModelDisplayData> KyZidurHandler::readSoundsDisplayData()
{
    TransferLog log(this, "Listing the ze-vorods");
    if (!soundProtocolOk())
        return {};
    return readDisplayRows(numSounds_, &KyZidurHandler::readSoundDisplayData);
}

// Reads enough to describe a sound without its samples. A null pointer means failure, whereas an
// empty slot gives a valid KySound without content, so callers must not take null for empty.
KySoundPtr KyZidurHandler::readSoundHeader(int slot)
{
    TransferLog log(this, "Reading a ze-vorod's header", slot);
    if (!soundProtocolOk())
        return {};
    emit progressVisiblityChanged(true);
    emit progressMaxValueChanged(0);
    auto fail = [this](const QString &text) {
        emit progressTextChanged(text);
        emit progressVisiblityChanged(false);
        return KySoundPtr();
    };
    bool failed = false;
    const bool exists = readSoundExists(slot, &failed);
    if (failed)
        return fail(tr("Failed!"));
    if (!exists) {
        KySoundPtr sound(new KySound());
        sound->setDeviceSerialNumber(getSerialNumber());
        sound->setIndexInDevice(slot);
        // False because this method does not fetch samples; the empty sound built by readSound
        // sets the same flag to true.
        sound->setHasSamplesDownloaded(false);
        return sound;
    }
    emit progressTextChanged(tr("Getting infos..."));
    QByteArray gathered;
    // Appends in call order, and fromHeaderBinary takes the result as one continuous image, so
    // header, infos and presets must be passed in that sequence.
    auto step = [&](const QByteArray &part) {
        gathered.append(part);
        emit progressValueChanged(gathered.size());
        emit progressTextChanged(tr("%1 / %2").arg(Util::sizeToString(quint64(gathered.size())),
                                                   Util::sizeToString(SoundHeaderImageSize)));
    };
    QByteArray part = readSoundHeaderData(slot, &failed);
    if (failed)
        return fail(tr("Failed!"));
    emit progressMaxValueChanged(SoundHeaderImageSize);
    step(part);
    part = readSoundM3Infos(slot, &failed);
    if (failed)
        return fail(tr("Failed!"));
    step(part);
    part = readSoundPresets(slot, &failed);
    if (failed)
        return fail(tr("Failed!"));
    step(part);
    // The instrument keeps 1888 bytes of the block; the image pads it to 1920.
    gathered.append(QByteArray(SoundHeaderImageSize - gathered.size(), '\0'));
    KySoundPtr sound = KySound::fromHeaderBinary(gathered);
    // Here the transfer itself succeeded but the bytes could not be turned into a sound, hence a
    // text different from the other failures.
    if (!sound)
        return fail(tr("Failed! This ze-vorod seems corrupted."));
    sound->setDeviceSerialNumber(getSerialNumber());
    sound->setIndexInDevice(slot);
    return sound;
}

// Reads a complete sound as one continuous image. The header gives the total size and the mapping
// and metadata offsets, and the information block gives the ip, sp and sample sizes and
// softVersion, so both must be read before the rest. Each part is appended in image order, and a
// failure returns a null pointer instead of a partial sound.
KySoundPtr KyZidurHandler::readSound(int slot)
{
    TransferLog log(this, "Reading a ze-vorod", slot);
    if (!soundProtocolOk())
        return {};
    emit progressVisiblityChanged(true);
    emit progressMaxValueChanged(0);
    auto fail = [this](const QString &text) {
        emit progressTextChanged(text);
        emit progressVisiblityChanged(false);
        return KySoundPtr();
    };
    auto emptySound = [this, slot] {
        KySoundPtr sound(new KySound());
        sound->setDeviceSerialNumber(getSerialNumber());
        sound->setIndexInDevice(slot);
        sound->setHasSamplesDownloaded(true);
        return sound;
    };
    bool failed = false;
    const bool exists = readSoundExists(slot, &failed);
    if (failed)
        return fail(tr("Failed!"));
    if (!exists)
        return emptySound();
    auto partFailed = [&](const char *part) {
        qCCritical(LOG_CAT_USB) << "Error getting sound" << slot << part;
        return fail(tr("Failed!"));
    };
    emit progressTextChanged(tr("Getting infos..."));
    QByteArray gathered = readSoundHeaderData(slot, &failed);
    // The size is checked because the lines below read the header at fixed offsets up to byte 23.
    if (failed || gathered.size() != SoundHeaderSize)
        return partFailed("header");
    const quint32 fullSize = qFromLittleEndian<quint32>(gathered.constData() + 4);
    // A header that announces zero bytes is treated like an empty slot, even though the slot
    // reported itself as occupied.
    if (fullSize == 0)
        return emptySound();
    // Every size below comes from the instrument: none may exceed what the model holds.
    if (fullSize > memoryBytes()) {
        qCCritical(LOG_CAT_USB) << "Sound size" << fullSize << "beyond the instrument's memory";
        return partFailed("header");
    }
    // Zero in either offset means that the part is absent. The metadata offset also serves to
    // compute a length; the mapping offset does not.
    const quint32 mappingOffset = qFromLittleEndian<quint32>(gathered.constData() + 12);
    const quint32 metadataOffset = qFromLittleEndian<quint32>(gathered.constData() + 20);
    emit progressMaxValueChanged(int(fullSize));
    auto step = [&] {
        emit progressValueChanged(gathered.size());
        emit progressTextChanged(
            tr("%1 / %2").arg(Util::sizeToString(quint64(gathered.size())), Util::sizeToString(fullSize)));
    };
    step();
    const QByteArray info = readSoundM3Infos(slot, &failed);
    if (failed || info.size() != SoundInfoSize)
        return partFailed("m3 infos");
    gathered.append(info);
    step();
    // The ip and sp sizes are 16-bit, so neither can exceed 65535 bytes. The sample size is 32-bit
    // and is compared with fullSize before it is cast to int.
    const int ipSize = qFromLittleEndian<quint16>(info.constData() + 44);
    const int spSize = qFromLittleEndian<quint16>(info.constData() + 46);
    const quint32 sampleSize = qFromLittleEndian<quint32>(info.constData() + 48);
    const int softVersion = qFromLittleEndian<quint16>(info.constData() + 58);
    // The metadata test keeps the unsigned subtraction further down from wrapping: a size of 1000
    // with an offset of 1200 would ask for about 4.29 billion bytes. An offset equal to the size
    // passes and reads nothing.
    if (sampleSize > fullSize || metadataOffset > fullSize) {
        qCCritical(LOG_CAT_USB) << "Sound part sizes beyond the sound's size" << sampleSize << metadataOffset
                                << fullSize;
        return partFailed("samples");
    }
    QByteArray part = readSoundPresets(slot, &failed);
    if (failed)
        return partFailed("presets");
    gathered.append(part);
    step();
    part = readSoundIp(slot, ipSize, &failed);
    if (failed)
        return partFailed("ip");
    gathered.append(part);
    step();
    part = readSoundSp(slot, spSize, &failed);
    if (failed)
        return partFailed("sp");
    gathered.append(part);
    step();
    part = readSoundSamples(slot, int(sampleSize), gathered.size(), int(fullSize), &failed);
    if (failed)
        return partFailed("samples");
    gathered.append(part);
    step();
    // The offset only tells that a mapping exists. readSoundMapping counts from 0 within its own
    // message and takes its length from softVersion.
    if (mappingOffset != 0) {
        part = readSoundMapping(slot, softVersion, &failed);
        if (failed)
            return partFailed("mapping");
        gathered.append(part);
        step();
    }
    if (metadataOffset != 0) {
        // Metadata runs from its offset to the end of the sound: a size of 1000 with an offset of
        // 900 gives 100 bytes.
        part = readSoundMetadata(slot, int(fullSize - metadataOffset), &failed);
        if (failed)
            return partFailed("metadata");
        gathered.append(part);
        step();
    }
    KySoundPtr sound = KySound::fromBinary(gathered);
    if (!sound)
        return fail(tr("Failed! This ze-vorod seems corrupted."));
    sound->setDeviceSerialNumber(getSerialNumber());
    sound->setIndexInDevice(slot);
    return sound;
}

// Prepares the three buffers that writeSound sends, without contacting the instrument, so a
// refusal here leaves the slot as it was. The image may already be filled when false is returned,
// so callers must go by the return value.
bool KyZidurHandler::buildSoundImage(const KySoundConstPtr &sound, bool sFormat, QByteArray &image,
                                     QByteArray &mapping, QByteArray &metadata)
{
    if (!sound)
        return false;
    QByteArray header, layers, ip, sp, samples;
    if (!sound->headerIpSpSamplesBinary(sFormat, header, layers, ip, sp, samples))
        return false;
    // The order matters: writeSound cuts this image at fixed offsets and relies on the header and
    // layers being at the front.
    image = header + layers + ip + sp + samples;
    const QByteArray mappingL = sound->mappingLBinary();
    const QByteArray mappingS = sound->mappingSBinary();
    // A refused half would shift the other into the wrong place of the instrument's
    // mapping: both halves are sent, or the sound is refused.
    if (mappingL.isNull() != mappingS.isNull() || (mappingL.isNull() && !mappingS.isEmpty())) {
        qCCritical(LOG_CAT_USB) << "Sound mapping refused: L" << mappingL.size() << "S" << mappingS.size();
        return false;
    }
    // Catches a half that is empty without being null, which the previous test lets through. Two
    // empty halves pass, and writeSound then skips its mapping phase.
    if ((mappingL.isEmpty() != mappingS.isEmpty())) {
        qCCritical(LOG_CAT_USB) << "Sound mapping incomplete: L" << mappingL.size() << "S" << mappingS.size();
        return false;
    }
    mapping = mappingL + mappingS;
    metadata = sound->metadataBinary();
    return true;
}

// Sends a prepared sound in a fixed sequence: erase the slot, announce the sound, send the image
// in pieces, close it with an end message, then do the same for the mapping if there is one. A
// null reply to any message after the erase stops the sequence and returns false.
bool KyZidurHandler::writeSound(const QByteArray &image, const QByteArray &mapping,
                                const QByteArray &metadata, int slot)
{
    TransferLog log(this, "Writing a ze-vorod", slot);
    if (!soundProtocolOk())
        return false;
    // The instrument has no message for metadata: a sound that carries some would
    // arrive without it, so it is refused before the slot is touched.
    if (!metadata.isEmpty()) {
        qCCritical(LOG_CAT_USB) << "ze-vorod metadata cannot be sent to the instrument," << metadata.size()
                                << "bytes";
        emit progressVisiblityChanged(true);
        emit progressMaxValueChanged(0);
        emit progressTextChanged(tr("Failed!"));
        emit progressVisiblityChanged(false);
        return false;
    }
    emit progressVisiblityChanged(true);
    emit progressMaxValueChanged(0);
    emit progressTextChanged(tr("Removing previous ze-vorod..."));
    // Passing false keeps clearSound from hiding the progress display opened just above. From here
    // on, a return of false can leave the slot without its former sound.
    clearSound(slot, false);
    emit progressTextChanged(tr("Initialization..."));
    auto fail = [this](const char *log) {
        qCCritical(LOG_CAT_USB) << log;
        emit progressTextChanged(tr("Failed!"));
        emit progressVisiblityChanged(false);
        return false;
    };
    // The first two ranges below, 0 to 32 and 32 to 96, must be fully present in the image.
    if (image.size() < 96)
        return fail("Sound size too small");
    const QByteArray header = formatSoundHeader(slot);
    // Success is any reply that is not null. The write commands ask for 0 bytes back, so testing
    // for an empty reply instead would take a normal answer for a failure.
    if (execCommand(1, UsbMessages::CATEGORY_UPDATE, UsbMessages::UPDATE_ADDINSTRU, header, 0).isNull())
        return fail("Init message failed");
    // Each packet must also hold the slot header and the offset that precede the data, so 12 bytes
    // are set aside. A 64-byte packet leaves 52 for data.
    const int piece = maxOutPacketSize() - 12;
    if (piece <= 0)
        return fail("Record sound failed");
    emit progressMaxValueChanged(image.size());
    emit progressTextChanged(tr("Sending header..."));
    struct Range
    {
        int start;
        int end;
        QString text;
    };
    // Pieces are cut separately within each range, so none crosses the limits at 32 and 96.
    const Range ranges[] = {
        {0, 32, tr("Sending header...")},
        {32, 96, tr("Sending ze-vorod's infos (can take a few seconds)...")},
        {96, SoundHeaderImageSize, tr("Sending ze-vorod's presets (can take a few seconds)...")}};
    for (const Range &range : ranges) {
        emit progressTextChanged(range.text);
        // With a piece of 52, the second range goes out as 32 to 84 and 84 to 96, and the third
        // starts afresh at 96 instead of continuing at 136.
        for (int offset = range.start; offset < range.end; offset += qMin(piece, range.end - offset)) {
            emit progressValueChanged(offset);
            const int count = qMin(piece, range.end - offset);
            int timeout = -1;
            // The piece that completes the infos at 96 and all the presets pieces are sent with a
            // timeout of 0; the others keep -1. With a piece of 52, the piece from 32 to 84 uses
            // -1 and the one from 84 to 96 uses 0.
            if (range.start == 96 || (range.start == 32 && offset + count == 96))
                timeout = 0;
            const QByteArray payload = header + USBCom::formatOffset(uint(offset)) + image.mid(offset, count);
            if (execCommand(1, UsbMessages::CATEGORY_UPDATE, UsbMessages::UPDATE_ADDINSTRU_IP_SP_SAMPLES,
                            payload, 0, timeout)
                    .isNull())
                return fail("Record sound failed");
        }
    }
    // Only the offset changes from piece to piece.
    const QString dataText = tr("Sending ze-vorod's data (%1/%2)");
    const QString dataTotal = Util::sizeToString(quint64(image.size()));
    // Offsets still count from the start of the image. mid() shortens the last piece, and an image
    // that ends at SoundHeaderImageSize sends nothing here.
    for (int offset = SoundHeaderImageSize; offset < image.size(); offset += piece) {
        emit progressTextChanged(dataText.arg(Util::sizeToString(quint64(offset)), dataTotal));
        emit progressValueChanged(offset);
        const QByteArray payload = header + USBCom::formatOffset(uint(offset)) + image.mid(offset, piece);
        if (execCommand(1, UsbMessages::CATEGORY_UPDATE, UsbMessages::UPDATE_ADDINSTRU_IP_SP_SAMPLES, payload,
                        0, 0)
                .isNull())
            return fail("Record sound failed");
    }
    emit progressMaxValueChanged(0);
    emit progressTextChanged(tr("ze-vorod processing (can take a few seconds)..."));
    // Four 0xFF bytes take the place of the offset to mark the end. This must follow the last
    // piece of the image and precede the mapping.
    if (execCommand(1, UsbMessages::CATEGORY_UPDATE, UsbMessages::UPDATE_ADDINSTRU_IP_SP_SAMPLES,
                    header + QByteArray(4, char(0xFF)), 0, 0)
            .isNull())
        return fail("End message failed");
    if (!mapping.isEmpty()) {
        emit progressMaxValueChanged(mapping.size());
        emit progressTextChanged(tr("Sending mapping..."));
        // Mapping offsets start again from 0, because the mapping travels under its own message
        // and is not part of the image.
        for (int offset = 0; offset < mapping.size(); offset += piece) {
            emit progressValueChanged(offset);
            const QByteArray payload =
                header + USBCom::formatOffset(uint(offset)) + mapping.mid(offset, piece);
            if (execCommand(1, UsbMessages::CATEGORY_INSTRUMENTS, UsbMessages::INSTRUMENT_MAPPING_SPECIAL,
                            payload, 0)
                    .isNull())
                return fail("Record sound mapping failed");
        }
        emit progressMaxValueChanged(0);
        emit progressTextChanged(tr("Mapping processing (can take a few seconds)..."));
        // The mapping is closed with the same marker. If this fails, the result is false although
        // the image has already been sent in full.
        if (execCommand(1, UsbMessages::CATEGORY_INSTRUMENTS, UsbMessages::INSTRUMENT_MAPPING_SPECIAL,
                        header + QByteArray(4, char(0xFF)), 0, 0)
                .isNull())
            return fail("Mapping end message failed");
    }
    emit progressTextChanged(tr("Done!"));
    emit progressVisiblityChanged(false);
    return true;
}

// The erase is sent even when the slot looks empty or its state can't be read; the existence check
// only decides whether progress is shown.
bool KyZidurHandler::clearSound(int slot, bool showProgress)
{
    qCDebug(LOG_CAT_USB) << "Clear sound" << slot;
    if (!soundProtocolOk())
        return false;
    bool failed = false;
    const bool occupied = readSoundExists(slot, &failed);
    // A slot whose state could not be read is treated as occupied, so the user still sees progress
    // for an erase that may take time.
    const bool progress = showProgress && (occupied || failed);
    if (progress) {
        emit progressVisiblityChanged(true);
        emit progressMaxValueChanged(0);
        emit progressTextChanged(tr("This can take a few seconds..."));
    }
    if (execCommand(1, UsbMessages::CATEGORY_UPDATE, UsbMessages::UPDATE_ERASE_INSTRU,
                    formatSoundHeader(slot), 0, 0)
            .isNull()) {
        qCCritical(LOG_CAT_USB) << "clear failed";
        if (progress) {
            emit progressTextChanged(tr("Failed!"));
            emit progressVisiblityChanged(false);
        }
        return false;
    }
    if (progress) {
        emit progressTextChanged(tr("Done!"));
        emit progressVisiblityChanged(false);
    }
    return true;
}

// Clears the destination, then moves the sound with a single message; the sound data does not pass
// through this program.
bool KyZidurHandler::moveSound(int from, int to)
{
    qCDebug(LOG_CAT_USB) << "Move sound" << from << "to" << to;
    if (!soundProtocolOk())
        return false;
    // Moving onto itself would first erase the sound it moves.
    if (from == to) {
        qCCritical(LOG_CAT_USB) << "move failed: source and destination are the same slot" << from;
        return false;
    }
    emit progressVisiblityChanged(true);
    emit progressMaxValueChanged(0);
    emit progressTextChanged(tr("Removing previous ze-vorod..."));
    // As in writeSound, false leaves the progress display under this method's control.
    clearSound(to, false);
    emit progressTextChanged(tr("This can take a few seconds..."));
    // The order of the two headers sets the direction: moving 3 to 7 sends the header of slot 3,
    // then that of slot 7.
    const bool ok = !execCommand(1, UsbMessages::CATEGORY_UPDATE, UsbMessages::UPDATE_MOVE_INSTRU,
                                 formatSoundHeader(from) + formatSoundHeader(to), 0, 0)
                         .isNull();
    emit progressVisiblityChanged(false);
    if (!ok) {
        qCCritical(LOG_CAT_USB) << "move failed";
        emit progressTextChanged(tr("Failed!"));
        return false;
    }
    emit progressTextChanged(tr("Done!"));
    return true;
}

// Changes the presets of a sound in place, with neither the erase nor the end message of
// writeSound. It stops at the first failed piece, and those sent before it are not undone. An
// empty array sends nothing and returns true.
bool KyZidurHandler::writeSoundPresets(int slot, const QByteArray &presets)
{
    TransferLog log(this, "Writing a ze-vorod's presets", slot);
    if (!soundProtocolOk())
        return false;
    emit progressVisiblityChanged(true);
    emit progressMaxValueChanged(0);
    const QByteArray header = formatSoundHeader(slot);
    const int piece = maxOutPacketSize() - 12;
    emit progressMaxValueChanged(presets.size());
    for (int n = 0; n < presets.size(); n += qMax(piece, 1)) {
        emit progressValueChanged(n);
        // The piece test comes first, so a packet size of 12 or less fails before any command is
        // sent.
        if (piece <= 0 || execCommand(1, UsbMessages::CATEGORY_INSTRUMENTS, UsbMessages::INSTRUMENT_PRESET,
                                      header + USBCom::formatOffset(uint(68 + n)) + presets.mid(n, piece), 0)
                              .isNull()) {
            qCCritical(LOG_CAT_USB) << "Change sound presets failed";
            emit progressTextChanged(tr("Failed!"));
            emit progressVisiblityChanged(false);
            return false;
        }
    }
    emit progressTextChanged(tr("Done!"));
    emit progressVisiblityChanged(false);
    return true;
}
