/*
 * Checks that chunk files carrying a music or a game, with their sounds, are written byte for byte
 * as expected, read back whole and turned down when damaged. Stored fixtures in both byte orders
 * cover reading, musics built in memory cover the round trips, and the refusal tests edit valid
 * bytes at offsets found by chunkLayout. Where a LogCapture text is checked beside the null
 * result, a file refused for some other reason does not pass. The last test cuts and inverts bytes
 * of five samples and accepts either outcome, as long as the reader stays within its data.
 */
#include "MusicTestSupport.h"

#include "KyChunkFile.h"
#include "KyGame.h"
#include "KyGameMetadata.h"
#include "KyLayer.h"
#include "KyMidiFile.h"
#include "KyMusicMetadata.h"
#include "KySound.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QtEndian>

namespace {

// Bit-by-bit CRC-16/X.25, independent of the checksum under test.
quint16 referenceCrc(const QByteArray &data)
{
    quint16 crc = 0xFFFF;
    for (char c : data) {
        crc ^= static_cast<quint8>(c);
        // The register shifts right, lowest bit first, so the polynomial 0x1021 is used with its
        // bits reversed, as 0x8408.
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ 0x8408) : static_cast<quint16>(crc >> 1);
    }
    // With no data the register still holds 0xFFFF here, so the checksum of an empty array is 0.
    return static_cast<quint16>(crc ^ 0xFFFF);
}

// Gives a sound with one default layer, a category and a name; the tests tell sounds apart by that
// name after a round trip.
KySoundPtr namedSound(const QString &name)
{
    auto sound = KySoundPtr::create();
    sound->setHasSamplesDownloaded(true);
    sound->setCategory(QStringLiteral("bass"));
    sound->setNameForDevice(name);
    sound->getLayerArray()->append(QSharedPointer<KyLayer>::create());
    return sound;
}

// A music with two events and game metadata holding one event. The game metadata is what lets
// KyGame accept it; gameRefusals shows the same path failing without it.
KyMusic gameMusic()
{
    KyMusic music;
    music.setSongName(QStringLiteral("Quest"));
    fillLoop(music, 0, 1, {makeEvent(0, 1, 60), makeEvent(32, 0, 60)});
    auto metadata = QSharedPointer<KyMusicMetadata>::create();
    auto game = QSharedPointer<KyGameMetadata>::create();
    game->setGameId(4243);
    game->getEvents()->append(QSharedPointer<KyGameEvent>::create());
    metadata->setGameMetadata(game);
    music.setMetadata(metadata);
    return music;
}

// Offsets of the chunks of a chunk file: type position and data length.
QVector<QPair<int, int>> chunkLayout(const QByteArray &file)
{
    // The byte order is told from the version field at offset 4, by comparing it with a big-endian
    // 1. A little-endian version 1 (01 00 00 00) or version 2 (02 00 00 00) does not match, so the
    // lengths are then read as little-endian.
    const bool big = file.mid(4, 4) == QByteArray::fromHex("00000001");
    QVector<QPair<int, int>> chunks;
    int at = 8;
    while (at + 8 <= file.size()) {
        const uchar *p = reinterpret_cast<const uchar *>(file.constData()) + at + 4;
        const int length = big ? qFromBigEndian<qint32>(p) : qFromLittleEndian<qint32>(p);
        chunks.append({at, length});
        // A chunk takes four bytes of type, four of length, its data and a two-byte checksum. With
        // 20 bytes of data the next type is 30 bytes further on.
        at += 10 + length;
    }
    return chunks;
}

} // namespace

class TestMusicFiles : public QObject
{
    Q_OBJECT

private slots:
    void checksumMatchesReference();
    void bundleFixtures_data();
    void bundleFixtures();
    void bundleRoundTrip();
    void bundleRefusals();
    void gameFixtures_data();
    void gameFixtures();
    void gameRoundTripAndClone();
    void gameRefusals();
    void truncationAndFlipSweeps_data();
    void truncationAndFlipSweeps();
};

void TestMusicFiles::checksumMatchesReference()
{
    QCOMPARE(KyChunkFile::checksum("123456789"), quint16(0x906E));
    QCOMPARE(referenceCrc("123456789"), quint16(0x906E));
    // The constant seed gives the same random bytes in every run, so a failure can be repeated.
    // Size 0 covers the empty input, whose checksum is 0.
    QRandomGenerator random(7);
    for (int n : {0, 1, 2, 31, 1000}) {
        QByteArray data(n, '\0');
        for (char &c : data)
            c = static_cast<char>(random.bounded(256));
        QCOMPARE(KyChunkFile::checksum(data), referenceCrc(data));
    }
}

void TestMusicFiles::bundleFixtures_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("little-endian") << "bundle_le.kymusic";
    QTest::newRow("big-endian") << "bundle_be.kymusic";
}

void TestMusicFiles::bundleFixtures()
{
    QFETCH(QString, name);
    QVector<KySoundPtr> sounds;
    // Installed before the read, so that the check below can print what the reader logged when it
    // returns null.
    LogCapture log;
    const auto music = KyMusic::fromBinary(fixture(name), sounds);
    QVERIFY2(music, qPrintable(log.all()));
    // The ze-vorod chunk holds no ze-vorod: it is dropped, the music read.
    QVERIFY(sounds.isEmpty());
    QCOMPARE(music->getFileVersion(), 4);
    QCOMPARE(music->getSongName(), QStringLiteral("Old song"));
    QCOMPARE(music->countAllEvents(), 5);
}

void TestMusicFiles::bundleRoundTrip()
{
    KyMusic music;
    music.setSongName(QStringLiteral("Bundled"));
    fillLoop(music, 2, 0, {makeEvent(1, 1, 64), makeEvent(2, 0, 64)});
    const QByteArray bytes = music.toKyMusicBundleBinary(
        {namedSound(QStringLiteral("First")), namedSound(QStringLiteral("Second"))});
    // The length 12 is passed explicitly because the expected bytes contain zeros, at which a
    // plain C string would end. They are the signature, a little-endian version 2 and the type of
    // the first chunk, the music.
    QCOMPARE(bytes.left(12), QByteArray("KYMB\x02\x00\x00\x00KMSC", 12));
    QVector<KySoundPtr> sounds;
    const auto back = KyMusic::fromBinary(bytes, sounds);
    QVERIFY(back);
    KY_COMPARE_BYTES(back->toKyMusicBinary(), music.toKyMusicBinary());
    QCOMPARE(sounds.size(), 2);
    QCOMPARE(sounds.at(0)->getNameForDevice(), QStringLiteral("First"));
    QCOMPARE(sounds.at(1)->getNameForDevice(), QStringLiteral("Second"));

    // Read through a device, as files are.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QVector<KySoundPtr> fromDevice;
    // The device overload gets its own list, so the two sounds counted below can come from this
    // read alone.
    QVERIFY(KyMusic::fromBinary(&buffer, fromDevice));
    QCOMPARE(fromDevice.size(), 2);

    // A bundle without ze-vorods reads like the bare music it carries.
    QVector<KySoundPtr> none;
    KY_COMPARE_BYTES(KyMusic::fromBinary(music.toKyMusicBundleBinary({}), none)->toKyMusicBinary(),
                     music.toKyMusicBinary());
}

void TestMusicFiles::bundleRefusals()
{
    KyMusic music;
    const QByteArray bytes = music.toKyMusicBundleBinary({namedSound(QStringLiteral("One"))});
    // Two chunks are expected, the music and its one sound, so the loop below damages one of each
    // kind.
    const auto layout = chunkLayout(bytes);
    QCOMPARE(layout.size(), 2);
    for (const auto &chunk : layout) {
        QByteArray flipped = bytes;
        // Eight bytes of type and length come before the data, so this hits the middle data byte.
        // Type, length and stored checksum stay as they were, which leaves the checksum comparison
        // as the test that has to fail.
        flipped[chunk.first + 8 + chunk.second / 2] =
            static_cast<char>(flipped[chunk.first + 8 + chunk.second / 2] ^ 0x01);
        QVector<KySoundPtr> sounds;
        LogCapture log;
        QVERIFY(!KyMusic::fromBinary(flipped, sounds));
        QVERIFY(log.contains("a chunk is corrupted (type: \"" + bytes.mid(chunk.first, 4) + "\" )"));
    }
    QByteArray unknown = bytes;
    // The data and its checksum are left alone, so the refusal must come from the type. One chunk
    // of an unknown type is enough to lose the whole bundle.
    unknown.replace(layout.at(1).first, 4, "WHAT");
    QVector<KySoundPtr> sounds;
    LogCapture log;
    QVERIFY(!KyMusic::fromBinary(unknown, sounds));
    QVERIFY(log.contains("chunk type unknown:"));
    // A header with no chunk behind it leaves the music reader zero bytes, hence the size of 0 in
    // the message.
    QVERIFY(!KyMusic::fromBinary(QByteArray("KYMB\x02\x00\x00\x00", 8), sounds));
    QVERIFY(log.contains("total size too small: 0"));
    // An open buffer without data stands for a file that opens but yields nothing to read.
    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    QVERIFY(!KyMusic::fromBinary(&empty, sounds));
    QVERIFY(log.contains("selected file could not be read"));
}

void TestMusicFiles::gameFixtures_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("little-endian") << "game_le.kygame";
    QTest::newRow("big-endian") << "game_be.kygame";
}

void TestMusicFiles::gameFixtures()
{
    QFETCH(QString, name);
    LogCapture log;
    const auto game = KyGame::fromKyGameBinary(fixture(name));
    QVERIFY2(game, qPrintable(log.all()));
    QVERIFY(game->getIsKyGame());
    QCOMPARE(game->getKyGameId(), 4242);
    QCOMPARE(game->getKyGameVersion(), 7);
    QCOMPARE(game->getKyGameNbStars(), 2);
    QCOMPARE(game->getUsedSystemSoundsIdentifiers().size(), 3); // 11/1, 12/1 and three empty slots 0/0
    // The game names its system sounds by identifier in its metadata, as counted above, yet none
    // travels as a chunk in this file.
    QVERIFY(game->systemSounds().isEmpty());
    const auto metadata = game->getMetadata()->getGameMetadata();
    QCOMPARE(metadata->getEvents()->count(), 3);
    QCOMPARE(metadata->getEvents()->at(2)->getIntroMessage()->getLine1(), QStringLiteral("Step 2"));
}

void TestMusicFiles::gameRoundTripAndClone()
{
    const KyMusic music = gameMusic();
    // The first list holds the integrated sounds and the second the system sounds. They are stored
    // under different chunk types, which keeps them apart on reading.
    const auto game =
        KyGame::fromKyMusicAndSounds(KyMusicConstPtr(new KyMusic(music)),
                                     {namedSound(QStringLiteral("In1")), namedSound(QStringLiteral("In2"))},
                                     {namedSound(QStringLiteral("Sys"))});
    const QByteArray bytes = game->toKyGameBinary();
    QCOMPARE(bytes.left(8), QByteArray("KYGM\x01\x00\x00\x00", 8));
    const auto layout = chunkLayout(bytes);
    QStringList types;
    for (const auto &chunk : layout)
        types << QString::fromLatin1(bytes.mid(chunk.first, 4));
    // The order is part of the format under test: the music first, then the integrated sounds as
    // KSND in list order, then the system sound as SKSM.
    QCOMPARE(types, (QStringList{"KMSC", "KSND", "KSND", "SKSM"}));

    const auto back = KyGame::fromKyGameBinary(bytes);
    QVERIFY(back);
    KY_COMPARE_BYTES(back->toKyMusicBinary(), music.toKyMusicBinary());
    QCOMPARE(back->integratedSounds().size(), 2);
    QCOMPARE(back->integratedSounds().at(1)->getNameForDevice(), QStringLiteral("In2"));
    QCOMPARE(back->systemSounds().size(), 1);

    // The clone shares its ze-vorods but not its music.
    const auto copy = game->cloneAs<KyGame>();
    QVERIFY(copy);
    // The rename goes through the copy but must be seen from the original, since both lists point
    // to the same sound objects.
    copy->integratedSounds().at(0)->setNameForDevice(QStringLiteral("Shared"));
    QCOMPARE(game->integratedSounds().at(0)->getNameForDevice(), QStringLiteral("Shared"));
    copy->setSongName(QStringLiteral("Changed"));
    QCOMPARE(game->getSongName(), QStringLiteral("Quest"));
}

void TestMusicFiles::gameRefusals()
{
    LogCapture log;
    // Four bytes are fewer than the eight of a signature and version, and the signature is that of
    // a bundle.
    QVERIFY(!KyGame::fromKyGameBinary(QByteArray("KYMB")));
    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    QVERIFY(!KyGame::fromKyGameBinary(&empty));
    QVERIFY(log.contains("selected file could not be read"));

    // A music without game metadata is no game: refused, never filed as one.
    KyGame plain;
    QVERIFY(plain.toKyGameBinary().isNull());
    KyChunkFile file("KYGM", 1);
    // Wrapping a valid music by hand gives a chunk with a correct checksum, so the refusal comes
    // from the absent game metadata and not from the chunk layer.
    file.appendChunk("KMSC", KyMusic().toKyMusicBinary());
    QVERIFY(!KyGame::fromKyGameBinary(file.bytes()));

    QByteArray music = gameMusic().toKyMusicBinary();
    QByteArray offBy8 = music;
    // Offset 136 of the music holds the offset of its metadata. With two events that is 10728 + 2
    // x 8 = 10744; it becomes 10752 while the metadata stays where it was.
    qToLittleEndian<quint32>(
        qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(music.constData()) + 136) + 8,
        reinterpret_cast<uchar *>(offBy8.data()) + 136);
    KyChunkFile shifted("KYGM", 1);
    shifted.appendChunk("KMSC", offBy8);
    // Drops the earlier messages, so the text looked for next must come from the shifted file.
    log.clear();
    QVERIFY(!KyGame::fromKyGameBinary(shifted.bytes()));
    QVERIFY(log.contains("s_metadata !="));

    KyChunkFile withGarbage("KYGM", 1);
    withGarbage.appendChunk("KMSC", music);
    // The checksum is right but the content is no sound. Such a chunk is left out and the game
    // still read, unlike the unknown type below, which refuses the file.
    withGarbage.appendChunk("KSND", "garbage that passes its checksum");
    const auto game = KyGame::fromKyGameBinary(withGarbage.bytes());
    QVERIFY(game);
    QVERIFY(game->integratedSounds().isEmpty());
    KyChunkFile unknown("KYGM", 1);
    unknown.appendChunk("KMSC", music);
    unknown.appendChunk("ABCD", "x");
    QVERIFY(!KyGame::fromKyGameBinary(unknown.bytes()));
    QVERIFY(log.contains("chunk type unknown:"));
}

void TestMusicFiles::truncationAndFlipSweeps_data()
{
    // The kind picks the reader in the test, so bundles and bare musics, old ones included, share
    // the music reader.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    KyMusic music = gameMusic();
    QTest::newRow("ky-music") << "music" << music.toKyMusicBinary();
    QTest::newRow("bundle") << "music" << music.toKyMusicBundleBinary({namedSound(QStringLiteral("S"))});
    QTest::newRow("va-reze") << "game" << fixture(QStringLiteral("game_be.kygame"));
    // A version 1 file sends the damaged bytes through the upgrade step as well as the reader.
    QTest::newRow("old ky-music") << "music" << fixture(QStringLiteral("music_v1.kymusic"));
    QTest::newRow("midi") << "midi" << music.toMidiBinary();
}

void TestMusicFiles::truncationAndFlipSweeps()
{
    // Every cut and every flipped byte must be read or refused, never read past
    // the data; the sanitizer build turns any stray access into a failure.
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QVERIFY(!bytes.isEmpty());
    // Tells whether the bytes gave an object. The sweeps ignore the answer, but the undamaged
    // input must give true, or they would merely exercise an early refusal.
    const auto readAny = [&kind](const QByteArray &data) {
        if (kind == "game")
            return !KyGame::fromKyGameBinary(data).isNull();
        if (kind == "midi") {
            QBuffer buffer;
            buffer.setData(data);
            buffer.open(QIODevice::ReadOnly);
            return !KyMidiFile::fromMidiBinary(&buffer).isNull();
        }
        QVector<KySoundPtr> sounds;
        return !KyMusic::fromBinary(data, sounds).isNull();
    };
    // Hundreds of damaged inputs would flood the output, so messages are discarded until the
    // previous handler is put back at the end.
    QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QVERIFY(readAny(bytes));
    // Samples evenly spaced offsets to bound the running time: 11336 bytes give a step of 75 and
    // 152 cuts. Inputs under 300 bytes have a step of 1 and are tried at every offset.
    const int step = qMax(1, bytes.size() / 150);
    for (int length = 0; length < bytes.size(); length += step)
        readAny(bytes.left(length));
    for (int i = 0; i < bytes.size(); i += step) {
        QByteArray flipped = bytes;
        // Inverts all eight bits of one byte, in a fresh copy each time so that damage does not
        // add up.
        flipped[i] = static_cast<char>(~flipped[i]);
        readAny(flipped);
    }
    qInstallMessageHandler(previous);
}

// Runs the slots on a core application without a display. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestMusicFiles)
#include "tst_music_files.moc"
