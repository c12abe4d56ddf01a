// Memory map, soundbank and mapping flashing, and dumps of KyZidurHandler.
#include "KyLogging.h"
#include "KyZidurHandler.h"
#include "USBCom.h"
#include "Util.h"

#include <QSaveFile>
#include <QtEndian>

namespace {

// Emits the per-mille value and the size text only when they change, so a flash or a
// dump emits at most 1000 values whatever its size.
class PerMilleProgress
{
public:
    // The starting text is emitted here because at() stays silent until the text differs from the
    // one for 0 bytes.
    PerMilleProgress(KyZidurHandler *handler, quint64 total,
                     QString (*format)(const QString &, const QString &))
        : handler_(handler)
        , total_(total)
        , format_(format)
        , totalText_(Util::sizeToString(total))
        , shown_(Util::sizeToString(0))
    {
        emit handler_->progressTextChanged(format_(shown_, totalText_));
    }

    // Called with the bytes done so far, before the next piece is sent or read. The text and the
    // value are compared separately, since a small step can change one and not the other.
    void at(quint64 position)
    {
        // A total of 0 gives 0 instead of a division by zero. Otherwise the fraction is cut down
        // to a whole per mille: 500000 of 2000000 bytes gives 250, and 1999 of 2000000 gives 0.
        const int value = total_ == 0 ? 0 : int(double(position) / double(total_) * 1000.0);
        if (value != last_) {
            last_ = value;
            emit handler_->progressValueChanged(value);
        }
        const QString now = Util::sizeToString(position);
        if (now != shown_) {
            shown_ = now;
            emit handler_->progressTextChanged(format_(shown_, totalText_));
        }
    }

private:
    // Not owned: the handler creates this object on the stack of its own methods and so outlives
    // it.
    KyZidurHandler *handler_;
    quint64 total_;
    QString (*format_)(const QString &, const QString &);
    QString totalText_;
    QString shown_;
    // Starts at 0, so at(0) emits no value: the first one comes when a full per mille has been
    // reached.
    int last_ = 0;
};

// The handler's tr() is used because a free function has no translation context of its own.
QString flashingText(const QString &done, const QString &total)
{
    return KyZidurHandler::tr("Flashing (%1/%2)...").arg(done, total);
}

QString dumpingText(const QString &done, const QString &total)
{
    return KyZidurHandler::tr("Dumping (%1/%2)...").arg(done, total);
}

// Only protocol 0 is refused. `what` is the start of the log line, which ends with the protocol
// number, so each caller can name its own operation.
bool soundbankProtocolOk(const KyZidurHandler *handler, const char *what)
{
    if (handler->protocol() == 0) {
        qCWarning(LOG_CAT_USB) << what << handler->protocol();
        return false;
    }
    return true;
}

} // namespace

// Reads the map piece by piece into one array of exactly soundsMemoryMappingSize_ bytes. Any
// failed piece discards what was read and returns a null array, so a caller tells failure by
// isNull() and never gets a partial map.
QByteArray KyZidurHandler::readSoundsMemoryMappingData()
{
    TransferLog log(this, "Reading the memory map");
    if (!soundbankProtocolOk(this, "Protocol version too old to handle soundbank:"))
        return QByteArray();
    // With 64-byte packets a piece is 60 bytes, and a map of 130 bytes is read as 60, 60 and 10.
    const int piece = maxInPacketSize() - 4;
    const int size = soundsMemoryMappingSize_;
    QByteArray out;
    for (int offset = 0; offset < size; offset += piece) {
        const int want = qMin(piece, size - offset);
        const QByteArray reply =
            piece <= 0 ? QByteArray()
                       : execCommand(0, UsbMessages::CATEGORY_UPDATE, UsbMessages::UPDATE_GET_DSP_MEMORY_MAP,
                                     USBCom::formatOffset(uint(offset)), want);
        // The test on `piece` is needed besides the one on the length: with a piece of 0, `want`
        // is 0 too, an empty reply would count as complete and the offset would never advance.
        if (reply.size() < want || piece <= 0) {
            qCCritical(LOG_CAT_USB) << "Error getting sounds memory mapping at" << offset << "/" << size;
            return QByteArray();
        }
        // A reply may be longer than asked for. Only the wanted bytes are kept, so each piece
        // stays at its own offset.
        out.append(reply.left(want));
    }
    return out;
}

// A failed read reaches the model's parser as a null array, so each parser has to accept one.
QList<MemoryMappingChunk> KyZidurHandler::readSoundsMemoryMapping()
{
    return parseSoundsMemoryMapping(readSoundsMemoryMappingData());
}

// Runs in three phases that must keep their order: an opening message with the size, the data by
// offset, and a closing message. A failure in any phase ends the run at once, without the closing
// message and without undoing the pieces already sent. `eraseAll` only chooses the texts shown;
// the bytes sent depend on `soundbank` alone.
bool KyZidurHandler::updateSoundbank(const QByteArray &soundbank, bool eraseAll)
{
    TransferLog log(this, "Writing the soundbank");
    if (!soundbankProtocolOk(this, "Protocol version too old to handle soundbank:"))
        return false;
    const quint32 size = quint32(soundbank.size());
    qCDebug(LOG_CAT_USB) << "SB file size " << size;
    qCDebug(LOG_CAT_USB) << "SB file size in word " << size / 2;
    emit progressVisiblityChanged(true);
    emit progressMaxValueChanged(1000);
    qCDebug(LOG_CAT_USB) << "SB init flashing";
    emit progressTextChanged(eraseAll ? tr("Initializing")
                                      : tr("Initializing (can take a long time, up to 15 minutes)..."));
    // The size is announced in 16-bit words, and only the upper half of that count is sent, high
    // byte first. 10485760 bytes are 5242880 words, 0x00500000, so the message is FF 00 00 50.
    const quint32 words = size / 2;
    QByteArray init(4, '\0');
    init[0] = char(0xFF);
    init[2] = char((words >> 24) & 0xFF);
    init[3] = char((words >> 16) & 0xFF);
    // Ends the progress display and returns false, so that a failing step can log, tell the user
    // and leave in one statement.
    auto fail = [this](const char *log, const QString &text) {
        qCCritical(LOG_CAT_USB) << log;
        emit progressTextChanged(text);
        emit progressVisiblityChanged(false);
        return false;
    };
    // No reply bytes are asked for, so success may be an empty array. Only a null one means
    // failure, and isEmpty() would confuse the two.
    if (execCommand(1, UsbMessages::CATEGORY_UPDATE, UsbMessages::UPDATE_FLASHAUDIOSOUNDS, init, 0, 0)
            .isNull())
        return fail("SB init flashing failed", tr("Init failed!"));
    qCDebug(LOG_CAT_USB) << "Soundbank init successful...";
    qCDebug(LOG_CAT_USB) << "SB flashing";
    // The 8 bytes held back leave room for what goes in front of the data, such as the offset.
    // With 64-byte packets each piece carries 56 bytes.
    const int piece = maxOutPacketSize() - 8;
    PerMilleProgress progress(this, size, flashingText);
    for (quint32 offset = 0; offset < size; offset += quint32(piece)) {
        progress.at(offset);
        // mid() stops at the end of the array, so the last piece is simply shorter and needs no
        // length of its own.
        const QByteArray payload = USBCom::formatOffset(offset) + soundbank.mid(int(offset), piece);
        // `piece` is tested first, so a packet size too small to carry data fails on the first
        // pass instead of looping without progress.
        if (piece <= 0 ||
            execCommand(1, UsbMessages::CATEGORY_UPDATE, UsbMessages::UPDATE_FLASHAUDIOSOUNDS, payload, 0)
                .isNull()) {
            qCCritical(LOG_CAT_USB) << "SB flash send failed at address" << offset;
            emit progressTextChanged(tr("Flash failed!"));
            emit progressVisiblityChanged(false);
            return false;
        }
    }
    qCDebug(LOG_CAT_USB) << "Soundbank flash successful...";
    qCDebug(LOG_CAT_USB) << "Closing";
    emit progressMaxValueChanged(0);
    emit progressTextChanged(tr("Closing..."));
    // Four FF bytes stand where a data message has its offset, which marks the end. An empty
    // soundbank sends no data at all, but still the opening and this closing message.
    if (execCommand(1, UsbMessages::CATEGORY_UPDATE, UsbMessages::UPDATE_FLASHAUDIOSOUNDS,
                    QByteArray(4, char(0xFF)), 0, 0)
            .isNull())
        return fail("Closing failed", tr("Close failed!"));
    qCDebug(LOG_CAT_USB) << "Finished";
    emit progressTextChanged(eraseAll ? tr("All ze-vorods have been erased!")
                                      : tr("Soundbank update succeeded!"));
    emit progressVisiblityChanged(false);
    return true;
}

// Each file holds 64 bytes for each key, in key order, and each key goes out as two messages of 32
// bytes. The left side is sent completely before the right one. A failed message stops the run,
// and the keys sent before it are not restored.
bool KyZidurHandler::updateInstrumentMapping(const QByteArray &left, const QByteArray &right)
{
    TransferLog log(this, "Writing the instrument mapping");
    if (!soundbankProtocolOk(this, "Protocol version too old to handle instrument mapping:"))
        return false;
    const int n = numButtonKeyboard_;
    emit progressVisiblityChanged(true);
    emit progressMaxValueChanged(2 * n);
    // Both sizes are checked before the first message, so a wrong right-hand file cannot leave
    // only the left side written. It also guarantees that every mid() below returns a full 32
    // bytes.
    if (left.size() != n * 64 || right.size() != n * 64) {
        qCCritical(LOG_CAT_USB) << "File size is not what is expected";
        qCCritical(LOG_CAT_USB) << "  - Left is" << left.size() << "when should be" << n * 64;
        qCCritical(LOG_CAT_USB) << "  - Right is" << right.size() << "when should be" << n * 64;
        emit progressTextChanged(tr("Failed (wrong file size)!"));
        emit progressVisiblityChanged(false);
        return false;
    }
    for (int side = 0; side < 2; ++side) {
        const QByteArray &file = side == 0 ? left : right;
        const QString label = side == 0 ? tr("Left Keyboard") : tr("Right Keyboard");
        qCDebug(LOG_CAT_USB) << "Begin side" << side;
        emit progressTextChanged(tr("%1 (%2/%3)").arg(label, QString::number(0), QString::number(n)));
        for (int key = 0; key < n; ++key) {
            for (int half : {0, 32}) {
                // The 8-byte header carries the key in byte 1, the side in byte 3 (0 left, 1
                // right) and the start of the half in byte 7. The second half of key 5 on the
                // right has 5, 1 and 32 there, and its data starts at 5 * 64 + 32 = 352 in the
                // file.
                QByteArray payload(8, '\0');
                payload[1] = char(key & 0xFF);
                payload[3] = char(side);
                payload[7] = char(half);
                payload.append(file.mid(key * 64 + half, 32));
                if (execCommand(1, UsbMessages::CATEGORY_INSTRUMENTS, UsbMessages::INSTRUMENT_MAPPING,
                                payload, 0)
                        .isNull()) {
                    qCCritical(LOG_CAT_USB) << "Instr mapping flash failed at instr" << key;
                    emit progressTextChanged(tr("Flash failed!"));
                    emit progressVisiblityChanged(false);
                    return false;
                }
            }
            emit progressTextChanged(
                tr("%1 (%2/%3)").arg(label, QString::number(key + 1), QString::number(n)));
            // Counts keys over both sides against the maximum of 2 * n: with n = 10, key 2 of the
            // right side gives 10 + 2 + 1 = 13 of 20.
            emit progressValueChanged(n * side + key + 1);
        }
    }
    qCDebug(LOG_CAT_USB) << "Finished !";
    emit progressTextChanged(tr("Done!"));
    emit progressVisiblityChanged(false);
    return true;
}

// Emits no progress signals, so a caller that wants to show this step has to do it itself. The
// last argument is 60000, where the other execCommand() calls here pass 0 or leave it out.
bool KyZidurHandler::eraseNand()
{
    if (!soundbankProtocolOk(this, "Protocol version too old to handle soundbank:"))
        return false;
    if (execCommand(1, UsbMessages::CATEGORY_UPDATE, UsbMessages::UPDATE_ERASE_NAND,
                    QByteArray(4, char(0xFF)), 0, 60000)
            .isNull()) {
        qCCritical(LOG_CAT_USB) << "Erase NAND failed";
        return false;
    }
    return true;
}

// Sends a whole table by offset under one message id, with no opening or closing message. On
// failure it shows the text and hides the progress. On success it leaves the progress visible and
// sets no final text, so that is up to the caller. An empty table sends nothing and returns true.
bool KyZidurHandler::flashTable(const QByteArray &table, uchar id, const char *sizeLine,
                                const char *flashLine, const char *failLine, const char *successLine)
{
    TransferLog log(this, flashLine);
    if (!soundbankProtocolOk(this, "Protocol version too old to handle soundbank:"))
        return false;
    const quint32 size = quint32(table.size());
    qCDebug(LOG_CAT_USB) << sizeLine << size;
    emit progressVisiblityChanged(true);
    emit progressMaxValueChanged(1000);
    qCDebug(LOG_CAT_USB) << flashLine;
    const int piece = maxOutPacketSize() - 8;
    PerMilleProgress progress(this, size, flashingText);
    const int replyLength = id == UsbMessages::UPDATE_SET_DSP_MEMORY_MAP ? 30000 : 0;
    for (quint32 offset = 0; offset < size; offset += quint32(piece)) {
        progress.at(offset);
        if (piece <= 0 ||
            execCommand(1, UsbMessages::CATEGORY_UPDATE, id,
                        USBCom::formatOffset(offset) + table.mid(int(offset), piece), replyLength)
                .isNull()) {
            qCCritical(LOG_CAT_USB) << failLine << offset;
            emit progressTextChanged(tr("Flash failed!"));
            emit progressVisiblityChanged(false);
            return false;
        }
    }
    qCDebug(LOG_CAT_USB) << successLine;
    return true;
}

bool KyZidurHandler::updateM3Infos(const QByteArray &table)
{
    return flashTable(table, UsbMessages::UPDATE_SET_M3INFOS, "M3Infos file size ", "M3Infos flashing",
                      "M3Infos flash send failed at address", "M3 Infos flash successful...");
}

bool KyZidurHandler::updateIDVectorTab(const QByteArray &table)
{
    return flashTable(table, UsbMessages::UPDATE_SET_DSP_MEMORY_MAP, "IDVectorTab file size ",
                      "IDVectorTab flashing", "IDVectorTab flash send failed at address",
                      "IDVectorTab flash successful...");
}

// The array is a plain row of records without slot numbers: the position of a record alone decides
// where it goes. With slots 0, 2 and 5 occupied, record 0 goes to slot 0, record 1 to slot 2 and
// record 2 to slot 5. Records left over after the last slot are not sent, and the result is still
// true. On success the progress stays visible.
bool KyZidurHandler::flashRecords(const QByteArray &records, int recordSize, bool mappings)
{
    TransferLog log(this, mappings ? "Writing the mappings" : "Writing the presets");
    if (!soundbankProtocolOk(this, "Protocol version too old to handle soundbank:"))
        return false;
    const quint64 size = quint64(records.size());
    qCDebug(LOG_CAT_USB) << (mappings ? "AllMappings file size " : "AllPresets file size ") << size;
    emit progressVisiblityChanged(true);
    emit progressMaxValueChanged(1000);
    qCDebug(LOG_CAT_USB) << (mappings ? "AllMappings flashing" : "AllPresets flashing");
    // 12 bytes are held back here instead of 8, because the slot header goes in front of the
    // offset.
    const int piece = maxOutPacketSize() - 12;
    PerMilleProgress progress(this, size, flashingText);
    const uchar id =
        mappings ? UsbMessages::INSTRUMENT_MAPPING_SPECIAL : UsbMessages::INSTRUMENT_ORIGINAL_PRESET;
    int record = 0;
    // Records go to the occupied slots in turn: a slot whose state cannot be read would
    // shift every following record onto the wrong sound, so it stops the flash.
    auto unreadable = [&](int slot) {
        qCCritical(LOG_CAT_USB) << "Unable to read the state of sound" << slot << "before flashing";
        emit progressTextChanged(tr("Flash failed!"));
        emit progressVisiblityChanged(false);
        return false;
    };
    // Every slot of the model, not a fixed count: a Pro has fewer.
    for (int slot = 0; slot < numSounds_ && quint64(record) * quint64(recordSize) < size; ++slot) {
        bool failed = false;
        const bool exists = readSoundExists(slot, &failed);
        if (failed)
            return unreadable(slot);
        if (!exists)
            continue;
        // For mappings an occupied slot whose key map is 0 is passed over without using up a
        // record, so the next record waits for the next slot that qualifies.
        if (mappings) {
            const int keyMap = readSoundKeyMap(slot, &failed);
            if (failed)
                return unreadable(slot);
            if (keyMap == 0)
                continue;
        }
        const QByteArray header = formatSoundHeader(slot);
        // The step is at least 1 so that the offset always advances; a piece of 0 or less has
        // already failed inside the first pass.
        for (int offset = 0; offset < recordSize; offset += qMax(piece, 1)) {
            // `position` is the place in the whole array, `offset` the place within the record.
            // Only the offset is sent to the instrument: record 2 of the presets at offset 100 is
            // read from 2 * 1888 + 100 = 3876.
            const int position = record * recordSize + offset;
            progress.at(quint64(position));
            // The length is limited to the rest of the record, so a piece never takes in the start
            // of the next one. With a piece of 500, a preset record goes out as 500, 500, 500 and
            // 388 bytes.
            if (piece <= 0 || execCommand(1, UsbMessages::CATEGORY_INSTRUMENTS, id,
                                          header + USBCom::formatOffset(uint(offset)) +
                                              records.mid(position, qMin(piece, recordSize - offset)),
                                          0)
                                  .isNull()) {
                qCCritical(LOG_CAT_USB) << (mappings ? "Mapping flash send failed at address"
                                                     : "Preset flash send failed at address")
                                        << offset << "for instr" << slot;
                emit progressTextChanged(tr("Flash failed!"));
                emit progressVisiblityChanged(false);
                return false;
            }
        }
        // Each mapping is closed by its own end message, the slot header followed by FF bytes in
        // place of the offset. It is sent after every record, not once at the end, and presets
        // have none.
        if (mappings &&
            execCommand(1, UsbMessages::CATEGORY_INSTRUMENTS, UsbMessages::INSTRUMENT_MAPPING_SPECIAL,
                        header + QByteArray(4, char(0xFF)), 0, 0)
                .isNull()) {
            qCCritical(LOG_CAT_USB) << "Mapping end message failed";
            emit progressTextChanged(tr("Failed!"));
            emit progressVisiblityChanged(false);
            return false;
        }
        // Advances only for a slot that took a record; the `continue` paths above leave it alone,
        // which keeps records and slots in step.
        ++record;
    }
    qCDebug(LOG_CAT_USB) << (mappings ? "All mappings flash successful..."
                                      : "All presets flash successful...");
    return true;
}

bool KyZidurHandler::updateAllPresets(const QByteArray &records)
{
    return flashRecords(records, PresetRecordSize, false);
}

bool KyZidurHandler::updateAllMappings(const QByteArray &records)
{
    return flashRecords(records, MappingRecordSize, true);
}

// Asks for the size first, then reads that many bytes by offset into the file. A size of 0 skips
// the reading and produces an empty file.
bool KyZidurHandler::dumpSoundbank(const QString &path)
{
    TransferLog log(this, "Reading the soundbank");
    if (!soundbankProtocolOk(this, "Protocol version too old to handle soundbank:"))
        return false;
    QSaveFile file(path);
    // The file is opened before anything is asked of the instrument, so a path that cannot be
    // written ends the dump early.
    if (!startDump(file, path))
        return false;
    qCDebug(LOG_CAT_USB) << "Getting SB size before dumping";
    emit progressTextChanged(tr("Initializing..."));
    // Leaves the file without finishing it. A QSaveFile destroyed before its commit drops what was
    // written, so a file already at that path stays as it was.
    auto fail = [this](const QString &text) {
        emit progressTextChanged(text);
        emit progressVisiblityChanged(false);
        return false;
    };
    // With a first argument of 0 instead of 1, the flashing command reads. Four FF bytes in place
    // of an offset ask for the size, which comes back as four bytes.
    const QByteArray sizeReply =
        execCommand(0, UsbMessages::CATEGORY_UPDATE, UsbMessages::UPDATE_FLASHAUDIOSOUNDS,
                    QByteArray(4, char(0xFF)), 4, 0);
    if (sizeReply.size() != 4) {
        qCCritical(LOG_CAT_USB) << "Getting SB size before dumping failed";
        return fail(tr("Init failed!"));
    }
    // The lowest byte comes first: 00 00 A0 00 is 0x00A00000, or 10485760 bytes.
    const quint32 size = qFromLittleEndian<quint32>(sizeReply.constData());
    // A size beyond the model's memory is not a soundbank: refused, not read for hours.
    if (size > memoryBytes()) {
        qCCritical(LOG_CAT_USB) << "Getting SB size before dumping failed: size" << size << "beyond"
                                << memoryBytes();
        return fail(tr("Init failed!"));
    }
    qCDebug(LOG_CAT_USB).nospace() << "Getting SB size before dumping successful ("
                                   << Util::sizeToString(size) << ")";
    qCDebug(LOG_CAT_USB) << "SB dumping";
    const int piece = maxInPacketSize() - 4;
    PerMilleProgress progress(this, size, dumpingText);
    for (quint32 offset = 0; offset < size; offset += quint32(piece)) {
        progress.at(offset);
        // The last piece is cut to what remains, so the file ends exactly at the announced size.
        const int want = int(qMin<quint32>(quint32(piece), size - offset));
        const QByteArray reply =
            piece <= 0 ? QByteArray()
                       : execCommand(0, UsbMessages::CATEGORY_UPDATE, UsbMessages::UPDATE_FLASHAUDIOSOUNDS,
                                     USBCom::formatOffset(offset), want);
        // A short reply and a short write end the dump alike. The test on `piece` also stops a
        // piece of 0, for which `want` is 0 and both other tests would pass forever.
        if (reply.size() < want || piece <= 0 || file.write(reply.left(want)) != want) {
            qCCritical(LOG_CAT_USB) << "SB dump failed at address" << offset;
            return fail(tr("Dump failed!"));
        }
    }
    if (!finishDump(file)) {
        qCCritical(LOG_CAT_USB) << "SB dump failed at address" << size;
        return fail(tr("Dump failed!"));
    }
    qCDebug(LOG_CAT_USB) << "Soundbank dump successful...";
    emit progressTextChanged(tr("Soundbank dump succeeded!"));
    emit progressVisiblityChanged(false);
    return true;
}

// Goes over the slots twice: once to add up the expected size for the progress, once to read and
// write. The records follow each other in slot order with no slot number, so the file does not
// tell which slot a record came from.
bool KyZidurHandler::dumpSlotRecords(const QString &path, bool mappings)
{
    TransferLog log(this, mappings ? "Reading the mappings" : "Reading the presets");
    if (!soundbankProtocolOk(this, mappings ? "Protocol version too old to handle Mappings:"
                                            : "Protocol version too old to handle Presets:"))
        return false;
    QSaveFile file(path);
    if (!startDump(file, path))
        return false;
    qCDebug(LOG_CAT_USB) << (mappings ? "Getting All Mappings size before dumping"
                                      : "Getting All Presets size before dumping");
    const int recordSize = mappings ? MappingRecordSize : PresetRecordSize;
    // A slot whose state cannot be read is not an empty slot: the dump would be
    // reported whole with that record missing.
    bool unreadable = false;
    // False means either "skip this slot" or "could not be read", and only `unreadable` tells them
    // apart. Both loops therefore have to test it after each call, before they act on the result.
    auto wanted = [&](int slot) {
        bool failed = false;
        const bool exists = readSoundExists(slot, &failed);
        if (failed || !exists) {
            unreadable = unreadable || failed;
            return false;
        }
        if (!mappings)
            return true;
        qCDebug(LOG_CAT_USB) << "Getting Instrument Type before dumping Mapping";
        const int type = readSoundType(slot, &failed);
        unreadable = unreadable || failed;
        // Mappings are taken only from sounds of type 1 or 2; presets from every occupied slot.
        return !failed && (type == 1 || type == 2);
    };
    auto failDump = [&](int slot) {
        qCCritical(LOG_CAT_USB) << "Error getting sound" << slot << (mappings ? "mapping" : "presets");
        emit progressTextChanged(tr("Failed!"));
        emit progressVisiblityChanged(false);
        return false;
    };
    quint64 total = 0;
    for (int slot = 0; slot < numSounds_; ++slot) {
        if (wanted(slot))
            total += quint64(recordSize);
        if (unreadable)
            return failDump(slot);
    }
    qCDebug(LOG_CAT_USB).nospace() << (mappings ? "Getting ALl Mappings size before dumping successful ("
                                                : "Getting ALl Presets size before dumping successful (")
                                   << Util::sizeToString(total) << ")";
    qCDebug(LOG_CAT_USB) << (mappings ? "Mapping dumping" : "Mapping Presets");
    PerMilleProgress progress(this, total, dumpingText);
    quint64 dumped = 0;
    for (int slot = 0; slot < numSounds_; ++slot) {
        // The result is stored first because the call itself may set `unreadable`, which has to be
        // tested before an unwanted slot is skipped.
        const bool dumpIt = wanted(slot);
        if (unreadable)
            return failDump(slot);
        if (!dumpIt)
            continue;
        progress.at(dumped);
        bool failed = false;
        const QByteArray bytes =
            mappings ? readSoundMapping(slot, 3, &failed) : readSoundOriginalPresets(slot, &failed);
        // A failed read and an incomplete write both end the dump, and the unfinished file is
        // dropped with `file`.
        if (failed || file.write(bytes) != bytes.size())
            return failDump(slot);
        // Counts the bytes really received, not the record size. With presets and a total of 9440
        // bytes, two records of 1888 make 3776 * 1000 / 9440 = 400 per mille.
        dumped += quint64(bytes.size());
        // The second pass may find more than the first counted: the total is then 0 or short.
        emit progressValueChanged(total == 0 ? 1000 : int(qMin<quint64>(dumped * 1000 / total, 1000)));
        emit progressTextChanged(tr("%1 / %2").arg(Util::sizeToString(dumped), Util::sizeToString(total)));
    }
    if (!finishDump(file)) {
        emit progressTextChanged(tr("Failed!"));
        emit progressVisiblityChanged(false);
        return false;
    }
    qCDebug(LOG_CAT_USB) << (mappings ? "All Mappings dump successful..." : "All Presets dump successful...");
    emit progressTextChanged(mappings ? tr("All Mappings dump succeeded!")
                                      : tr("All Presets dump succeeded!"));
    emit progressVisiblityChanged(false);
    return true;
}

bool KyZidurHandler::dumpMappings(const QString &path)
{
    return dumpSlotRecords(path, true);
}

bool KyZidurHandler::dumpPresets(const QString &path)
{
    return dumpSlotRecords(path, false);
}

// The request needs no payload, and the inherited dumpUniversal() does the rest from the message
// id and the path.
bool KyZidurHandler::dumpM3Infos(const QString &path)
{
    return dumpUniversal(UsbMessages::CATEGORY_UPDATE, UsbMessages::UPDATE_GET_M3INFOS, QByteArray(), path);
}

bool KyZidurHandler::dumpHeader(const QString &path)
{
    return dumpUniversal(UsbMessages::CATEGORY_UPDATE, UsbMessages::UPDATE_GET_HEADER_SNDBK, QByteArray(),
                         path);
}

// Writes the same bytes as the map in the diagnostic dump, but to a path of the caller's choice
// and with texts for the user.
bool KyZidurHandler::dumpIDVectorTab(const QString &path)
{
    QSaveFile file(path);
    if (!startDump(file, path))
        return false;
    qCDebug(LOG_CAT_USB) << "Data dumping";
    // The whole map is held in memory before the first write, so a read that breaks off midway
    // writes nothing to the file.
    const QByteArray map = readSoundsMemoryMappingData();
    // The order matters: a null map has to be caught before the write, since writing it returns 0,
    // equal to its size, and the dump would end as a successful empty file. finishDump() is
    // reached only after a full write.
    if (map.isNull() || file.write(map) != map.size() || !finishDump(file)) {
        emit progressTextChanged(tr("Dump failed!"));
        emit progressVisiblityChanged(false);
        return false;
    }
    qCDebug(LOG_CAT_USB) << "Data dump successful...";
    emit progressTextChanged(tr("Data dump succeeded!"));
    emit progressVisiblityChanged(false);
    return true;
}
