// Music slots of KyZidurHandler.
#include "KyGameMetadata.h"
#include "KyLogging.h"
#include "KySystemSoundIdentifier.h"
#include "KyZidurHandler.h"
#include "USBCom.h"

#include <QtEndian>

#include <cstring>

namespace {

// Largest music the instrument can hold: the song header, every recorded event, and
// room for the metadata behind them.
constexpr int MaxMusicBytes = MUSIC_TOTAL_BUFFER_SIZE + 1024 * 1024;

// Gives fixed-width text fields for the write methods: text longer than size is cut, shorter text
// is filled with zeros. "abc" with size 16 becomes 3 characters and 13 zeros. Text that fills the
// field has no closing zero, which latin1UpToZero accepts when reading back.
QByteArray padLatin1(const QString &text, int size)
{
    QByteArray bytes = text.toLatin1().left(size);
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

// Stops at the first zero, so padding and anything behind it is dropped. A field without a zero is
// taken whole.
QString latin1UpToZero(const QByteArray &bytes)
{
    const int end = bytes.indexOf('\0');
    return QString::fromLatin1(end < 0 ? bytes : bytes.left(end));
}

} // namespace

// Builds the four bytes that start every MUSIC command here, with the slot in big-endian order:
// slot 300 gives 0x01, 0x2C, then the two selectors. Only the low 16 bits of the slot are kept.
QByteArray KyZidurHandler::formatMusicHeader(int slot, int selector1, int selector2)
{
    QByteArray header(4, '\0');
    header[0] = char((slot >> 8) & 0xFF);
    header[1] = char(slot & 0xFF);
    header[2] = char(selector1);
    header[3] = char(selector2);
    return header;
}

// Gate for the music commands: protocol 0 is refused before anything is sent.
bool KyZidurHandler::musicProtocolOk() const
{
    if (protocol() == 0) {
        qCWarning(LOG_CAT_USB) << "Protocol version too old to handle ky-musics:" << protocol();
        return false;
    }
    return true;
}

// Single-register read shared by the small getters. An old protocol, a failed command and a reply
// of the wrong length all end as a null array, so callers test isNull() once and can then decode
// size bytes without checking the length again.
QByteArray KyZidurHandler::readMusicInfo(int slot, UsbMessages::MESSAGE_MUSIC id, quint16 size)
{
    if (!musicProtocolOk())
        return QByteArray();
    const QByteArray reply =
        execCommand(0, UsbMessages::CATEGORY_MUSIC, uchar(id), formatMusicHeader(slot), size);
    // The length must match exactly, because the integer getters read straight from constData().
    if (reply.size() != size)
        return QByteArray();
    return reply;
}

// Counterpart of readMusicInfo: the data follows the four header bytes. No reply data is expected,
// so success is judged by isNull(); an empty but non-null reply still counts as success.
bool KyZidurHandler::writeMusicInfo(int slot, UsbMessages::MESSAGE_MUSIC id, const QByteArray &data)
{
    if (!musicProtocolOk())
        return false;
    return !execCommand(1, UsbMessages::CATEGORY_MUSIC, uchar(id), formatMusicHeader(slot) + data, 0)
                .isNull();
}

QString KyZidurHandler::readMusicName(int slot, bool &error)
{
    const QByteArray bytes = readMusicInfo(slot, UsbMessages::MUSIC_NAME, 32);
    error = bytes.isNull();
    if (error) {
        qCCritical(LOG_CAT_USB) << "Error getting ky-music" << slot << ": can't get music name";
        return QString();
    }
    return latin1UpToZero(bytes);
}

int KyZidurHandler::readMusicVersion(int slot, bool &error)
{
    const QByteArray bytes = readMusicInfo(slot, UsbMessages::MUSIC_VERSION_MUSIC, 4);
    error = bytes.isNull();
    if (error) {
        qCCritical(LOG_CAT_USB) << "Error getting music" << slot << "version";
        return -1;
    }
    // Numbers in register replies are big-endian, unlike those inside the music data itself, which
    // are little-endian.
    return qFromBigEndian<qint32>(bytes.constData());
}

int KyZidurHandler::readMusicNbSamples(int slot, bool &error)
{
    const QByteArray bytes = readMusicInfo(slot, UsbMessages::MUSIC_TOTALSAMPLE, 4);
    error = bytes.isNull();
    if (error) {
        qCCritical(LOG_CAT_USB) << "Error getting music" << slot << "nb samples";
        return -1;
    }
    // Only the last two of the four bytes are used, so the count lies between 0 and 65535: 00 00
    // 01 2C gives 300.
    return qFromBigEndian<quint16>(bytes.constData() + 2);
}

// Gives the total byte count of a slot, which bounds the later range reads. The version has to be
// read first because it decides where the size comes from. On failure error is set and -1
// returned.
int KyZidurHandler::readMusicSize(int slot, bool &error)
{
    const int version = readMusicVersion(slot, error);
    if (error)
        return -1;
    qint64 size = 0;
    if (version == 1) {
        const int count = readMusicNbSamples(slot, error);
        if (error) {
            qCCritical(LOG_CAT_USB) << "Error getting music" << slot << "size: can't get music totalsample";
            return -1;
        }
        // For version 1 the size is computed: the song header plus 8 bytes per sample, so 300
        // samples add 2400 bytes.
        size = MUSIC_SONG_SIZE + 8 * count;
    } else {
        const QByteArray bytes = readMusicInfo(slot, UsbMessages::MUSIC_SIZE, 4);
        if (bytes.isNull()) {
            qCCritical(LOG_CAT_USB) << "Error getting music" << slot << "size";
            error = true;
            return -1;
        }
        // Kept in 64 bits so that a value above the int range stays positive and is caught by the
        // limit below instead of turning negative.
        size = qFromBigEndian<quint32>(bytes.constData());
    }
    // The size comes from the instrument and decides how much is read: a size no
    // music can have is refused.
    if (size > MaxMusicBytes) {
        qCCritical(LOG_CAT_USB) << "Error getting music" << slot << "size: impossible size" << size;
        error = true;
        return -1;
    }
    error = false;
    return int(size);
}

QString KyZidurHandler::readMusicOriginalUser(int slot, bool &error)
{
    const QByteArray bytes = readMusicInfo(slot, UsbMessages::MUSIC_ORIGINAL_USER, 16);
    error = bytes.isNull();
    return error ? QString() : latin1UpToZero(bytes);
}

QString KyZidurHandler::readMusicModifUser(int slot, bool &error)
{
    const QByteArray bytes = readMusicInfo(slot, UsbMessages::MUSIC_MODIF_USER, 16);
    error = bytes.isNull();
    return error ? QString() : latin1UpToZero(bytes);
}

// User ids are stored as decimal text, not as binary numbers. An empty or non-numeric field is an
// error, and 0 is returned then, so callers must look at error to tell it from a real id 0.
int KyZidurHandler::readMusicUserId(int slot, UsbMessages::MESSAGE_MUSIC id, bool &error)
{
    const QByteArray bytes = readMusicInfo(slot, id, 16);
    if (bytes.isNull()) {
        error = true;
        return 0;
    }
    bool ok = false;
    const int value = latin1UpToZero(bytes).toInt(&ok);
    error = !ok;
    return ok ? value : 0;
}

int KyZidurHandler::readMusicOriginalUserId(int slot, bool &error)
{
    return readMusicUserId(slot, UsbMessages::MUSIC_ORIGINAL_USERID, error);
}

int KyZidurHandler::readMusicModifUserId(int slot, bool &error)
{
    return readMusicUserId(slot, UsbMessages::MUSIC_MODIF_USERID, error);
}

// Reads the half-open byte range from start to end, in as many commands as the packet size
// demands. If one piece fails, the whole result is dropped, so a caller never gets partial data.
// With a usable packet size, an empty range gives an empty array and no error. The protocol is not
// checked here; callers have to do that first.
QByteArray KyZidurHandler::readMusicRange(int slot, int start, int end, bool &error)
{
    // Four bytes of each incoming packet are left out of the piece. With a packet size of 64 the
    // piece is 60, and the range 0 to 140 is read as 60, 60 and 20 bytes.
    const int piece = maxInPacketSize() - 4;
    QByteArray out;
    // Without a positive piece the loop below would never advance.
    if (piece <= 0) {
        error = true;
        return QByteArray();
    }
    out.reserve(qMax(0, end - start));
    for (int offset = start; offset < end; offset += piece) {
        const int want = qMin(piece, end - offset);
        const QByteArray reply =
            execCommand(0, UsbMessages::CATEGORY_MUSIC, UsbMessages::MUSIC_RECORD,
                        formatMusicHeader(slot) + USBCom::formatOffset(uint(offset)), want);
        if (reply.size() < want) {
            qCCritical(LOG_CAT_USB) << "Error getting data for music" << slot << "at" << offset << "/" << end;
            error = true;
            return QByteArray();
        }
        // A longer reply is cut to what was asked for, so each piece lands at its own offset in
        // the result.
        out.append(reply.left(want));
    }
    error = false;
    return out;
}

// The song is zeroed before the read, so on failure the caller gets an all-zero header together
// with error set, not random memory.
music_song KyZidurHandler::readMusicHeader(int slot, bool &error)
{
    music_song song;
    std::memset(&song, 0, sizeof(song));
    const QByteArray bytes = readMusicRange(slot, 0, MUSIC_SONG_SIZE, error);
    if (!error && bytes.size() == MUSIC_SONG_SIZE)
        std::memcpy(&song, bytes.constData(), MUSIC_SONG_SIZE);
    else
        error = true;
    return song;
}

// A null result means either that the music has no metadata or that reading it failed; only the
// log tells them apart. Reading the size first also stops an instrument with too old a protocol,
// because that read goes through readMusicInfo.
QSharedPointer<KyMusicMetadata> KyZidurHandler::readMusicMetadata(int slot)
{
    bool error = false;
    const int size = readMusicSize(slot, error);
    if (error) {
        qCCritical(LOG_CAT_USB) << "Error getting metadata address for music" << slot;
        return {};
    }
    // Bytes 136 to 139 of the song header hold the metadata's offset from the start of the music.
    const QByteArray addressBytes = readMusicRange(slot, 136, 140, error);
    if (error) {
        qCCritical(LOG_CAT_USB) << "Error getting metadata address for music" << slot;
        return {};
    }
    const qint32 address = qFromLittleEndian<qint32>(addressBytes.constData());
    if (address == 0)
        return {};
    // Comparing as unsigned also rejects negative addresses: -1 becomes 4294967295. What passes
    // lies between 1 and size - 1, so the read below is never empty.
    if (quint32(address) >= quint32(size)) {
        qCCritical(LOG_CAT_USB) << "Metadata adress > size :" << quint32(address) << ">" << size;
        return {};
    }
    qCDebug(LOG_CAT_USB) << "Metadata address" << address << "size" << size;
    // The metadata runs from its address to the end of the music.
    const QByteArray bytes = readMusicRange(slot, address, size, error);
    if (error)
        return {};
    return KyMusicMetadata::fromBinary(bytes);
}

// Row with the error flag set and index -1. readMusicDisplayData also uses it as a starting point
// and fills in the slot once the name is known.
KyModelDisplayData KyZidurHandler::musicErrorRow(const QString &text) const
{
    return KyModelDisplayData(true, false, true, text, -1, getSerialNumber(), {});
}

// Builds one list row, going from cheap register reads to the larger header and metadata reads,
// and stops as soon as the row is decided. The first flag is true only in error rows, the second
// only for a slot holding just a song header, and the third is false only for a version newer than
// MaxMusicVersion.
KyModelDisplayData KyZidurHandler::readMusicDisplayData(int slot)
{
    TransferLog log(this, "Reading the ky-music's row", slot);
    if (!musicProtocolOk())
        return musicErrorRow(tr("error"));
    bool error = false;
    const QString name = readMusicName(slot, error);
    if (error) {
        qCCritical(LOG_CAT_USB) << "Error getting ky-music" << slot << ": can't get music name";
        return musicErrorRow(tr("error"));
    }
    // From here on a failure returns this row, so the user still sees the music's name and slot.
    KyModelDisplayData row = musicErrorRow(name);
    row.setIndexInDevice(slot);
    const int version = readMusicVersion(slot, error);
    if (error) {
        qCCritical(LOG_CAT_USB) << "Error getting music" << slot << ": can't get music version";
        return row;
    }
    if (version < 1) {
        qCCritical(LOG_CAT_USB).nospace()
            << "Error getting music " << slot << " : file version incorrect (" << version << ")";
        return row;
    }
    // A newer version is not an error: the row keeps its name, but nothing more is read because
    // the layout is unknown.
    if (version > MaxMusicVersion) {
        qCDebug(LOG_CAT_USB) << "Music" << slot << "not compatible (version =" << version
                             << ", currently supported version =" << MaxMusicVersion << ")";
        return KyModelDisplayData(false, false, false, name, slot, getSerialNumber(), {});
    }
    const int size = readMusicSize(slot, error);
    if (error) {
        qCCritical(LOG_CAT_USB) << "Error getting music" << slot << ": can't get music size";
        return row;
    }
    if (size < MUSIC_SONG_SIZE) {
        qCCritical(LOG_CAT_USB).nospace()
            << "Error getting music " << slot << " : music size inferior to MUSIC_SONG_SIZE (" << size
            << " < " << MUSIC_SONG_SIZE << ")";
        return row;
    }
    // Exactly one song header means that no events were recorded, so the slot is shown as empty.
    if (size == MUSIC_SONG_SIZE)
        return KyModelDisplayData(false, true, true, name, slot, getSerialNumber(), {});

    const music_song header = readMusicHeader(slot, error);
    if (error)
        return row;
    // A set, so an instrument used in several places is listed once.
    QSet<InstrumentIdentifier> instruments;
    for (int t = 0; t < 7; ++t) {
        for (int l = 0; l < 4; ++l) {
            // There are 7 groups of 4 blocks. Groups are 1492 bytes apart and blocks 372, which
            // leaves 4 bytes over in each group. For t = 1 and l = 2 the block starts at 296 +
            // 1492 + 744 = 2532. The last one starts at 10364 and is read up to 10428, so the
            // header data must reach that far.
            const uchar *info = header.data + 296 + 1492 * t + 372 * l;
            // The name takes 12 bytes and may fill them without a closing zero, so its length is
            // given explicitly.
            QByteArray nameBytes(reinterpret_cast<const char *>(info), 12);
            // The value at offset 20 is passed before the one at 16: the sound id comes first and
            // the user id second, as for the system sounds below.
            instruments.insert(InstrumentIdentifier(
                qFromLittleEndian<qint32>(info + 20), qFromLittleEndian<qint32>(info + 16),
                latin1UpToZero(nameBytes), qFromLittleEndian<qint32>(info + 60)));
        }
    }
    QSet<InstrumentIdentifier> systemSounds;
    bool isGame = false;
    bool isArrg = false;
    const QSharedPointer<KyMusicMetadata> metadata = readMusicMetadata(slot);
    // Missing or unreadable metadata does not spoil the row; it only leaves both flags false and
    // the system sounds empty.
    if (metadata) {
        const auto game = metadata->getGameMetadata();
        if (game) {
            isGame = true;
            const auto sounds = game->getSounds();
            for (int i = 0; sounds && i < sounds->count(); ++i) {
                const auto sound = sounds->at(i);
                if (sound)
                    systemSounds.insert(
                        InstrumentIdentifier(sound->getID(), sound->getUserID(), QString(), 0));
            }
        }
        isArrg = !metadata->getArrgMetadata().isNull();
    }
    KyModelDisplayData::OtherData other;
    other.set(KyModelDisplayData::OtherData::Size, size);
    other.set(KyModelDisplayData::OtherData::IsKyGame, isGame);
    other.set(KyModelDisplayData::OtherData::IsKyArrg, isArrg);
    other.insert(QStringLiteral("instruments"), QVariant::fromValue(instruments));
    other.insert(QStringLiteral("systemSounds"), QVariant::fromValue(systemSounds));
    return KyModelDisplayData(false, false, true, name, slot, getSerialNumber(), other);
}

// The check up front gives an empty list for an old protocol, where readMusicDisplayData would
// give an error row for a slot.
QList<KyModelDisplayData> KyZidurHandler::readMusicsDisplayData()
{
    TransferLog log(this, "Listing the ky-musics");
    if (!musicProtocolOk())
        return {};
    return readDisplayRows(numMusics_, &KyZidurHandler::readMusicDisplayData);
}

// A null result comes with error set. A non-null one is either the parsed music, an empty music,
// or a placeholder for a version that is too new.
KyMusicPtr KyZidurHandler::readMusic(int slot, bool &error)
{
    TransferLog log(this, "Reading a ky-music", slot);
    if (!musicProtocolOk()) {
        error = true;
        return {};
    }
    error = false;
    const int version = readMusicVersion(slot, error);
    if (error) {
        qCCritical(LOG_CAT_USB) << "Error getting music" << slot << ": can't get music version";
        return {};
    }
    if (version < 1) {
        qCCritical(LOG_CAT_USB).nospace()
            << "Error getting music : file version incorrect (" << version << ")";
        error = true;
        return {};
    }
    // The placeholder carries only the version, serial number and slot. Since error stays false,
    // callers have to compare the file version before using it as a real music.
    if (version > MaxMusicVersion) {
        qCDebug(LOG_CAT_USB) << "Music" << slot << "not compatible (version =" << version
                             << ", currently supported version =" << MaxMusicVersion << ")";
        KyMusicPtr music(new KyMusic());
        music->setFileVersion(version);
        music->setDeviceSerialNumber(getSerialNumber());
        music->setIndexInDevice(slot);
        return music;
    }
    const int size = readMusicSize(slot, error);
    if (error) {
        qCCritical(LOG_CAT_USB) << "Error getting music : can't get music size";
        return {};
    }
    // Nothing lies behind the song header, so a fresh music is returned without reading the data.
    if (size <= MUSIC_SONG_SIZE) {
        KyMusicPtr music(new KyMusic());
        music->setDeviceSerialNumber(getSerialNumber());
        music->setIndexInDevice(slot);
        return music;
    }
    // One read covers header, events and metadata, since size counts all of them.
    const QByteArray bytes = readMusicRange(slot, 0, size, error);
    if (error)
        return {};
    QVector<KySoundPtr> sounds;
    KyMusicPtr music = KyMusic::fromBinary(bytes, sounds);
    if (!music) {
        qCCritical(LOG_CAT_USB) << "Error when parsing music" << slot;
        error = true;
        return {};
    }
    // The serial number and slot describe where the music was read, so they are set from this
    // handler after parsing.
    music->setDeviceSerialNumber(getSerialNumber());
    music->setIndexInDevice(slot);
    return music;
}

// Sends three steps that must stay in this order: erase the slot, record the pieces at rising
// offsets, then send the end marker. The erase comes first, so a later failure returns false
// without bringing the former music back.
bool KyZidurHandler::writeMusic(const QByteArray &binary, int slot)
{
    TransferLog log(this, "Writing a ky-music", slot);
    if (!musicProtocolOk())
        return false;
    const QByteArray header = formatMusicHeader(slot);
    if (execCommand(1, UsbMessages::CATEGORY_MUSIC, UsbMessages::MUSIC_ERASE, header, 0).isNull()) {
        qCCritical(LOG_CAT_USB) << "Erase previous music failed";
        return false;
    }
    // Room is kept for the slot header and the offset in front of the data. With a packet size of
    // 512 the piece is 500, and 1200 bytes go out as 500, 500 and 200.
    const int piece = maxOutPacketSize() - 12;
    if (piece <= 0 && !binary.isEmpty()) {
        qCCritical(LOG_CAT_USB) << "Record music failed";
        return false;
    }
    for (int offset = 0; offset < binary.size(); offset += piece) {
        const QByteArray payload = header + USBCom::formatOffset(uint(offset)) + binary.mid(offset, piece);
        if (execCommand(1, UsbMessages::CATEGORY_MUSIC, UsbMessages::MUSIC_RECORD, payload, 0).isNull()) {
            qCCritical(LOG_CAT_USB) << "Record music failed";
            return false;
        }
    }
    // Four 0xFF bytes in the place of the offset, with no data behind them, end the recording.
    // This is sent even when binary is empty.
    if (execCommand(1, UsbMessages::CATEGORY_MUSIC, UsbMessages::MUSIC_RECORD,
                    header + QByteArray(4, char(0xFF)), 0)
            .isNull()) {
        qCCritical(LOG_CAT_USB) << "End record music failed";
        return false;
    }
    return true;
}

// The 32 bytes match what readMusicName asks for; longer names are cut.
bool KyZidurHandler::writeMusicName(int slot, const QString &name)
{
    return writeMusicInfo(slot, UsbMessages::MUSIC_NAME, padLatin1(name, 32));
}

bool KyZidurHandler::writeMusicOriginalUser(int slot, const QString &user)
{
    return writeMusicInfo(slot, UsbMessages::MUSIC_ORIGINAL_USER,
                          padLatin1(user, registerSize(UsbMessages::INFORMATIONS_USER)));
}

bool KyZidurHandler::writeMusicModifUser(int slot, const QString &user)
{
    return writeMusicInfo(slot, UsbMessages::MUSIC_MODIF_USER,
                          padLatin1(user, registerSize(UsbMessages::INFORMATIONS_USER)));
}

// Written as zero-padded decimal text, the form readMusicUserId parses: 42 becomes the characters
// "42" followed by zeros.
bool KyZidurHandler::writeMusicOriginalUserId(int slot, int userId)
{
    return writeMusicInfo(slot, UsbMessages::MUSIC_ORIGINAL_USERID,
                          padLatin1(QString::number(userId), registerSize(UsbMessages::INFORMATIONS_USERID)));
}

bool KyZidurHandler::writeMusicModifUserId(int slot, int userId)
{
    return writeMusicInfo(slot, UsbMessages::MUSIC_MODIF_USERID,
                          padLatin1(QString::number(userId), registerSize(UsbMessages::INFORMATIONS_USERID)));
}

// This is an UPDATE command, so it does not start with the usual music header. The payload is two
// big-endian 16-bit slots, source first: moving 3 to 258 sends 00 03 01 02.
bool KyZidurHandler::moveMusic(int from, int to)
{
    qCDebug(LOG_CAT_USB) << "Move music" << from << "to" << to;
    if (!musicProtocolOk())
        return false;
    QByteArray payload(4, '\0');
    qToBigEndian<qint16>(qint16(from), payload.data());
    qToBigEndian<qint16>(qint16(to), payload.data() + 2);
    return !execCommand(1, UsbMessages::CATEGORY_UPDATE, UsbMessages::UPDATE_MOVE_MUSIC, payload, 0).isNull();
}

// Sends the same erase command that starts writeMusic, with nothing recorded afterwards.
bool KyZidurHandler::clearMusic(int slot)
{
    qCDebug(LOG_CAT_USB) << "Clear music" << slot;
    if (!musicProtocolOk())
        return false;
    return !execCommand(1, UsbMessages::CATEGORY_MUSIC, UsbMessages::MUSIC_ERASE, formatMusicHeader(slot), 0)
                .isNull();
}

// Collects the slots whose metadata contains a game. A slot that can't be read is skipped so that
// it doesn't hide the others. With too old a protocol every name read fails and the list stays
// empty; if the instrument goes away, the loop ends and the games found so far are returned.
QList<KyGameInfos> KyZidurHandler::readGamesInfos()
{
    TransferLog log(this, "Listing the va-rezes");
    QList<KyGameInfos> games;
    for (int slot = 0; slot < numMusics_ && !isGone(); ++slot) {
        bool error = false;
        const QString name = readMusicName(slot, error);
        if (error) {
            qCCritical(LOG_CAT_USB) << "Error getting ky-music" << slot << ": can't get music name";
            continue;
        }
        const QSharedPointer<KyMusicMetadata> metadata = readMusicMetadata(slot);
        if (!metadata)
            continue;
        const auto game = metadata->getGameMetadata();
        if (!game)
            continue;
        KyGameInfos infos;
        infos.gameId = game->getGameId();
        infos.gameVersion = game->getVersion();
        infos.name = name;
        infos.finished = game->getIsFinished();
        infos.nbStars = game->getNbStars();
        // Slots without a game are left out, so the position in the list does not give the slot;
        // it has to be stored.
        infos.slot = slot;
        games.append(infos);
    }
    return games;
}
