// Content operations of the di-radud handler against the simulated instrument:
// golden message sequences, round trips, memory maps, flashing and dumps.
#include "../formats/sound/SoundFixtures.h"
#include "KySimulatedInstrument.h"
#include "PrettyQtMessageHandler.h"
#include "SimRig.h"
#include "USBCom.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// A sound image as the instrument receives it: no layers, `sampleBytes` of samples.
QByteArray soundImage(int sampleBytes, int type = 0, const QByteArray &name = "sim sound")
{
    // The first 1920 bytes are the header and the samples follow. Fields not set below stay zero.
    QByteArray image(1920 + sampleBytes, '\0');
    std::memcpy(image.data(), "INST", 4);
    // Two sizes are stored little-endian: the whole image at offset 4 and the samples alone at 32
    // + 48 = 80. For 1200 sample bytes these are 3120 and 1200. Tests that need a false size
    // overwrite one of them afterwards.
    qToLittleEndian<quint32>(quint32(image.size()), image.data() + 4);
    qToLittleEndian<quint32>(quint32(sampleBytes), image.data() + 32 + 48);
    // The tests use 1 for a percussion, 2 for a sample sound and 0 for a harmonic one; the mapping
    // dumps depend on it.
    image[32 + 52] = char(type);
    // The name is stored twice, cut to 12 bytes here and to 32 bytes at 32 + 1236. A name of 16
    // characters such as "slot sixty-three" is whole only in the longer field, so a test that
    // expects all of it cannot be satisfied by the short one.
    std::memcpy(image.data() + 32, name.constData(), size_t(qMin(12, name.size())));
    std::memcpy(image.data() + 32 + 1236, name.constData(), size_t(qMin(32, name.size())));
    // 31 is odd, so the pattern takes all 256 byte values before it repeats, and a piece written
    // at a wrong offset changes the image unless it moved by a multiple of 256.
    for (int i = 1920; i < image.size(); ++i)
        image[i] = char(i * 31);
    return image;
}

// One sound-writing message reduced to what the sequence test compares. Messages without an offset
// carry -1 and 0 bytes, so opening and closing messages fit in the same list as data pieces.
struct Piece
{
    int category;
    int id;
    int offset; // -1: no offset (open, end messages)
    // Counts the data alone, without the message header, slot header and offset.
    int bytes;
    unsigned timeout;
    // QCOMPARE on two lists of pieces goes through this operator, so a message sent with the right
    // data but another timeout also fails the test.
    bool operator==(const Piece &o) const
    {
        return category == o.category && id == o.id && offset == o.offset && bytes == o.bytes &&
               timeout == o.timeout;
    }
};

// QTest finds this overload through the namespace of Piece and prints it when a comparison fails.
// The framework frees the returned string, so it has to come from QTest::toString and not from a
// local buffer.
char *toString(const Piece &p)
{
    return QTest::toString(QStringLiteral("{cat %1 id %2 offset %3 bytes %4 timeout %5}")
                               .arg(p.category)
                               .arg(p.id)
                               .arg(p.offset)
                               .arg(p.bytes)
                               .arg(p.timeout));
}

// The sim's log of sound-writing messages, decoded: slot header, then offset or end.
QList<Piece> soundPieces(const QList<KySimInstrument::Exchange> &log)
{
    QList<Piece> pieces;
    for (const auto &e : log) {
        const QByteArray &r = e.request;
        // The top bit of the first byte marks a write and the lower seven bits hold the category:
        // 0x82 is a write in category 2.
        const int category = uchar(r[0]) & 0x7F;
        const int id = uchar(r[1]);
        if (!(uchar(r[0]) & 0x80))
            continue; // reads (the occupancy check)
        if (category == 2 && (id == 17))
            continue; // erase before writing
        // The first four bytes are the message header. What follows starts with the four-byte slot
        // header.
        const QByteArray payload = r.mid(4);
        int offset = -1;
        int bytes = 0;
        // A payload shorter than eight bytes, or one with 0xFFFFFFFF in its second word, keeps
        // offset -1 and no bytes. Otherwise that word is the big-endian offset: a payload of 508
        // bytes with 96 there becomes offset 96 with 500 bytes.
        if (payload.size() >= 8 && qFromBigEndian<quint32>(payload.constData() + 4) != 0xFFFFFFFFu) {
            offset = int(qFromBigEndian<quint32>(payload.constData() + 4));
            bytes = payload.size() - 8;
        }
        pieces.append(Piece{category, id, offset, bytes, e.timeoutMs});
    }
    return pieces;
}

// The timeout in milliseconds expected on some messages of a transfer; the others are expected
// with 0. The sequence tables tell the two apart.
constexpr unsigned Default = 5000;

// The test tables carry these values as int columns, which is why runDump() and dumpFiles() take
// an int and cast it back.
enum DumpKind {
    SoundbankDump,
    PresetsDump,
    MappingsDump,
    HeaderDump,
    M3InfosDump,
    IdTableDump,
    DiagnosticDump
};
// Shares the fault column with the simulated instrument's fault values. It arms nothing in the
// instrument; the test lowers the file size limit instead.
constexpr int DiskFull = -1;

// One dump into `target`: a file, or the folder of a diagnostic.
bool runDump(KyZidurHandler &handler, int kind, const QString &target)
{
    // There is no default label, so a compiler that checks enum switches can point out a kind that
    // was added without a case. The return after the switch serves values outside the enum.
    switch (DumpKind(kind)) {
    case SoundbankDump:
        return handler.dumpSoundbank(target);
    case PresetsDump:
        return handler.dumpPresets(target);
    case MappingsDump:
        return handler.dumpMappings(target);
    case HeaderDump:
        return handler.dumpHeader(target);
    case M3InfosDump:
        return handler.dumpM3Infos(target);
    case IdTableDump:
        return handler.dumpIDVectorTab(target);
    case DiagnosticDump:
        return handler.dumpDiagnostic(target);
    }
    return false;
}

// Areas the instrument is given to dump, each several pieces long.
QByteArray headerArea()
{
    QByteArray header(4096, '\0');
    for (int i = 0; i < header.size(); ++i)
        header[i] = char(i * 5);
    return header;
}

QByteArray m3InfosArea()
{
    return QByteArray(1500, 'i');
}

// What a whole dump of `kind` writes, by file name, from what the instrument holds.
QMap<QString, QByteArray> dumpFiles(const KySimInstrument &sim, int kind)
{
    // Reads the instrument's present state, so the sounds and areas must be set before the call.
    // The map sorts its names, and the test relies on that when it compares them with a sorted
    // folder listing.
    switch (DumpKind(kind)) {
    case SoundbankDump:
        return {{"dump.bin", sim.soundbank()}};
    case PresetsDump:
        // Presets are joined in ascending slot order, for the three slots the failure test fills.
        return {{"dump.bin",
                 sim.sound(3).originalPresets + sim.sound(7).originalPresets + sim.sound(9).originalPresets}};
    case MappingsDump:
        // Slot 9 holds a harmonic sound there, which a mappings dump leaves out, so only slots 3
        // and 7 contribute.
        return {{"dump.bin", sim.sound(3).mapping + sim.sound(7).mapping}};
    case HeaderDump:
        return {{"dump.bin", headerArea()}};
    case M3InfosDump:
        return {{"dump.bin", m3InfosArea()}};
    case IdTableDump:
        return {{"dump.bin", sim.memoryMap()}};
    case DiagnosticDump:
        return {{"sndbkhdr.bin", headerArea()},
                {"idvectortab.bin", sim.memoryMap()},
                {"m3infos.bin", m3InfosArea()}};
    }
    return {};
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty. Callers must therefore know that the bytes they
    // expect are not empty, or a missing file would pass as equal.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Files written past `limit` bytes fail (EFBIG) for as long as it lives, as on a full disk;
// test output sent to a file is cut meanwhile too.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process. Ignored, it lets the write return EFBIG, which is
        // the failure the dumps have to handle. It must be in place before the limit is lowered.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        // Only the soft limit goes down. An unprivileged process may raise it again up to the hard
        // limit, which the destructor relies on; a lowered hard limit could not be restored.
        lowered.rlim_cur = limit;
        ok_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        // The limit is restored first, so no write can meet the low limit once the former signal
        // action is back.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    // Tells whether the limit was really lowered. Without this check a dump could succeed for lack
    // of any limit, and the test would blame the handler.
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
    bool ok_ = false;
};

// The lines the USB categories write while it lives, kept from the test's own output.
class UsbLines
{
public:
    UsbLines()
    {
        // The store is shared by all objects of this class, so each one starts by emptying it, and
        // two must not be alive at the same time.
        lines().clear();
        m_previous = qInstallMessageHandler(&UsbLines::record);
    }
    ~UsbLines() { qInstallMessageHandler(m_previous); }
    UsbLines(const UsbLines &) = delete;
    UsbLines &operator=(const UsbLines &) = delete;

    // The lines of `category` holding `text`.
    static QStringList of(const char *category, const QString &text)
    {
        // The category has to match exactly, so asking for "usb_transfer" does not return lines of
        // "usb_transfer.exchange". An empty text is contained in every line and selects the whole
        // category.
        QStringList found;
        for (const auto &line : lines()) {
            if (line.first == category && line.second.contains(text))
                found << line.second;
        }
        return found;
    }

private:
    // Qt takes a plain function as message handler, with no object passed along, so the lines have
    // to live in static storage that record() can reach.
    static QList<QPair<QByteArray, QString>> &lines()
    {
        static QList<QPair<QByteArray, QString>> kept;
        return kept;
    }
    static void record(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        const QByteArray category(context.category ? context.category : "");
        // Messages of other categories are dropped while the object lives: they are neither stored
        // nor passed to the previous handler.
        if (category.startsWith("usb"))
            lines().append({category, message});
    }

    QtMessageHandler m_previous = nullptr;
};

} // namespace

// Has to stand at global scope, after the unnamed namespace is closed. With Piece declared, Qt
// also accepts QList<Piece> as a test data column.
Q_DECLARE_METATYPE(Piece)

class TestKyZidurHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Registers the list under the name used in signal signatures, which queued delivery
        // needs.
        qRegisterMetaType<QList<MemoryMappingChunk>>("QList<MemoryMappingChunk>");
        // Runs once before the other tests, which load the fixtures by name. If it fails, QTest
        // runs none of them.
        QVERIFY(fixtures.generate());
    }

    // At the program's rules a transfer of many messages is one line, its messages none; asked
    // for, each message is logged in its own category, as many as the line counted.
    void transferLoggedInOneLine()
    {
        // After the model come the protocol and the in and out packet sizes. Packets of 64 bytes
        // split the listing over many messages.
        SimRig rig(KySimInstrument::Model_S, 1, 64, 64);
        QVERIFY(rig.start());
        QCOMPARE(rig.handler->init(), 0);
        // The three captures are the message count, the bytes sent and the bytes received. The
        // duration is matched but not captured, since it changes from run to run.
        const QRegularExpression summary(QStringLiteral(
            "^Listing the ze-vorods: (\\d+) messages, (\\d+) bytes sent, (\\d+) bytes received, "
            "\\d+ ms$"));
        // Puts the program's own rules in force before the first listing, so the lines seen are
        // those a user of the program would get.
        prettyQtMessageHandler::setFilterRules(prettyQtMessageHandler::programFilterRules());
        int counted = 0;
        {
            UsbLines log;
            QVERIFY(!rig.handler->readSoundsDisplayData().isEmpty());
            const QStringList lines = UsbLines::of("usb_transfer", QStringLiteral("Listing the ze-vorods"));
            QCOMPARE(lines.size(), 1);
            const QRegularExpressionMatch told = summary.match(lines.first());
            QVERIFY2(told.hasMatch(), qPrintable(lines.first()));
            counted = told.captured(1).toInt();
            QVERIFY(counted > 1);
            // Each message starts with a four-byte header, so the bytes sent cannot be fewer than
            // four times the count.
            QVERIFY(told.captured(2).toInt() >= 4 * counted);
            QCOMPARE(UsbLines::of("usb_transfer.exchange", QString()), QStringList());
        }
        // These rules replace the former ones and switch on the category of single messages. The
        // listing is then repeated on an unchanged instrument, so it must give as many "sending"
        // and "receiving" lines as the summary counted.
        QLoggingCategory::setFilterRules(QStringLiteral("usb_transfer.exchange = true"));
        {
            UsbLines log;
            QVERIFY(!rig.handler->readSoundsDisplayData().isEmpty());
            QCOMPARE(UsbLines::of("usb_transfer.exchange", QStringLiteral("sending ")).size(), counted);
            QCOMPARE(UsbLines::of("usb_transfer.exchange", QStringLiteral("receiving ")).size(), counted);
        }
        // Filter rules hold for the whole process, so they are cleared here to keep them from
        // reaching the tests that follow.
        QLoggingCategory::setFilterRules(QString());
    }

    // The message sequence of a sound transfer, piece by piece, for two packet sizes.
    void soundWritingSequence_data()
    {
        QTest::addColumn<int>("outSize");
        QTest::addColumn<QList<Piece>>("expected");
        const int addIp = 11;
        // A piece carries the packet size less 12 bytes: 512 gives 500. The header goes as 32
        // bytes, then 64, then the remaining 1824 as 500 + 500 + 500 + 324, so no piece crosses
        // from the header into the samples at 1920. The 1200 sample bytes follow as 500 + 500 +
        // 200, and the 600 mapping bytes as 500 + 100.
        QList<Piece> p500{{2, 10, -1, 0, Default},    {2, addIp, 0, 32, Default}, {2, addIp, 32, 64, 0},
                          {2, addIp, 96, 500, 0},     {2, addIp, 596, 500, 0},    {2, addIp, 1096, 500, 0},
                          {2, addIp, 1596, 324, 0},   {2, addIp, 1920, 500, 0},   {2, addIp, 2420, 500, 0},
                          {2, addIp, 2920, 200, 0},   {2, addIp, -1, 0, 0},       {4, 37, 0, 500, Default},
                          {4, 37, 500, 100, Default}, {4, 37, -1, 0, 0}};
        QTest::newRow("P=500") << 512 << p500;
        // With 64-byte packets a piece holds 52 bytes, so the 64-byte block at offset 32 splits
        // into 52 and 12. Only the first part of it is expected with the default timeout.
        QList<Piece> p52{{2, 10, -1, 0, Default},
                         {2, addIp, 0, 32, Default},
                         {2, addIp, 32, 52, Default},
                         {2, addIp, 84, 12, 0}};
        // The remaining 1824 header bytes take 35 full pieces, 96 + 35 * 52 = 1916, and one of 4
        // bytes that stops at the samples.
        int offset = 96;
        for (; offset + 52 <= 1920; offset += 52)
            p52.append(Piece{2, addIp, offset, 52, 0});
        p52.append(Piece{2, addIp, 1916, 4, 0});
        // Checks the table itself: the loop must have ended where the 4-byte piece begins.
        QCOMPARE(offset, 1916);
        // 1200 sample bytes make 23 full pieces, up to offset 3116, and a last one of 4.
        for (offset = 1920; offset < 3120; offset += 52)
            p52.append(Piece{2, addIp, offset, qMin(52, 3120 - offset), 0});
        p52.append(Piece{2, addIp, -1, 0, 0});
        // 600 mapping bytes make 11 full pieces and one of 28. Unlike the sample pieces, each of
        // these is expected with the default timeout.
        for (offset = 0; offset < 600; offset += 52)
            p52.append(Piece{4, 37, offset, qMin(52, 600 - offset), Default});
        p52.append(Piece{4, 37, -1, 0, 0});
        QTest::newRow("P=52") << 64 << p52;
    }
    void soundWritingSequence()
    {
        QFETCH(int, outSize);
        QFETCH(QList<Piece>, expected);
        SimRig rig(KySimInstrument::Model_S, 1, 512, ushort(outSize));
        QVERIFY(rig.start());
        QCOMPARE(rig.handler->init(), 0);
        // The messages of init() are dropped, so that the log holds the transfer alone and its
        // length can be compared.
        rig.instrument->clearLog();
        QStringList texts;
        connect(rig.handler.get(), &USBDeviceHandler::progressTextChanged, this,
                [&](const QString &t) { texts.append(t); });
        // The sizes match the tables above: 1920 + 1200 = 3120 bytes of image, and 600 of mapping
        // on the next line.
        const QByteArray image = soundImage(1200);
        const QByteArray mapping(600, 'm');
        QVERIFY(rig.handler->writeSound(image, mapping, QByteArray(), 7));
        QCOMPARE(soundPieces(rig.instrument->log()), expected);
        QCOMPARE(texts.last(), QStringLiteral("Done!"));
        QCOMPARE(rig.instrument->sound(7).image, image);
        QCOMPARE(rig.instrument->sound(7).mapping, mapping);
        // every slot header names the slot in the instrument's numbering
        for (const auto &e : rig.instrument->log())
            QCOMPARE(e.request.mid(4, 4), hex("0007ffff"));
    }

    void soundWritingRefusals()
    {
        SimRig rig(KySimInstrument::Model_Pro);
        QVERIFY(rig.start());
        QCOMPARE(rig.handler->init(), 0);
        // The simulated instrument is addressed in its own numbering, which on a Pro differs from
        // the software's: the memory map test has device slot 5 as software slot 63. Slot 3
        // therefore goes through the handler's conversion first.
        rig.instrument->setSound(rig.handler->convertSoundIdSoftwareToDevice(3), soundImage(100));
        rig.instrument->clearLog();
        QStringList texts;
        connect(rig.handler.get(), &USBDeviceHandler::progressTextChanged, this,
                [&](const QString &t) { texts.append(t); });
        // metadata cannot be sent: refused before anything reaches the instrument
        QVERIFY(!rig.handler->writeSound(soundImage(10), QByteArray(), QByteArray("META"), 3));
        QVERIFY(rig.instrument->log().isEmpty());
        QCOMPARE(texts.last(), QStringLiteral("Failed!"));
        // a sound moved onto its own slot stays
        QVERIFY(!rig.handler->moveSound(3, 3));
        QVERIFY(rig.instrument->log().isEmpty());
        QVERIFY(rig.instrument->hasSound(rig.handler->convertSoundIdSoftwareToDevice(3)));
        // too small an image, after the slot was emptied
        QVERIFY(!rig.handler->writeSound(QByteArray(95, '\0'), QByteArray(), QByteArray(), 3));
        QCOMPARE(texts.last(), QStringLiteral("Failed!"));
        QVERIFY(rig.handler->moveSound(4, 5) == false); // empty source: the instrument refuses
    }

    void instrumentErrorsWhileWriting_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::newRow("memory full") << 0 << 0 << "The di-radud doesn't have enough memory";
        QTest::newRow("33rd percussion") << 32 << 1 << "You can't have more than 32 ze-vorods";
    }
    void instrumentErrorsWhileWriting()
    {
        QFETCH(int, existing);
        QFETCH(int, type);
        QFETCH(QString, message);
        SimRig rig(KySimInstrument::Model_S);
        QVERIFY(rig.start());
        QCOMPARE(rig.handler->init(), 0);
        for (int i = 0; i < existing; ++i)
            rig.instrument->setSound(100 + i, soundImage(10, type));
        // 2048 blocks of 256 KiB: a sound of all of them does not fit next to another one
        if (existing == 0)
            rig.instrument->setSound(100, soundImage(10));
        // 2048 * 262144 is 536870912, which still fits an int. The sound set in slot 100 already
        // occupies memory, so a claim to all the blocks has to be refused.
        const int sampleBytes = existing == 0 ? 2048 * 262144 : 10;
        // The image holds no samples; only the size written into its header claims them. The
        // instrument's refusal can thus be provoked without building half a gigabyte.
        QByteArray image = soundImage(0, type);
        qToLittleEndian<quint32>(quint32(sampleBytes), image.data() + 32 + 48);
        QVERIFY(!rig.handler->writeSound(image, QByteArray(), QByteArray(), 5));
        // The refusal must be reported once. Later steps of the failed transfer may not add errors
        // of their own.
        QCOMPARE(rig.errors.size(), 1);
        QVERIFY2(rig.errors[0].startsWith(message), qPrintable(rig.errors[0]));
        QVERIFY(!rig.errors[0].contains("restart")); // these two are shown alone
        QVERIFY(!rig.instrument->hasSound(5));
    }

    void unplugWhileWritingASound()
    {
        SimRig rig(KySimInstrument::Model_S);
        QVERIFY(rig.start());
        QCOMPARE(rig.handler->init(), 0);
        // The id is noted before the fault, because the departure has to name the device that
        // arrived.
        const int id = rig.arrivals.last().id;
        // The second argument is the number of requests let through before the fault, so the
        // instrument disappears after the transfer has begun.
        rig.instrument->armFault(KySimInstrument::Fault_Unplug, 5);
        QVERIFY(!rig.handler->writeSound(soundImage(5000), QByteArray(), QByteArray(), 1));
        QCOMPARE(rig.errors.size(), 1);
        QVERIFY(rig.errors[0].startsWith("USB communication error (E0004)."));
        // The error comes from the write itself, while the departure arrives through the event
        // loop and has to be waited for.
        QTRY_COMPARE(rig.departures, QList<int>{id});
    }

    // Sounds written through the model's writer come back as they went.
    void soundRoundTrip_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("fixture");
        QTest::newRow("Pro, mappings") << int(KySimInstrument::Model_Pro) << "sound_layout0";
        QTest::newRow("Pro, no mapping") << int(KySimInstrument::Model_Pro) << "sound_layout0_nomap";
        QTest::newRow("S, mappings") << int(KySimInstrument::Model_S) << "sound_layout0";
        QTest::newRow("S, S layout") << int(KySimInstrument::Model_S) << "sound_layout1";
        QTest::newRow("S, v3 mapping") << int(KySimInstrument::Model_S) << "sound_v3";
    }
    void soundRoundTrip()
    {
        QFETCH(int, model);
        QFETCH(QString, fixture);
        const KySoundPtr original = KySound::fromBinary(fixtures.load(fixture));
        QVERIFY(original);
        SimRig rig{KySimInstrument::Model(model), 1, 64, 64};
        QVERIFY(rig.start());
        QCOMPARE(rig.handler->init(), 0);
        // A Pro has 116 slots, so it gets slot 60; slot 200 exists only on the larger model.
        const int slot = model == KySimInstrument::Model_Pro ? 60 : 200;
        QVERIFY(rig.handler->writeSound(original, slot));
        const KySoundPtr back = rig.handler->readSound(slot);
        QVERIFY(back);
        QString why;
        // Both sides go through the same serializer, so a difference comes from the transfer and
        // not from the way the fixture file was written. The text in why describes the mismatch.
        QVERIFY2(sameBytes(back->toBinary(false), original->toBinary(false), &why), qPrintable(why));
        const KySoundPtr header = rig.handler->readSoundHeader(slot);
        QVERIFY(header);
        QCOMPARE(header->getName(), original->getName());

        // The row is read from the instrument separately from the sound, so its fields are
        // compared with the original and not with the copy read back.
        const KyModelDisplayData row = rig.handler->readSoundDisplayData(slot);
        QVERIFY(!row.isNull());
        QCOMPARE(row.displayString(), original->getName());
        QCOMPARE(row.otherData().value("id").toInt(), original->getID());
        QCOMPARE(row.otherData().value("userID").toInt(), original->getUserID());
        QCOMPARE(row.otherData().value("category").toString(), original->getCategory());
        QVERIFY(rig.errors.isEmpty());
    }

    void soundSlotReads()
    {
        SimRig rig(KySimInstrument::Model_S, 1, 64, 64);
        QVERIFY(rig.start());
        QCOMPARE(rig.handler->init(), 0);
        // An empty slot gives a row that is empty but not null. A null row stands for a slot that
        // could not be read, as the protocol 0 test shows.
        const KyModelDisplayData empty = rig.handler->readSoundDisplayData(9);
        QVERIFY(empty.isEmpty());
        QCOMPARE(empty.displayString(), QStringLiteral("empty"));
        // An empty slot also gives a sound object and not a null pointer. The full read marks its
        // samples as downloaded, the header read on the same slot does not.
        const KySoundPtr none = rig.handler->readSound(9);
        QVERIFY(none);
        QVERIFY(none->getHasSamplesDownloaded());
        QVERIFY(!rig.handler->readSoundHeader(9)->getHasSamplesDownloaded());
        // presets of 1824 bytes in 60-byte pieces: 30 of 60 and one of 24
        rig.instrument->setSound(9, soundImage(10));
        rig.instrument->clearLog();
        bool error = true;
        // 1824 is what remains of the 1920-byte header after its first 96 bytes.
        QCOMPARE(rig.handler->readSoundPresets(9, &error).size(), 1824);
        QVERIFY(!error);
        QCOMPARE(rig.instrument->log().size(), 31);
        rig.instrument->clearLog();
        // These arguments leave nothing to read: the result is empty, no error is set and no
        // message goes out.
        QVERIFY(rig.handler->readSoundData(9, UsbMessages::INSTRUMENT_M3, 64, &error, 64).isEmpty());
        QVERIFY(!error);
        QVERIFY(rig.instrument->log().isEmpty());
        // a huge size announced by the instrument is refused, not read
        QByteArray liar = soundImage(10);
        // Overwrites the total size at offset 4. 0xF0000000 is about four thousand million, more
        // than a signed 32-bit size can hold, so a reader that trusted it would get a negative or
        // enormous length.
        qToLittleEndian<quint32>(0xF0000000u, liar.data() + 4);
        rig.instrument->setSound(10, liar);
        QVERIFY(!rig.handler->readSound(10));
        // every slot of the model is listed
        rig.instrument->setLogging(false);
        // The log stays off for this listing, which questions the instrument about hundreds of
        // slots.
        QCOMPARE(rig.handler->readSoundsDisplayData().size(), 511);
    }

    void musicRoundTripAndRows()
    {
        QFile file(QStringLiteral(KY_SOURCE_DIR "/tests/formats/music/data/music_v3.kymusic"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVector<KySoundPtr> sounds;
        const KyMusicPtr original = KyMusic::fromBinary(file.readAll(), sounds);
        QVERIFY(original);
        // The music is serialized again after parsing, so the later comparisons set one output of
        // the serializer against another.
        const QByteArray binary = original->toKyMusicBinary();
        SimRig rig(KySimInstrument::Model_Pro, 1, 64, 64);
        QVERIFY(rig.start());
        QCOMPARE(rig.handler->init(), 0);
        rig.instrument->clearLog();
        QVERIFY(rig.handler->writeMusic(binary, 12));
        // erase, pieces of 52 bytes, end
        QCOMPARE(rig.instrument->log().size(), 2 + (binary.size() + 51) / 52);
        QCOMPARE(rig.instrument->music(12), binary);
        bool error = true;
        const KyMusicPtr back = rig.handler->readMusic(12, error);
        QVERIFY(!error);
        QVERIFY(back);
        QCOMPARE(back->toKyMusicBinary(), binary);
        // The name field holds 32 bytes, so 40 characters are cut to the first 32 and the write
        // still succeeds.
        QVERIFY(rig.handler->writeMusicName(12, QString(40, QLatin1Char('n'))));
        QCOMPARE(rig.handler->readMusicName(12, error), QString(32, QLatin1Char('n')));
        const KyModelDisplayData row = rig.handler->readMusicDisplayData(12);
        QVERIFY(!row.isNull());
        QVERIFY(!row.isEmpty());
        QCOMPARE(row.otherData().value("size").toInt(), binary.size());
        QVERIFY(row.otherData().contains("instruments"));

        QVERIFY(rig.handler->readMusicDisplayData(13).isEmpty());
        // This music is listed as incompatible. Reading it still succeeds and gives a music
        // object, so callers cannot use the error flag to recognise the case.
        rig.instrument->setMusic(14, QByteArray(20000, '\0'), "future", 5);
        const KyModelDisplayData future = rig.handler->readMusicDisplayData(14);
        QVERIFY(!future.isCompatible());
        const KyMusicPtr defaultMusic = rig.handler->readMusic(14, error);
        QVERIFY(!error);
        QVERIFY(defaultMusic);

        QVERIFY(rig.handler->writeMusicOriginalUserId(12, 1234));
        QCOMPARE(rig.handler->readMusicOriginalUserId(12, error), 1234);
        QVERIFY(!error);
        QVERIFY(rig.handler->writeMusicModifUser(12, "12a4"));
        QVERIFY(rig.handler->writeMusicModifUserId(12, 0));
        // "12a4" is not a number. The read then gives 0, the same value as the valid 0 written
        // just before, so only the error flag tells the two apart.
        QVERIFY(rig.handler->writeMusicInfo(12, UsbMessages::MUSIC_MODIF_USERID, QByteArray("12a4")));
        QCOMPARE(rig.handler->readMusicModifUserId(12, error), 0);
        QVERIFY(error);
        QVERIFY(rig.handler->moveMusic(12, 20));
        // The instrument keeps the name in the music's header: the rename reached the data.
        QByteArray renamed = binary;
        // The name takes 32 bytes at offset 164 of the music. The rename filled all of them, and
        // nothing else may differ after the move to slot 20.
        renamed.replace(164, 32, QByteArray(32, 'n'));
        QCOMPARE(rig.instrument->music(20), renamed);
        QVERIFY(rig.handler->clearMusic(20));
        QVERIFY(rig.instrument->music(20).isEmpty());
        QVERIFY(rig.handler->readGamesInfos().isEmpty());
        QCOMPARE(rig.handler->readMusicsDisplayData().size(), 58);
    }

    // The instrument the program plugs keeps what it was given between starts of one home
    // folder: owner, name, musics and sounds written in one start are read back in the next.
    void memoryKeptBetweenStarts_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("soundSlot");
        QTest::newRow("Pro") << "pro" << 60;
        QTest::newRow("L") << "l" << 200;
    }
    void memoryKeptBetweenStarts()
    {
        QFETCH(QString, model);
        QFETCH(int, soundSlot);
        QFile musicFile(QStringLiteral(KY_SOURCE_DIR "/tests/formats/music/data/music_v3.kymusic"));
        QVERIFY(musicFile.open(QIODevice::ReadOnly));
        QVector<KySoundPtr> musicSounds;
        const KyMusicPtr music = KyMusic::fromBinary(musicFile.readAll(), musicSounds);
        QVERIFY(music);
        const KySoundPtr sound = KySound::fromBinary(fixtures.load("sound_layout0"));
        QVERIFY(sound);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // The same path that install() uses for this model and home folder, so the test can open
        // the stored memory on its own.
        const QString memory = home.filePath(KySimulatedInstrument::memoryFileName(model));
        const auto which = model == "pro" ? KySimInstrument::Model_Pro : KySimInstrument::Model_L;
        // Each start ends by taking the instrument away, as the program's end does.
        struct Presented
        {
            ~Presented() { KySimulatedInstrument::uninstall(); }
        };
        {
            // Declared before the rig and so destroyed after it: the handler is gone before the
            // instrument is taken away. Swapping the two lines would reverse that.
            Presented presented;
            SimRig rig(which);
            QVERIFY(KySimulatedInstrument::install(model, home.path()));
            // The other tests call start(); here the instrument to be found is the one install()
            // presented, and the rig only has to detect it.
            QVERIFY(rig.detect());
            QCOMPARE(rig.handler->init(), 0);
            QVERIFY(rig.handler->getOwner().isEmpty());
            QVERIFY(rig.handler->writeOwner("alice"));
            QVERIFY(rig.handler->writeOwnerGUID(4321));
            QVERIFY(rig.handler->writeName("Stage left"));
            QVERIFY(rig.handler->writeMusic(music->toKyMusicBinary(), 12));
            QVERIFY(rig.handler->writeMusicName(12, "Kept song"));
            QVERIFY(rig.handler->writeSound(sound, soundSlot));
            // The program may be stopped at any moment: the next question already finds it kept.
            bool error = true;
            QCOMPARE(rig.handler->readMusicName(12, error), QString("Kept song"));
            // A second instrument opens the same memory while the first is still in use, so it
            // sees what has been stored up to now and not what a regular end would add.
            KySimInstrument copy(which);
            QVERIFY(copy.keepMemoryIn(memory));
            // The register is longer than the name, so only its first five bytes are compared.
            QCOMPARE(copy.registerBytes(UsbMessages::INFORMATIONS_USER).left(5), QByteArray("alice"));
            QVERIFY(!copy.music(12).isEmpty());
        }
        {
            Presented presented;
            SimRig rig(which);
            QVERIFY(KySimulatedInstrument::install(model, home.path()));
            QVERIFY(rig.detect());
            QCOMPARE(rig.handler->init(), 0);
            QCOMPARE(rig.handler->getOwner(), QString("alice"));
            QCOMPARE(rig.handler->getOwnerGUID(), 4321);
            QCOMPARE(rig.handler->getName(), QString("Stage left"));
            // Set to true beforehand, so that the check two lines below proves the read succeeded.
            bool error = true;
            QCOMPARE(rig.handler->readMusicName(12, error), QString("Kept song"));
            QVERIFY(!error);
            const KyMusicPtr back = rig.handler->readMusic(12, error);
            QVERIFY(back && !error);
            QByteArray renamed = music->toKyMusicBinary();
            // The stored name is filled up with zero bytes to the 32 of its field. The rest of the
            // music must be as it was written.
            renamed.replace(164, 32, QByteArray("Kept song").leftJustified(32, '\0'));
            QCOMPARE(back->toKyMusicBinary(), renamed);
            const KySoundPtr soundBack = rig.handler->readSound(soundSlot);
            QVERIFY(soundBack);
            QCOMPARE(soundBack->getName(), sound->getName());
            QVERIFY(rig.errors.isEmpty());
        }
        // Another model's memory, or a damaged one, is refused and the instrument starts empty.
        KySimInstrument other(which == KySimInstrument::Model_Pro ? KySimInstrument::Model_S
                                                                  : KySimInstrument::Model_Pro);
        // A refusal must also leave the instrument untouched: its user register still consists of
        // 16 zero bytes, with no trace of "alice".
        QVERIFY(!other.keepMemoryIn(memory));
        QVERIFY(other.registerBytes(UsbMessages::INFORMATIONS_USER).count('\0') == 16);
        QFile damaged(memory);
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        // Cutting the file in half leaves its beginning intact, so the damage has to be noticed
        // from what is absent at the end.
        QVERIFY(damaged.resize(damaged.size() / 2));
        damaged.close();
        // This one is of the right model, so the refusal can only come from the damage. Neither
        // the sound nor the music may be taken over from the half that is left.
        KySimInstrument fresh(which);
        QVERIFY(!fresh.keepMemoryIn(memory));
        QVERIFY(!fresh.hasSound(soundSlot));
        QVERIFY(fresh.music(12).isEmpty());
    }

    // Musics, sounds and the soundbank need protocol 1: nothing is sent under protocol 0.
    void protocolZeroRefusesContent()
    {
        SimRig rig(KySimInstrument::Model_S, 0);
        QVERIFY(rig.start());
        QCOMPARE(rig.handler->init(), 0);
        rig.instrument->clearLog();
        bool error = false;
        QVERIFY(rig.handler->readMusicsDisplayData().isEmpty());
        // A refused read gives a null row, unlike the empty row of a free slot, so the caller can
        // tell "not known" from "nothing there".
        QVERIFY(rig.handler->readMusicDisplayData(0).isNull());
        QVERIFY(!rig.handler->readMusic(0, error));
        // The flag was false before, so the refused read must have set it.
        QVERIFY(error);
        QVERIFY(!rig.handler->writeMusic(QByteArray(100, 'm'), 0));
        QVERIFY(rig.handler->readSoundsDisplayData().isEmpty());
        QVERIFY(rig.handler->readSoundDisplayData(0).isNull());
        QVERIFY(!rig.handler->readSound(0));
        QVERIFY(!rig.handler->writeSound(soundImage(10), QByteArray(), QByteArray(), 0));
        QVERIFY(!rig.handler->clearSound(0, true));
        QVERIFY(!rig.handler->updateSoundbank(QByteArray(10, 's'), false));
        QVERIFY(!rig.handler->updateInstrumentMapping(QByteArray(), QByteArray()));
        // The refusals are decided in the handler before any message is built, and they are not
        // reported as communication errors either.
        QVERIFY(rig.instrument->log().isEmpty());
        QVERIFY(rig.errors.isEmpty());
    }

    void proMemoryMap()
    {
        SimRig rig(KySimInstrument::Model_Pro);
        QVERIFY(rig.start());
        QCOMPARE(rig.handler->init(), 0);
        rig.instrument->setSound(5, soundImage(10, 0, "slot sixty-three"));
        // The Pro's map has one byte per block, holding the device slot or 0xFF for a free one.
        // These 7 bytes and the 2041 below make 2048.
        QByteArray map = hex("ffff050505aabb");
        map.append(QByteArray(2041, char(0xFF)));
        const QList<MemoryMappingChunk> chunks = rig.handler->parseSoundsMemoryMapping(map);
        // Runs of equal bytes become one chunk. Device slot 5 is shown as software slot 63 with
        // its name read from the instrument. The bytes aa and bb both appear as 0xAAAA but stay
        // two chunks, since the runs are formed on the raw bytes.
        const QList<MemoryMappingChunk> expected{{0xFFFF, 2, QString()},
                                                 {63, 3, "slot sixty-three"},
                                                 {0xAAAA, 1, QString()},
                                                 {0xAAAA, 1, QString()},
                                                 {0xFFFF, 2041, QString()}};
        QCOMPARE(chunks, expected);
        // Byte 0x80 keeps its value 128 and gets a fixed name.
        QCOMPARE(rig.handler->parseSoundsMemoryMapping(hex("80")),
                 (QList<MemoryMappingChunk>{{128, 1, "system ze-vorod"}}));
        QCOMPARE(rig.handler->parseSoundsMemoryMapping(hex("06")), // software 64, empty name
                 (QList<MemoryMappingChunk>{{64, 1, "unknown"}}));
        // An empty map gives one free chunk of size 0 here, while the S model's form gives an
        // empty list.
        QCOMPARE(rig.handler->parseSoundsMemoryMapping(QByteArray()),
                 (QList<MemoryMappingChunk>{{0xFFFF, 0, QString()}}));
        // read from the instrument: 2048 bytes in pieces of 508
        rig.instrument->clearLog();
        const QList<MemoryMappingChunk> live = rig.handler->readSoundsMemoryMapping();
        // 2048 bytes in pieces of 508 need 5 reads, the last one of 16 bytes. The sixth message
        // fetches the name of the only sound.
        QCOMPARE(rig.instrument->log().size(), 5 + 1);
        QCOMPARE(live.size(), 3);
        QCOMPARE(live[1], MemoryMappingChunk(63, 1, "slot sixty-three"));
    }

    void sMemoryMap()
    {
        SimRig rig(KySimInstrument::Model_S);
        QVERIFY(rig.start());
        QCOMPARE(rig.handler->init(), 0);
        rig.instrument->setSound(3, soundImage(10, 0, "three"));
        // The S model's map consists of 8-byte records: a little-endian slot number followed by a
        // signed little-endian size in bytes.
        auto record = [](quint32 id, qint32 size) {
            QByteArray r(8, '\0');
            qToLittleEndian(id, r.data());
            qToLittleEndian(size, r.data() + 4);
            return r;
        };
        // Sizes are counted in units of 128 bytes, rounded down: 640 gives 5, 256 gives 2 and 100
        // gives 0. 0xFFFFFFFF is shown as free and 0xDDDD as 0xAAAA. From the negative size on no
        // record reaches the result, not even the valid repeat of slot 3 at the end.
        const QByteArray map = record(3, 640) + record(0xFFFFFFFF, 256) + record(0xDDDD, 128) +
                               record(600, 100) + record(4, -5) + record(0xFEFEFEFE, 999) + record(3, 640);
        const QList<MemoryMappingChunk> expected{
            {3, 5, "three"}, {0xFFFF, 2, QString()}, {0xAAAA, 1, QString()}, {600, 0, "system ze-vorod"}};
        QCOMPARE(rig.handler->parseSoundsMemoryMapping(map), expected);
        // The next request fails, and that is the name read of slot 200. The chunk is kept and
        // gets a name made from its number.
        rig.instrument->armFault(KySimInstrument::Fault_ErrorCode, 0, 0);
        QCOMPARE(rig.handler->parseSoundsMemoryMapping(record(200, 128)),
                 (QList<MemoryMappingChunk>{{200, 1, "ze-vorod 200"}}));
        QVERIFY(rig.handler->parseSoundsMemoryMapping(QByteArray()).isEmpty());

        QCOMPARE(QString::fromUtf8(MemoryMappingChunk::listToJson({}).toJson(QJsonDocument::Compact)),
                 QStringLiteral("[]"));
        // QJsonObject keeps its keys sorted, so the compact text has a fixed order and can be
        // compared as a string.
        QCOMPARE(
            QString::fromUtf8(
                MemoryMappingChunk::listToJson({{0xFFFF, 2041, QString()}}).toJson(QJsonDocument::Compact)),
            QStringLiteral("[{\"id\":65535,\"name\":\"\",\"size\":2041}]"));

        // Under protocol 0 the map is not available, and the handler answers with an empty list.
        rig.handler->setProtocol(0);
        QVERIFY(rig.handler->readSoundsMemoryMapping().isEmpty());
    }

    // A soundbank flash: init with the size in words, pieces, close; at most 1000 values.
    void soundbankFlash_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("init");
        QTest::newRow("S empty header") << int(KySimInstrument::Model_S) << 1581056 << hex("ff00000c");
        QTest::newRow("Pro empty header") << int(KySimInstrument::Model_Pro) << 1179648 << hex("ff000009");
        // Even without data the flash consists of an opening and a closing message, so the log
        // must hold exactly 2 entries.
        QTest::newRow("empty") << int(KySimInstrument::Model_S) << 0 << hex("ff000000");
    }
    void soundbankFlash()
    {
        QFETCH(int, model);
        QFETCH(int, size);
        QFETCH(QByteArray, init);
        // The braces matter: with parentheses this line would declare a function taking a
        // parameter named model.
        SimRig rig{KySimInstrument::Model(model)};
        QVERIFY(rig.start());
        QCOMPARE(rig.handler->init(), 0);
        // A sound is put in place so that the erase requested by the second argument of
        // updateSoundbank() can be seen.
        rig.instrument->setSound(1, soundImage(10));
        rig.instrument->clearLog();
        QList<int> values;
        QStringList texts;
        connect(rig.handler.get(), &USBDeviceHandler::progressValueChanged, this,
                [&](int v) { values.append(v); });
        connect(rig.handler.get(), &USBDeviceHandler::progressTextChanged, this,
                [&](const QString &t) { texts.append(t); });
        QByteArray soundbank(size, '\0');
        for (int i = 0; i < size; i += 97)
            soundbank[i] = char(i);
        QVERIFY(rig.handler->updateSoundbank(soundbank, true));
        const auto log = rig.instrument->log();
        QCOMPARE(log.first().request.mid(4), init);
        QCOMPARE(log.first().timeoutMs, 0u);
        // Pieces hold 504 bytes. The S image of 1581056 bytes takes 3137 full pieces and one of 8,
        // which with the opening and closing messages makes 3140.
        QCOMPARE(log.size(), 2 + (size + 503) / 504);
        QCOMPARE(log.last().request.mid(4), hex("ffffffff"));
        // There are more pieces than values: the 3138 pieces of the S image may not produce more
        // than 1000 progress signals.
        QVERIFY(values.size() <= 1000);
        QCOMPARE(texts.last(), QStringLiteral("All ze-vorods have been erased!"));
        QCOMPARE(rig.instrument->soundbank(), soundbank);
        QVERIFY(!rig.instrument->hasSound(1));
        // Each value must exceed the one before, so a piece that does not move the progress on
        // sends no signal.
        for (int i = 1; i < values.size(); ++i)
            QVERIFY(values[i] > values[i - 1]);

        // and back: the dump reads what was flashed
        QTemporaryDir dir;
        const QString path = dir.filePath("sb.bin");
        QVERIFY(rig.handler->dumpSoundbank(path));
        QFile dumped(path);
        QVERIFY(dumped.open(QIODevice::ReadOnly));
        QCOMPARE(dumped.readAll(), soundbank);
    }

    void soundbankVersionFollowsTheImage_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QString>("version");
        QTest::newRow("release 13") << KySimInstrument::soundbankImage(13, 70000) << "13.0.0";
        QTest::newRow("release 9") << KySimInstrument::soundbankImage(9, 1000) << "9.0.0";
        // The erased image (every byte 0xFF) holds no soundbank of any version.
        QTest::newRow("erased") << QByteArray(1581056, '\xff') << "0.0.0";
    }
    // Like a real instrument, the simulated one reports the soundbank it holds: once one is
    // flashed, the version of that image, still after it is switched off and on.
    void soundbankVersionFollowsTheImage()
    {
        QFETCH(QByteArray, image);
        QFETCH(QString, version);
        QTemporaryDir home;
        const QString memory = home.filePath(QStringLiteral("simulated-instrument-s.bin"));
        SimRig rig(KySimInstrument::Model_S);
        // The memory file is attached before the rig starts, so the flash below is already part of
        // what gets stored.
        QVERIFY(rig.instrument->keepMemoryIn(memory));
        QVERIFY(rig.start());
        QCOMPARE(rig.handler->init(), 0);
        // The state before the flash. None of the table's images has this number, so a stale value
        // cannot pass.
        QCOMPARE(rig.handler->getSoundbankVersion().toString(), QStringLiteral("12.0.0"));
        QVERIFY(rig.handler->updateSoundbank(image, false));
        // The handler keeps the number it last read, so it has to ask again after the flash before
        // getSoundbankVersion() is compared.
        QVERIFY(rig.handler->readSoundbankVersion());
        QCOMPARE(rig.handler->getSoundbankVersion().toString(), version);
        QVERIFY(rig.instrument->storeMemory());
        // A new instrument on the same file plays the part of switching off and on: what it knows
        // can only come from the stored memory.
        KySimInstrument again(KySimInstrument::Model_S);
        QVERIFY(again.keepMemoryIn(memory));
        // The register holds the major number as four decimal digits: "13.0.0" is stored as 0013,
        // and the erased image gives 0000.
        QCOMPARE(again.registerBytes(UsbMessages::INFORMATIONS_VERSION_SOUNDBANK),
                 QByteArray::number(version.section('.', 0, 0).toInt()).rightJustified(4, '0'));
    }

    void soundbankFlashFailures()
    {
        SimRig rig(KySimInstrument::Model_S);
        QVERIFY(rig.start());
        QCOMPARE(rig.handler->init(), 0);
        QStringList texts;
        connect(rig.handler.get(), &USBDeviceHandler::progressTextChanged, this,
                [&](const QString &t) { texts.append(t); });
        // With a count of 0 the very first request fails, which is the opening message, so no data
        // has been sent.
        rig.instrument->armFault(KySimInstrument::Fault_ErrorCode, 0, 99);
        QVERIFY(!rig.handler->updateSoundbank(QByteArray(5000, 'x'), false));
        QCOMPARE(texts.last(), QStringLiteral("Init failed!"));
        // Three requests pass before the timeout. The 5000 bytes need 10 pieces, so the fault
        // falls among them and the flash is reported as failed, not the opening.
        rig.instrument->armFault(KySimInstrument::Fault_KyUsbTimeout, 3);
        QVERIFY(!rig.handler->updateSoundbank(QByteArray(5000, 'x'), false));
        QCOMPARE(texts.last(), QStringLiteral("Flash failed!"));
        QVERIFY(rig.errors.last().startsWith("USB communication error (E0007)."));
    }

    void instrumentMapping()
    {
        SimRig rig(KySimInstrument::Model_Pro);
        QVERIFY(rig.start());
        QCOMPARE(rig.handler->init(), 0);
        rig.instrument->clearLog();
        QList<int> values;
        QStringList texts;
        connect(rig.handler.get(), &USBDeviceHandler::progressValueChanged, this,
                [&](int v) { values.append(v); });
        connect(rig.handler.get(), &USBDeviceHandler::progressTextChanged, this,
                [&](const QString &t) { texts.append(t); });
        // One keyboard has the right size and the other is a byte short. Both are checked before
        // anything is sent, so a valid left half is not written alone.
        QVERIFY(!rig.handler->updateInstrumentMapping(QByteArray(3712, 'l'), QByteArray(3711, 'r')));
        QVERIFY(rig.instrument->log().isEmpty());
        QCOMPARE(texts.last(), QStringLiteral("Failed (wrong file size)!"));
        QByteArray left(3712, '\0'), right(3712, '\0');
        for (int i = 0; i < left.size(); ++i) {
            // The two patterns differ, so writing one keyboard's data to the other would be
            // noticed.
            left[i] = char(i);
            right[i] = char(i * 3);
        }
        QVERIFY(rig.handler->updateInstrumentMapping(left, right));
        // Each keyboard takes 58 steps of 64 bytes, 3712 in all. Both together make the 116 that
        // ends the progress, at two messages a step.
        QCOMPARE(rig.instrument->log().size(), 232);
        QCOMPARE(values.last(), 116);
        QVERIFY(texts.contains("Left Keyboard (0/58)"));
        QVERIFY(texts.contains("Right Keyboard (58/58)"));
        QCOMPARE(rig.instrument->keyboardMapping(0), left);
        QCOMPARE(rig.instrument->keyboardMapping(1), right);
    }

    void perSlotRecords()
    {
        SimRig rig(KySimInstrument::Model_S);
        QVERIFY(rig.start());
        QCOMPARE(rig.handler->init(), 0);
        // The three types decide which records apply: percussion in slot 3, a sample sound in slot
        // 7 and a harmonic one in slot 9.
        rig.instrument->setSound(3, soundImage(10, 1));
        rig.instrument->setSound(7, soundImage(10, 2));
        rig.instrument->setSound(9, soundImage(10, 0));
        // Records of 1888 bytes without slot numbers: the first goes to the first occupied slot,
        // the second to the next. There are only two for three sounds, so slot 9 keeps the presets
        // it has.
        QByteArray presets(2 * 1888, '\0');
        for (int i = 0; i < presets.size(); ++i)
            presets[i] = char(i / 7);
        // A slot whose state cannot be read stops the flash: the records would land on the
        // wrong sounds.
        const QByteArray before = rig.instrument->sound(3).originalPresets;
        // The first request asks about a slot and is the one that fails. Taking that slot for
        // empty would move each later record to another sound.
        rig.instrument->armFault(KySimInstrument::Fault_ErrorCode, 0, 1);
        QVERIFY(!rig.handler->updateAllPresets(presets));
        QCOMPARE(rig.instrument->sound(3).originalPresets, before);
        QVERIFY(rig.handler->updateAllPresets(presets));
        QCOMPARE(rig.instrument->sound(3).originalPresets, presets.left(1888));
        QCOMPARE(rig.instrument->sound(7).originalPresets, presets.mid(1888));

        QTemporaryDir dir;
        QVERIFY(rig.handler->dumpPresets(dir.filePath("p.bin")));
        QFile p(dir.filePath("p.bin"));
        QVERIFY(p.open(QIODevice::ReadOnly));
        // The dump covers all the occupied slots, so the untouched presets of slot 9 follow the
        // two records that were flashed.
        QCOMPARE(p.readAll(), presets + rig.instrument->sound(9).originalPresets);

        // A mapping record has 5376 bytes. As with the presets, they are handed out in slot order,
        // here to slots 3 and 7.
        QByteArray mappings(2 * 5376, 'q');
        for (int slot : {3, 7}) {
            // Setting the flag at offset 32 + 14 = 46 needs a changed copy of the image, which is
            // then put back into the same slot.
            QByteArray image = rig.instrument->sound(slot).image;
            image[32 + 14] = 1; // has a key map
            rig.instrument->setSound(slot, image);
        }
        QVERIFY(rig.handler->updateAllMappings(mappings));
        QCOMPARE(rig.instrument->sound(3).mapping, mappings.left(5376));
        QCOMPARE(rig.instrument->sound(7).mapping, mappings.mid(5376));
        QVERIFY(rig.instrument->sound(9).mapping.isEmpty());
        QVERIFY(rig.handler->dumpMappings(dir.filePath("m.bin")));
        QFile m(dir.filePath("m.bin"));
        QVERIFY(m.open(QIODevice::ReadOnly));
        QCOMPARE(m.size(), qint64(2 * 5376)); // percussion 3 and sample 7; harmonic 9 left out
    }

    // No percussion or sample sound: an empty file, no division by zero; a Pro's
    // slots end at 116.
    void dumpMappingsWithNothingToDump()
    {
        SimRig pro(KySimInstrument::Model_Pro);
        QVERIFY(pro.start());
        QCOMPARE(pro.handler->init(), 0);
        // A harmonic sound only: the slot is occupied, yet has nothing for a mappings dump.
        pro.instrument->setSound(0, soundImage(10, 0));
        pro.instrument->clearLog();
        QTemporaryDir dir;
        QList<int> values;
        connect(pro.handler.get(), &USBDeviceHandler::progressValueChanged, this,
                [&](int v) { values.append(v); });
        QVERIFY(pro.handler->dumpMappings(dir.filePath("none.bin")));
        QCOMPARE(QFileInfo(dir.filePath("none.bin")).size(), qint64(0));
        // With no sound to count there is no total to measure progress against, so no value may be
        // sent.
        QVERIFY(values.isEmpty());
        // two passes over the 116 slots, one type read for the occupied one in each
        QCOMPARE(pro.instrument->log().size(), 2 * 116 + 2);
        QVERIFY(pro.errors.isEmpty());
    }

    void dumpsAndDiagnostic_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QStringList>("files");
        // The Pro's diagnostic has no m3infos.bin. The names are in alphabetical order, as the
        // folder listing returns them.
        QTest::newRow("Pro") << int(KySimInstrument::Model_Pro)
                             << QStringList{"idvectortab.bin", "sndbkhdr.bin"};
        QTest::newRow("S") << int(KySimInstrument::Model_S)
                           << QStringList{"idvectortab.bin", "m3infos.bin", "sndbkhdr.bin"};
    }
    void dumpsAndDiagnostic()
    {
        QFETCH(int, model);
        QFETCH(QStringList, files);
        SimRig rig{KySimInstrument::Model(model)};
        QByteArray header(4096, '\0');
        for (int i = 0; i < header.size(); ++i)
            header[i] = char(i * 5);
        rig.instrument->setArea(UsbMessages::UPDATE_GET_HEADER_SNDBK, header);
        rig.instrument->setArea(UsbMessages::UPDATE_GET_M3INFOS, QByteArray(300, 'i'));
        QVERIFY(rig.start());
        QCOMPARE(rig.handler->init(), 0);
        QList<int> values;
        connect(rig.handler.get(), &USBDeviceHandler::progressValueChanged, this,
                [&](int v) { values.append(v); });
        QTemporaryDir dir;
        rig.instrument->clearLog();
        QVERIFY(rig.handler->dumpHeader(dir.filePath("h.bin")));
        // The 4096 bytes are read in 9 pieces of up to 508, the last one of 32, after one message
        // that comes first.
        QCOMPARE(rig.instrument->log().size(), 1 + 9);
        // Progress is in thousandths, rounded down: after one piece 508 * 1000 / 4096 = 124, after
        // eight 4064 * 1000 / 4096 = 992. The ninth piece completes the dump and adds no value.
        QCOMPARE(values, (QList<int>{124, 248, 372, 496, 620, 744, 868, 992}));
        QVERIFY(rig.handler->dumpDiagnostic(dir.path()));
        QStringList written = QDir(dir.path()).entryList(QDir::Files);
        // The header dump made above lies in the same folder and is not part of the diagnostic.
        written.removeAll("h.bin");
        QCOMPARE(written, files);
        QFile map(dir.filePath("idvectortab.bin"));
        QVERIFY(map.open(QIODevice::ReadOnly));
        QCOMPARE(map.readAll(), rig.instrument->memoryMap());

        // a failing map read keeps only the header dump
        QTemporaryDir second;
        // The header takes 10 requests, as counted above. Letting 11 pass therefore completes its
        // file and interrupts the one after it.
        rig.instrument->armFault(KySimInstrument::Fault_ErrorCode, 11, 0);
        QVERIFY(!rig.handler->dumpDiagnostic(second.path()));
        QCOMPARE(QDir(second.path()).entryList(QDir::Files), QStringList{"sndbkhdr.bin"});
        // The folder does not exist, so the target cannot be created and the dump has to report
        // failure.
        QVERIFY(!rig.handler->dumpM3Infos(dir.filePath("missing/m3.bin")));
    }

    // A dump that fails part way, by the instrument or by the disk, leaves the target as it
    // was and no temporary file; each file of a diagnostic is whole, new or earlier.
    void failedDumpsKeepTheTarget_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("atLastRequest");
        QTest::addColumn<bool>("earlier");
        // Plain int copies, so that the fault values and DiskFull fit in the same column.
        const int unplug = KySimInstrument::Fault_Unplug;
        const int error = KySimInstrument::Fault_ErrorCode;
        QTest::newRow("soundbank, unplugged") << int(SoundbankDump) << unplug << false << true;
        QTest::newRow("soundbank, error at last piece") << int(SoundbankDump) << error << true << false;
        QTest::newRow("soundbank, disk full") << int(SoundbankDump) << DiskFull << false << true;
        QTest::newRow("presets, error") << int(PresetsDump) << error << false << true;
        QTest::newRow("presets, disk full") << int(PresetsDump) << DiskFull << false << false;
        // The last requests ask whether the last slots hold a sound.
        QTest::newRow("presets, error at last slot check") << int(PresetsDump) << error << true << true;
        QTest::newRow("mappings, error at last slot check") << int(MappingsDump) << error << true << false;
        QTest::newRow("mappings, unplugged") << int(MappingsDump) << unplug << false << false;
        QTest::newRow("mappings, disk full") << int(MappingsDump) << DiskFull << false << true;
        QTest::newRow("header, error") << int(HeaderDump) << error << false << true;
        QTest::newRow("header, disk full") << int(HeaderDump) << DiskFull << false << true;
        QTest::newRow("m3 infos, unplugged at last piece") << int(M3InfosDump) << unplug << true << true;
        QTest::newRow("id table, error") << int(IdTableDump) << error << false << true;
        QTest::newRow("id table, disk full") << int(IdTableDump) << DiskFull << false << false;
        QTest::newRow("diagnostic, error") << int(DiagnosticDump) << error << false << true;
        QTest::newRow("diagnostic, unplugged at last piece") << int(DiagnosticDump) << unplug << true << true;
        QTest::newRow("diagnostic, disk full") << int(DiagnosticDump) << DiskFull << false << false;
    }
    void failedDumpsKeepTheTarget()
    {
        QFETCH(int, kind);
        QFETCH(int, fault);
        QFETCH(bool, atLastRequest);
        QFETCH(bool, earlier);
        SimRig rig(KySimInstrument::Model_S);
        rig.instrument->setArea(UsbMessages::UPDATE_GET_HEADER_SNDBK, headerArea());
        rig.instrument->setArea(UsbMessages::UPDATE_GET_M3INFOS, m3InfosArea());
        // The second term grows every 256 bytes, so even a piece displaced by a multiple of 256
        // changes the content.
        QByteArray soundbank(40000, '\0');
        for (int i = 0; i < soundbank.size(); ++i)
            soundbank[i] = char(i * 7 + i / 256);
        rig.instrument->setSoundbank(soundbank);
        // Slots 3 and 7 get mappings and slot 9 none, in line with what dumpFiles() expects of
        // each dump.
        rig.instrument->setSound(3, soundImage(10, 1), QByteArray(5376, 'p'));
        rig.instrument->setSound(7, soundImage(10, 2), QByteArray(5376, 's'));
        rig.instrument->setSound(9, soundImage(10, 0));
        QVERIFY(rig.start());
        QCOMPARE(rig.handler->init(), 0);
        // Taken once, before the faults, because neither a good nor a failed dump may change what
        // the instrument holds.
        const QMap<QString, QByteArray> whole = dumpFiles(*rig.instrument, kind);
        const QByteArray old("an earlier dump");
        QTemporaryDir dir;
        const bool folder = kind == DiagnosticDump;
        // A diagnostic is given the folder itself and the other kinds a dump.bin inside it, so the
        // files of every kind can be checked in the same way.
        auto target = [&](const QString &sub) {
            return folder ? dir.filePath(sub) : dir.filePath(sub + "/dump.bin");
        };

        // a whole dump replaces an earlier one
        QVERIFY(QDir(dir.path()).mkpath("ok") && QDir(dir.path()).mkpath("failed"));
        for (const QString &name : whole.keys())
            QVERIFY(writeAll(dir.filePath("ok/" + name), old));
        // The successful run also measures how many requests this kind of dump takes. The fault is
        // placed from that number further down, so no count has to be kept by hand.
        const int before = rig.instrument->requestCount();
        QVERIFY(runDump(*rig.handler, kind, target("ok")));
        const int requests = rig.instrument->requestCount() - before;
        // Hidden files are listed too, so a temporary file with a leading dot would be found.
        QCOMPARE(QDir(dir.filePath("ok")).entryList(QDir::Files | QDir::Hidden), QStringList(whole.keys()));
        for (auto it = whole.begin(); it != whole.end(); ++it) {
            // readAll() returns nothing for a missing file, so an empty expectation would let the
            // next comparison pass without a file.
            QVERIFY(!it.value().isEmpty());
            QCOMPARE(readAll(dir.filePath("ok/" + it.key())), it.value());
        }

        if (earlier) {
            for (const QString &name : whole.keys())
                QVERIFY(writeAll(dir.filePath("failed/" + name), old));
        }
        if (fault == DiskFull) {
            // Half the size of the smallest file makes sure that none of them fits, including each
            // file of a diagnostic.
            int smallest = INT_MAX;
            for (const QByteArray &bytes : whole)
                smallest = qMin(smallest, bytes.size());
            // Lives until the end of this block, so the limit is lifted again before the results
            // are examined.
            FileSizeLimit limit(rlim_t(smallest / 2));
            QVERIFY(limit.ok());
            QVERIFY(!runDump(*rig.handler, kind, target("failed")));
        } else {
            // With 80 requests, for instance, the fault would strike after 40 or, for the last
            // one, after 79.
            rig.instrument->armFault(KySimInstrument::Fault(fault),
                                     atLastRequest ? requests - 1 : requests / 2, 5);
            QVERIFY(!runDump(*rig.handler, kind, target("failed")));
        }
        const QStringList left = QDir(dir.filePath("failed")).entryList(QDir::Files | QDir::Hidden);
        int renewed = 0;
        for (const QString &name : left) {
            // A name that no whole dump produces is a temporary file left behind.
            QVERIFY2(whole.contains(name), qPrintable(name));
            const QByteArray bytes = readAll(dir.filePath("failed/" + name));
            // Each file found has to be the complete new dump or, where one existed, the untouched
            // earlier one. A diagnostic may have finished some of its files before the fault.
            if (bytes == whole.value(name))
                ++renewed;
            else if (earlier)
                QCOMPARE(bytes, old);
            else
                QFAIL(qPrintable(name + " is neither absent nor whole"));
        }
        // At least one file must not have been renewed. For the kinds that write one file this
        // means that the failed dump did not replace it.
        QVERIFY(renewed < whole.size());
        // Where earlier files existed they must all still be there, under their own names and with
        // nothing added.
        if (earlier)
            QCOMPARE(left, QStringList(whole.keys()));
    }

private:
    // Filled by initTestCase(); the tests that load a fixture depend on that having succeeded.
    SoundFixtures fixtures;
};

// Builds a QCoreApplication without any GUI, which is enough for the event loop that the waiting
// comparisons run.
QTEST_GUILESS_MAIN(TestKyZidurHandler)
#include "tst_kyzidurhandler.moc"
