// Samples, layers and whole ze-vorods in both layouts: the chip records, the
// binary format, the upgrade of old versions, and hostile input.
#include "KySound.h"
#include "KySoundUpgrade.h"
#include "SoundFixtures.h"

#include <QBuffer>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace {
constexpr int Info = 32; // sound_instr within the binary

// Unity note 40 and end note 60 are fixed because later checks rely on them; the fill character
// lets a test recognise a sample by its data.
QSharedPointer<KySample> sampleWith(int startNote, int bytes, char fill)
{
    auto sample = QSharedPointer<KySample>::create();
    sample->setStartNote(startNote);
    sample->setUnityNote(40);
    sample->setEndNote(60);
    sample->setData(QByteArray(bytes, fill));
    return sample;
}

// Note numbers run from 1 to 116 and then start again, so index 39 holds note 40. A count of 0
// gives an empty mapping, not a null one.
QSharedPointer<KyArray<KyNote>> notes(int count)
{
    auto mapping = QSharedPointer<KyArray<KyNote>>::create(-1);
    for (int i = 0; i < count; ++i) {
        auto note = QSharedPointer<KyNote>::create();
        note->setNote(i % 116 + 1);
        mapping->append(note);
    }
    return mapping;
}

// A sound of one layer holding the given samples, with both mappings.
QSharedPointer<KySound> soundWith(const QVector<QSharedPointer<KySample>> &samples, bool mappings = true)
{
    auto sound = QSharedPointer<KySound>::create();
    // Without this flag the sound reports size 0 and the writer refuses it, so it has to be set
    // before a built sound can be measured or written.
    sound->setHasSamplesDownloaded(true);
    sound->setCategory("bass");
    auto layer = QSharedPointer<KyLayer>::create();
    for (const auto &sample : samples)
        layer->getSampleArray()->append(sample);
    sound->getLayerArray()->append(layer);
    if (mappings) {
        sound->setMappingL(notes(KyNote::MappingLCount));
        sound->setMappingS(notes(KyNote::MappingSCount));
    }
    return sound;
}

// Reads four bytes as an unsigned little-endian number. The caller must keep offset + 4 within b.
quint32 le32(const QByteArray &b, int offset)
{
    return KyFields::getLE(reinterpret_cast<const quint8 *>(b.constData()) + offset, 4);
}
} // namespace

// Each slot ending in _data supplies the rows for the slot of the same name without the ending,
// which then runs once per row.
class tst_SoundBinary : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before the other slots and runs none of them if it fails, so no test
    // starts without its fixtures.
    void initTestCase() { QVERIFY(m_fixtures.generate()); }

    void spRecordGolden_data();
    void spRecordGolden();
    void sampleRecordDecoding();
    void sampleWriterChecksChildrenNotValues();
    void layerFromRecords();

    void soundSizeAndIdentity();
    void cleanMapping();
    void idCounterIsAtomic();

    void roundTripBothLayouts_data();
    void roundTripBothLayouts();
    void readsWhatWasStored();
    void headerAndTableLayout();
    void sampleOrderAndSplitLayers();
    void metadataAndSizeChecks();
    void headerOnly();
    void writerRefusals();

    void upgradeVersion3();
    void upgradeVersion2();
    void upgradeLeavesUntrustedLoops();

    void truncatedInput_data();
    void truncatedInput();
    void flippedBytes_data();
    void flippedBytes();
    void hostileCounts_data();
    void hostileCounts();

private:
    SoundFixtures m_fixtures;
};

void tst_SoundBinary::spRecordGolden_data()
{
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QString>("fixture");
    QTest::newRow("5000-series") << true << "sp_default_5000";
    QTest::newRow("3000-series") << false << "sp_default_3000";
}

// Compares the record of a default sample with the Python-built one, then decodes it again. The
// flag is not passed to fromBinary, so the loop type has to be recognised from the record itself.
void tst_SoundBinary::spRecordGolden()
{
    QFETCH(bool, flag);
    QFETCH(QString, fixture);
    KySample sample;
    const QByteArray sp = sample.spBinary(0, flag);
    COMPARE_BYTES(sp, m_fixtures.load(fixture));

    dsp_ip ip = structFrom<dsp_ip>(sample.ipBinary(0, 127));
    const auto back = KySample::fromBinary(ip, structFrom<dsp_sp>(sp), QByteArray());
    QVERIFY(back);
    QCOMPARE(int(back->getLoopType()),
             flag ? int(KySample::SND5000_OneShot) : int(KySample::SND3000_Forward));
    QCOMPARE(back->getEndNote(), 44); // unity note 1 + 43
    QCOMPARE(back->getVolumeAmplifier(), 255);
    QCOMPARE(back->getReleaseRate(), 90);
    QCOMPARE(back->getAttackLevel(), 63);
}

void tst_SoundBinary::sampleRecordDecoding()
{
    KySample sample;
    sample.setUnityNote(127);
    dsp_sp sp = structFrom<dsp_sp>(sample.spBinary(0, false));
    // The coarse-tune byte is 64 minus the unity note, wrapped to eight bits: 64 - 127 = -63,
    // stored as 193.
    QCOMPARE(int(sp.bytes[23]), 193);
    dsp_ip ip = structFrom<dsp_ip>(sample.ipBinary(0, 127));
    QCOMPARE(KySample::fromBinary(ip, sp, {})->getUnityNote(), 127);

    sp.bytes[22] = 1; // not a fine-tune byte of the chip
    QVERIFY(!KySample::fromBinary(ip, sp, {}));
    // 194 is an accepted fine-tune byte, so the refusal below can only come from byte 23.
    sp.bytes[22] = 194;
    sp.bytes[23] = 100; // between the two coarse ranges
    QVERIFY(!KySample::fromBinary(ip, sp, {}));

    sp.bytes[23] = 64 - 40;
    // The end note is capped at 43 above the unity note. Byte 23 now gives unity note 40, so the
    // stored 100 reads back as 83.
    ip.bytes[3] = 100;
    QCOMPARE(KySample::fromBinary(ip, sp, {})->getEndNote(), 83);

    // The setter returns false for 100 and the sample then holds 99, the highest entry, so a false
    // result does not mean that nothing usable is stored.
    QVERIFY(!sample.setFineTune(100)); // the chip table has 100 usable entries
    QCOMPARE(sample.getFineTune(), 99);
    QCOMPARE(quint8(sample.spBinary(0, false).at(22)), quint8(190));

    sample.setDecayLevel(0);
    // The mask picks out the top two bits of byte 53, which change with the decay level; the other
    // six bits are left out of the comparison.
    QCOMPARE(quint8(sample.spBinary(0, false).at(53)) & 0xC0, 0x80);
    sample.setDecayLevel(1);
    QCOMPARE(quint8(sample.spBinary(0, false).at(53)) & 0xC0, 0x40);

    // Loop points are stored in 16-bit words, so the odd byte position 5 becomes word 2 and reads
    // back as byte 4.
    sample.setLoopStart(5);
    const dsp_sp loop = structFrom<dsp_sp>(sample.spBinary(0, false));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(loop.bytes) + 26, 4), QByteArray::fromHex("00010102"));
    QCOMPARE(KySample::fromBinary(ip, loop, {})->getLoopStart(), 4);

    // Each conversion to chip form fills both halves, and its inverse must get 100 back from them
    // when given the same size and base. The second pair overwrites the values of the first.
    unsigned short first = 0, second = 0;
    KySample::loopEndReadableToDsp(100, 2000, first, second, KySample::WordBase);
    QCOMPARE(KySample::loopEndDspToReadable(first, second, 2000, KySample::WordBase), 100u);
    KySample::loopStartReadableToDsp(100, 2000, first, second, KySample::WordBase);
    QCOMPARE(KySample::loopStartDspToReadable(first, second, 2000, KySample::WordBase), 100u);
}

void tst_SoundBinary::sampleWriterChecksChildrenNotValues()
{
    // -1 is a legal loop point; only a missing child fails the record.
    KySample sample;
    QVERIFY(sample.setLoopStart(-1));
    QVERIFY(!sample.spBinary(0, false).isNull());
    // Putting a null pointer under the key takes the loop end away from the record, and the writer
    // answers with a null array instead of a partly filled one.
    sample.addChild(KySample::KeyLoopEnd, QSharedPointer<KyObject>());
    QVERIFY(sample.spBinary(0, false).isNull());
    // A second sample keeps the checks apart: here only the end note is missing, and it is the
    // other record that must be refused.
    KySample noNotes;
    noNotes.addChild(KySample::KeyEndNote, QSharedPointer<KyObject>());
    QVERIFY(noNotes.ipBinary(0, 127).isNull());
}

void tst_SoundBinary::layerFromRecords()
{
    // A layer without records is still a valid layer and gets the full velocity range.
    const auto empty = KyLayer::fromBinary({}, {}, {});
    QCOMPARE(empty->getMinVelocity(), 1);
    QCOMPARE(empty->getMaxVelocity(), 127);
    QCOMPARE(empty->getSampleArray()->count(), 0);

    KySample sample;
    const dsp_sp sp = structFrom<dsp_sp>(sample.spBinary(0, false));
    struct Case
    {
        int min, max, expectedMin, expectedMax;
    };
    // Velocities are stored from 0 but read from 1. A stored minimum of 0 reads as 1 and 126 as
    // 127, while 127 stays 127 instead of leaving the range; a stored maximum of 0 reads as 1.
    for (const Case &c :
         {Case{0, 127, 1, 127}, Case{126, 127, 127, 127}, Case{127, 127, 127, 127}, Case{0, 0, 1, 1}}) {
        const dsp_ip ip = structFrom<dsp_ip>(sample.ipBinary(quint8(c.min), quint8(c.max)));
        const auto layer = KyLayer::fromBinary({ip}, {sp}, {QByteArray(4, 'x')});
        QCOMPARE(layer->getMinVelocity(), c.expectedMin);
        QCOMPARE(layer->getMaxVelocity(), c.expectedMax);
    }
    // Records of one layer must agree on the velocity range. These two share the minimum but end
    // at 127 and 100, so no layer is built.
    const dsp_ip a = structFrom<dsp_ip>(sample.ipBinary(0, 127));
    const dsp_ip b = structFrom<dsp_ip>(sample.ipBinary(0, 100));
    QVERIFY(!KyLayer::fromBinary({a, b}, {sp, sp}, {QByteArray(2, 'a'), QByteArray(2, 'b')}));
}

void tst_SoundBinary::soundSizeAndIdentity()
{
    KySound sound;
    // Before its samples are downloaded a new sound counts as nothing at all; with the flag set,
    // even an empty one takes up the 1920-byte header.
    QCOMPARE(sound.size(), 0);
    sound.setHasSamplesDownloaded(true);
    QCOMPARE(sound.size(), 1920);
    QVERIFY(sound.isEmpty());

    const auto full = soundWith({sampleWith(1, 100, 'a'), sampleWith(2, 30, 'b')});
    // The terms are the header, 2 bytes of table for one layer, 90 bytes of records for each of
    // two samples, 130 bytes of sample data, and the mappings at 32 bytes a note: 116 * 32 = 3712
    // and 52 * 32 = 1664.
    QCOMPARE(full->size(), 1920 + 2 + 180 + 130 + 3712 + 1664);
    full->setMappingS(notes(0));
    QCOMPARE(full->size(), 1920 + 2 + 180 + 130 + 3712);
    QVERIFY(!full->isEmpty());

    QVERIFY(QMetaType::type("KySoundPtr") != QMetaType::UnknownType);
    QVERIFY(QMetaType::type("KySoundConstPtr") != QMetaType::UnknownType);
    // A lookup on the sound also reaches the children of its info object and, one level deeper, of
    // the instrument info. The qualified call skips any override, so it names the container that
    // really holds the child.
    QCOMPARE(full->getChild("Name"), full->getInfo()->KyContainer::getChild("Name"));
    QCOMPARE(full->getChild("Octave"), full->getInfo()->getInstrumentInfo()->getChild("Octave"));
    QVERIFY(full->getChild("LayerArray"));

    // These values must all survive cloning, so a new field of this kind needs the same check
    // here.
    full->setDatabaseId(12);
    full->setLists({"favourites"});
    full->setIndexInDevice(3);
    full->setDeviceSerialNumber("SN1");
    full->setDefaultSlotL(7);
    full->setAssociatedGameId(9);
    full->setIsFromCommunity(true);
    const auto copy = full->cloneAs<KySound>();
    QCOMPARE(copy->databaseId(), 12);
    QCOMPARE(copy->lists(), QStringList{"favourites"});
    QCOMPARE(copy->indexInDevice(), 3);
    QCOMPARE(copy->deviceSerialNumber(), QStringLiteral("SN1"));
    QCOMPARE(copy->getDefaultSlotL(), 7);
    QCOMPARE(copy->getAssociatedGameId(), 9);
    QVERIFY(copy->getIsFromCommunity());
    // The clone has to be deep: setting 99 in its sample must leave the original at 40, even
    // though layers and samples are held by shared pointers.
    copy->getLayerArray()->at(0)->getSampleArray()->at(0)->setUnityNote(99);
    QCOMPARE(full->getLayerArray()->at(0)->getSampleArray()->at(0)->getUnityNote(), 40);
}

void tst_SoundBinary::cleanMapping()
{
    const auto sound = soundWith({sampleWith(40, 4, 'a')});
    // This pointer is kept across both cleaning calls, so the checks also require the note to be
    // reset in place and not replaced by a new object.
    auto noteL = sound->getMappingL()->at(39);
    QCOMPARE(noteL->getNote(), 40);
    noteL->setName("snare");
    noteL->setNoteGM(38);
    // A sample still starts at key 40, so cleaning that key must leave its name alone.
    sound->cleanMappingForSpecificKey(40);
    QCOMPARE(noteL->getName(), QStringLiteral("snare"));

    // With the only sample moved up to 41, key 40 has no sample left. The same call must now reset
    // its entry in both mappings.
    sound->getLayerArray()->at(0)->getSampleArray()->at(0)->setStartNote(41);
    sound->getMappingS()->at(39)->setIsExclusive(true);
    sound->cleanMappingForSpecificKey(40);
    QCOMPARE(noteL->getName(), QStringLiteral(""));
    QCOMPARE(noteL->getNoteGM(), 0);
    QVERIFY(!sound->getMappingS()->at(39)->getIsExclusive());
}

void tst_SoundBinary::idCounterIsAtomic()
{
    const int first = KySound::currentGlobalID();
    QCOMPARE(KySound::currentGlobalID(), first + 1);
    // The first id lies within an hour of the current time in seconds, which shows that the
    // counter starts from the clock and not from a constant. The subtraction is done in 64 bits.
    QVERIFY(qAbs(qint64(first) - QDateTime::currentDateTimeUtc().toSecsSinceEpoch()) < 3600);

    // Four threads draw ids at once; no id is handed out twice.
    constexpr int perThread = 2000;
    // Every thread appends to its own list, so collecting the ids adds no locking that could hide
    // a race in the counter.
    QVector<QVector<int>> drawn(4);
    QVector<QThread *> threads;
    for (int t = 0; t < 4; ++t) {
        threads << QThread::create([&drawn, t] {
            for (int i = 0; i < perThread; ++i)
                drawn[t].append(KySound::currentGlobalID());
        });
        threads.last()->start();
    }
    // All threads must have ended before the lists are read, and a QThread must not be deleted
    // while it is still running.
    for (QThread *thread : threads) {
        thread->wait();
        delete thread;
    }
    // A set drops repeated values, so it reaches 8000 entries only if every id was different.
    QSet<int> unique;
    for (const auto &ids : drawn)
        for (int id : ids)
            unique.insert(id);
    QCOMPARE(unique.size(), 4 * perThread);
}

// The flag has to match the layout of the fixture, because the bytes written with it are compared
// with the whole file.
void tst_SoundBinary::roundTripBothLayouts_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("flag");
    QTest::newRow("plain") << "sound_layout0" << false;
    QTest::newRow("5000-series") << "sound_layout1" << true;
    QTest::newRow("plain, no mappings") << "sound_layout0_nomap" << false;
    QTest::newRow("5000-series, no mappings") << "sound_layout1_nomap" << true;
}

void tst_SoundBinary::roundTripBothLayouts()
{
    QFETCH(QString, fixture);
    QFETCH(bool, flag);
    const QByteArray bytes = m_fixtures.load(fixture);
    const auto sound = KySound::fromBinary(bytes);
    QVERIFY(sound);
    COMPARE_BYTES(sound->toBinary(flag), bytes);
    // size() counts the plain layout, while the field at offset 4 holds the real total. The
    // 5000-series layout is 2 bytes longer.
    QCOMPARE(qint64(sound->size() + (flag ? 2 : 0)), qint64(le32(bytes, 4)));

    // The pieces sent to an instrument are the same bytes.
    QByteArray header, table, ip, sp, data;
    QVERIFY(sound->headerIpSpSamplesBinary(flag, header, table, ip, sp, data));
    // Joining the pieces in this order, with mapping L before mapping S, must reproduce the file
    // exactly.
    COMPARE_BYTES(header + table + ip + sp + data + sound->mappingLBinary() + sound->mappingSBinary(), bytes);
}

void tst_SoundBinary::readsWhatWasStored()
{
    const auto sound = KySound::fromBinary(m_fixtures.load("sound_layout1"));
    QVERIFY(sound);
    QCOMPARE(sound->getName(), QStringLiteral("Test sound"));
    QCOMPARE(sound->getNameForDevice(), QStringLiteral("dev name"));
    QCOMPARE(sound->getCategory(), QStringLiteral("bass"));
    QCOMPARE(sound->getUserID(), 42);
    QCOMPARE(sound->getID(), 123456);
    QCOMPARE(sound->getInstrType(), InstrMapping::INSTR_PERCU);
    QCOMPARE(sound->getInfo()->getPresetNum(), 2);
    QCOMPARE(sound->getInfo()->getPresetArray()->at(3)->getName(), QStringLiteral("P3"));
    QVERIFY(sound->getHasSamplesDownloaded());

    const auto layers = sound->getLayerArray();
    QCOMPARE(layers->count(), 3);
    QCOMPARE(layers->at(0)->getMaxVelocity(), 63);
    QCOMPARE(layers->at(1)->getMinVelocity(), 64);
    // A layer without samples is kept in its place and not dropped on reading.
    QCOMPARE(layers->at(2)->getSampleArray()->count(), 0);
    const auto second = layers->at(0)->getSampleArray()->at(1);
    QCOMPARE(second->getFineTune(), 99);
    QCOMPARE(second->getUnityNote(), 50);
    QCOMPARE(second->getLoopEnd(), 62);
    QCOMPARE(second->getData().size(), 64);
    QCOMPARE(layers->at(1)->getSampleArray()->at(0)->getVolumeAmplifier(), 12);

    QCOMPARE(sound->getMappingL()->count(), 116);
    QCOMPARE(sound->getMappingS()->count(), 52);
    QCOMPARE(sound->getMappingL()->at(0)->getName(), QStringLiteral("key 0"));
    QCOMPARE(sound->getMappingL()->at(115)->getNote(), 116);
    QCOMPARE(sound->getMappingS()->at(5)->getExclusiveNote(), 2);

    QVERIFY(KySound::fromBinary(m_fixtures.load("sound_5000_forward")));
}

void tst_SoundBinary::headerAndTableLayout()
{
    const auto sound = QSharedPointer<KySound>::create();
    sound->setHasSamplesDownloaded(true);
    sound->setCategory("bass");
    // Different sample counts, 3 and 5, make each layer recognisable in the table bytes below.
    for (int n : {3, 5}) {
        auto layer = QSharedPointer<KyLayer>::create();
        for (int i = 0; i < n; ++i)
            layer->getSampleArray()->append(sampleWith(i + 1, 2, 'x'));
        sound->getLayerArray()->append(layer);
    }
    QByteArray header, table, ip, sp, data;
    QVERIFY(sound->headerIpSpSamplesBinary(false, header, table, ip, sp, data));
    // Each layer takes two bytes, the first being its sample count. The second is 02 for the first
    // layer and 00 for the last.
    QCOMPARE(table, QByteArray::fromHex("03020500"));
    QCOMPARE(le32(header, 12), 0u); // no mappings
    QVERIFY(sound->headerIpSpSamplesBinary(true, header, table, ip, sp, data));
    // This layout puts the two bytes 40 02 in front, and the second byte of both layers is then
    // 00. That prefix is the 2-byte difference in size seen elsewhere.
    QCOMPARE(table, QByteArray::fromHex("400203000500"));

    const auto two = soundWith({sampleWith(1, 100, 'a'), sampleWith(2, 30, 'b')});
    // m is where the sample data ends, 1920 + 2 + 180 + 130 = 2232, and so also the mapping offset
    // expected at byte 12.
    const quint32 m = 1920 + 2 + 180 + 130;
    for (bool flag : {false, true}) {
        const QByteArray bytes = two->toBinary(flag);
        QCOMPARE(le32(bytes, 12), m + (flag ? 2 : 0));
        // Both mappings together add 3712 + 1664 = 5376 bytes, so the plain total is 7608.
        QCOMPARE(le32(bytes, 4), m + 5376 + (flag ? 2 : 0));
        // Offset 20 points to the metadata and is 0 when there is none.
        QCOMPARE(le32(bytes, 20), 0u);
        QCOMPARE(bytes.left(4), QByteArray("INST"));
        QCOMPARE(bytes.mid(16, 4), QByteArray("META"));
    }
    two->getMetadata()->append(new KyBinaryData(-1));
    two->getMetadata()->at(0)->setBinaryData("meta");
    const QByteArray withMeta = two->toBinary(false);
    // Metadata follows the announced size and is not counted in it, so its offset equals the size
    // field.
    QCOMPARE(le32(withMeta, 20), le32(withMeta, 4));
    QCOMPARE(withMeta.right(4), QByteArray("meta"));
}

void tst_SoundBinary::sampleOrderAndSplitLayers()
{
    // The start notes 50, 10 and 10 come back in ascending order, and of the two equal ones the
    // sample added later comes first: c, b, a.
    const auto sound = soundWith({sampleWith(50, 2, 'a'), sampleWith(10, 2, 'b'), sampleWith(10, 2, 'c')});
    const auto back = KySound::fromBinary(sound->toBinary(false));
    QVERIFY(back);
    const auto samples = back->getLayerArray()->at(0)->getSampleArray();
    QCOMPARE(samples->count(), 3);
    QCOMPARE(samples->at(0)->getData(), QByteArray("cc"));
    QCOMPARE(samples->at(1)->getData(), QByteArray("bb"));
    QCOMPARE(samples->at(2)->getData(), QByteArray("aa"));

    // KyLayer refuses records with different velocity ranges, but reading a whole sound sorts them
    // out: this fixture gives two layers whose ranges meet between 63 and 64.
    const auto split = KySound::fromBinary(m_fixtures.load("sound_split_layer"));
    QVERIFY(split);
    QCOMPARE(split->getLayerArray()->count(), 2);
    QCOMPARE(split->getLayerArray()->at(0)->getMinVelocity(), 1);
    QCOMPARE(split->getLayerArray()->at(0)->getMaxVelocity(), 63);
    QCOMPARE(split->getLayerArray()->at(1)->getMinVelocity(), 64);
}

void tst_SoundBinary::metadataAndSizeChecks()
{
    const QByteArray withMeta = m_fixtures.load("sound_metadata");
    const auto sound = KySound::fromBinary(withMeta);
    QVERIFY(sound);
    // Reading accepts this fixture but leaves the metadata list empty, so metadata does not
    // survive a read followed by a write.
    QCOMPARE(sound->getMetadata()->count(), 0);

    const QByteArray bytes = m_fixtures.load("sound_layout0");
    // The announced size decides: one byte too few is refused, while ten extra bytes after the end
    // are ignored.
    QVERIFY(!KySound::fromBinary(bytes.left(bytes.size() - 1)));
    QVERIFY(KySound::fromBinary(bytes + QByteArray(10, 'x')));

    // An empty slot is a valid result, a sound with no layers and size 0. Callers must tell it
    // apart from the null pointer that signals a failed read.
    const auto empty = KySound::fromBinary(m_fixtures.load("sound_empty_slot"));
    QVERIFY(empty);
    QVERIFY(!empty->getHasSamplesDownloaded());
    QCOMPARE(empty->getLayerArray()->count(), 0);
    QCOMPARE(empty->size(), 0);

    QBuffer file;
    file.setData(bytes);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(KySound::fromBinary(&file));
    // A device that delivers no bytes gives null, not an empty sound.
    QBuffer nothing;
    QVERIFY(nothing.open(QIODevice::ReadOnly));
    QVERIFY(!KySound::fromBinary(&nothing));
}

void tst_SoundBinary::headerOnly()
{
    const QByteArray bytes = m_fixtures.load("sound_layout1");
    // The header must be exactly 1920 bytes long; shorter and longer input are both refused.
    QVERIFY(!KySound::fromHeaderBinary(bytes.left(1919)));
    QVERIFY(!KySound::fromHeaderBinary(bytes.left(1921)));
    const auto sound = KySound::fromHeaderBinary(bytes.left(1920));
    QVERIFY(sound);
    QVERIFY(!sound->getHasSamplesDownloaded());
    // The size comes from the header even though no sample is present. It is given for the plain
    // layout, hence 2 less than the field of this 5000-series file.
    QCOMPARE(qint64(sound->size()), qint64(le32(bytes, 4)) - 2);
    QCOMPARE(sound->getName(), QStringLiteral("Test sound"));
    QVERIFY(KySound::fromHeaderBinary(m_fixtures.load("sound_empty_slot").left(1920)));

    // Known only by its header, the sound has nothing to write: its size field
    // would promise bytes that never follow.
    QByteArray header, table, ip, sp, data;
    QVERIFY(!sound->headerIpSpSamplesBinary(true, header, table, ip, sp, data));
    QVERIFY(sound->toBinary(false).isNull());
}

void tst_SoundBinary::writerRefusals()
{
    auto sound = soundWith({sampleWith(1, 4, 'a')});
    // Mapping L must hold 116 notes to be written. With 100 the whole sound is refused, not just
    // the mapping.
    sound->setMappingL(notes(100));
    sound->setMappingS(notes(52));
    QVERIFY(sound->toBinary(false).isNull());
    QVERIFY(sound->mappingLBinary().isNull());

    // One mapping without the other would be written and never read back.
    sound->setMappingL(notes(116));
    sound->setMappingS(notes(0));
    QVERIFY(sound->toBinary(false).isNull());

    auto crowded = soundWith({}, false);
    // Exactly MaxSamplesPerLayer samples still work; the one added afterwards goes over the limit.
    for (int i = 0; i < KySound::MaxSamplesPerLayer; ++i)
        crowded->getLayerArray()->at(0)->getSampleArray()->append(sampleWith(1, 2, 'x'));
    QVERIFY(!crowded->toBinary(false).isNull());
    crowded->getLayerArray()->at(0)->getSampleArray()->append(sampleWith(1, 2, 'x'));
    QVERIFY(crowded->toBinary(false).isNull());

    auto layered = soundWith({}, false);
    // soundWith already put one layer in, so this loop ends at MaxLayers + 1.
    for (int i = 0; i < KySound::MaxLayers; ++i)
        layered->getLayerArray()->append(QSharedPointer<KyLayer>::create());
    QVERIFY(layered->toBinary(false).isNull());

    auto nullSample = soundWith({sampleWith(1, 2, 'x')}, false);
    nullSample->getLayerArray()->at(0)->getSampleArray()->append(QSharedPointer<KySample>());
    QVERIFY(nullSample->toBinary(false).isNull());
    // A null sample makes the size -1, which is distinct from the 0 of a sound without downloaded
    // samples.
    QCOMPARE(nullSample->size(), -1);
}

void tst_SoundBinary::upgradeVersion3()
{
    QByteArray bytes = m_fixtures.load("sound_v3");
    // The presets begin 68 bytes into the instrument info and are 292 bytes apart, so preset 0 is
    // at 100 and preset 1 at 392.
    const int preset0 = Info + 68;
    const int preset1 = preset0 + 292;
    // The upgrade changes the stored value 1 to 7 and keeps 2, so each preset gets one of the two
    // cases.
    bytes[preset0 + 132] = 1;
    bytes[preset1 + 132] = 2;
    // The slider controllers 5 and 6 must come out as 27 and 28, both moved up by 22.
    bytes[preset0 + 39] = 5;
    bytes[preset0 + 40] = 6;
    const auto sound = KySound::fromBinary(bytes);
    QVERIFY(sound);
    const auto presets = sound->getInfo()->getPresetArray();
    QCOMPARE(presets->at(0)->getDelayOnOff(), 7);
    QCOMPARE(presets->at(1)->getDelayOnOff(), 2);
    QCOMPARE(presets->at(0)->getMidiCCSliderL(), 27);
    QCOMPARE(presets->at(0)->getMidiCCSliderR(), 28);
    QCOMPARE(sound->getSoftInstrVersion(), 4);
    // Loops and mapping S are version-3 content already.
    QCOMPARE(sound->getLayerArray()->at(0)->getSampleArray()->at(0)->getData().size(), 100);
    QCOMPARE(sound->getMappingS()->at(0)->getName(), QStringLiteral("S key 0"));

    QByteArray newer = m_fixtures.load("sound_layout0");
    // Byte 10 holds the version. A higher number than 4 is accepted and reported as 4, both for a
    // full read and for the header alone.
    newer[10] = 5;
    QCOMPARE(KySound::fromBinary(newer)->getSoftInstrVersion(), 4);
    QCOMPARE(KySound::fromHeaderBinary(newer.left(1920))->getSoftInstrVersion(), 4);
}

void tst_SoundBinary::upgradeVersion2()
{
    const QByteArray bytes = m_fixtures.load("sound_v2");
    // The sample data starts after the header, 2 bytes of layer table and the 90 bytes of records
    // for a single sample.
    const QByteArray original = bytes.mid(1920 + 2 + 90, 200);
    const auto sound = KySound::fromBinary(bytes);
    QVERIFY(sound);
    const auto sample = sound->getLayerArray()->at(0)->getSampleArray()->at(0);
    const QByteArray data = sample->getData();
    // The loop end names the last word of the loop, so a loop from 100 to 110 covers 12 bytes. Six
    // copies take 72 bytes in place of the 10 between the two points: 200 - 10 + 72 = 262.
    QCOMPARE(data.size(), 200 + 62);
    QCOMPARE(data.left(100), original.left(100));
    for (int i = 0; i < 6; ++i)
        QCOMPARE(data.mid(100 + 12 * i, 12), original.mid(100, 12));
    // The data after the copies continues from original offset 110, so the word at the old loop
    // end appears again there.
    QCOMPARE(data.mid(172), original.mid(110));
    QCOMPARE(sample->getLoopStart(), 100);
    // The new loop spans all six copies: 100 + 6 * 12 = 172.
    QCOMPARE(sample->getLoopEnd(), 172);

    const auto mappingS = sound->getMappingS();
    QCOMPARE(mappingS->count(), 52);
    QCOMPARE(mappingS->at(3)->getName(), QStringLiteral("key 4")); // 4th marked entry of mapping L
    QCOMPARE(mappingS->at(26)->getName(), QStringLiteral("key 58"));
    // The entries of mapping S are made from those of mapping L but must be separate objects, so
    // an edit in one does not show in the other.
    mappingS->at(3)->setName("edited");
    QCOMPARE(sound->getMappingL()->at(4)->getName(), QStringLiteral("key 4"));

    // Here the loop is left as it was: the data keeps its 200 bytes.
    const auto longLoop = KySound::fromBinary(m_fixtures.load("sound_v2_longloop"));
    QCOMPARE(longLoop->getLayerArray()->at(0)->getSampleArray()->at(0)->getData().size(), 200);
}

void tst_SoundBinary::upgradeLeavesUntrustedLoops()
{
    // Loop points past the end of the data are never unrolled.
    const auto sound = KySound::fromBinary(m_fixtures.load("sound_v2_badloop"));
    QVERIFY(sound);
    QCOMPARE(sound->getLayerArray()->at(0)->getSampleArray()->at(0)->getData().size(), 120);

    QByteArray data(20, 'x');
    KySample sample;
    // The word at loop end 20 would reach to byte 22, beyond the 20 bytes of data, so nothing is
    // unrolled.
    sample.setLoopStart(18);
    sample.setLoopEnd(20);
    dsp_sp sp = structFrom<dsp_sp>(sample.spBinary(0, false));
    QVERIFY(!KySoundUpgrade::unrollShortLoop(data, sp, 0));
    sample.setLoopStart(10);
    sample.setLoopEnd(9); // loop end before its start
    sp = structFrom<dsp_sp>(sample.spBinary(0, false));
    QVERIFY(!KySoundUpgrade::unrollShortLoop(data, sp, 0));
    // From 2 to 4 the loop covers 4 bytes including its last word. Sixteen copies replace the 2
    // bytes between the points: 20 - 2 + 64 = 82.
    sample.setLoopStart(2);
    sample.setLoopEnd(4);
    sp = structFrom<dsp_sp>(sample.spBinary(0, false));
    QVERIFY(KySoundUpgrade::unrollShortLoop(data, sp, 0));
    QCOMPARE(data.size(), 20 - 2 + 4 * 16);
}

void tst_SoundBinary::truncatedInput_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("plain") << "sound_layout0";
    QTest::newRow("5000-series") << "sound_layout1";
    QTest::newRow("version 2") << "sound_v2";
}

// Every prefix shorter than the announced size is refused, never read past.
void tst_SoundBinary::truncatedInput()
{
    QFETCH(QString, fixture);
    const QByteArray bytes = m_fixtures.load(fixture);
    // Messages are dropped during the loop, because thousands of refused inputs could each log
    // one.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // Counting instead of checking inside the loop matters: a failing check returns at once and
    // would leave the silent message handler installed.
    int accepted = 0;
    for (int n = 0; n < bytes.size(); ++n) {
        // A detached copy so the sanitizer sees exactly n bytes.
        const QByteArray prefix(bytes.constData(), n);
        if (KySound::fromBinary(prefix))
            ++accepted;
        // This is the only length the header reader takes. Its result is not checked; the call
        // just has to get through without reading past the copy.
        if (n == 1920)
            KySound::fromHeaderBinary(prefix);
    }
    qInstallMessageHandler(previous);
    QCOMPARE(accepted, 0);
}

void tst_SoundBinary::flippedBytes_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("plain") << "sound_layout0_nomap";
    QTest::newRow("5000-series") << "sound_layout1_nomap";
    QTest::newRow("version 2") << "sound_v2";
}

// Any single corrupted byte gives a sound or a null result, nothing else. Every
// byte of the header, the counts and the tables is flipped; the presets and
// mapping notes (whose values are only clamped) are sampled.
void tst_SoundBinary::flippedBytes()
{
    QFETCH(QString, fixture);
    const QByteArray bytes = m_fixtures.load(fixture);
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    for (int i = 0; i < bytes.size(); ++i) {
        // Bytes 0 to 95 and 1900 to 2499 are all flipped; elsewhere every 29th byte is enough to
        // keep the run short.
        const bool structural = i < Info + 64 || (i >= 1900 && i < 2500);
        if (!structural && i % 29 != 0)
            continue;
        QByteArray copy(bytes.constData(), bytes.size());
        // All eight bits are inverted, so 0x05 becomes 0xFA and the byte is sure to differ from
        // the original.
        copy[i] = char(~quint8(copy.at(i)));
        const auto sound = KySound::fromBinary(copy);
        // A sound that still parses must also get through the writer. There is no check on the
        // result, so a failure shows only as a crash or a sanitizer report.
        if (sound && sound->getHasSamplesDownloaded())
            sound->toBinary(false);
    }
    qInstallMessageHandler(previous);
}

void tst_SoundBinary::hostileCounts_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("layer count 255") << Info + 43 << QByteArray::fromHex("ff");
    QTest::newRow("IP bytes 0xffff") << Info + 44 << QByteArray::fromHex("ffff");
    // The value 1 is smaller than the 6 bytes that the table of three layers needs, so subtracting
    // the table would go below zero.
    QTest::newRow("IP bytes below the layer table") << Info + 44 << QByteArray::fromHex("0100");
    // 0x15 is 21: after the 6-byte table 15 bytes remain, which is not a multiple of the 6-byte
    // record.
    QTest::newRow("IP bytes not whole records") << Info + 44 << QByteArray::fromHex("1500");
    QTest::newRow("SP bytes 0xffff") << Info + 46 << QByteArray::fromHex("ffff");
    // 0x55 is 85, one more than a single 84-byte record.
    QTest::newRow("SP bytes not whole records") << Info + 46 << QByteArray::fromHex("5500");
    QTest::newRow("mapping offset past the end") << 12 << QByteArray::fromHex("00ff0000");
    // Adding a length to this offset in 32 bits would wrap around to a small number and could pass
    // a simple end check.
    QTest::newRow("mapping offset near 4 GB") << 12 << QByteArray::fromHex("ffffffff");
    QTest::newRow("layer sample count 255") << 1920 << QByteArray::fromHex("ff");
    // Three layers (table of 6 bytes) and three samples: the SP table starts at 1944.
    QTest::newRow("sample word count huge") << 1944 + 80 << QByteArray::fromHex("ffffff7f");
    QTest::newRow("sample word count negative") << 1944 + 80 << QByteArray::fromHex("ffffffff");
    // 0x1000 is 4096 words, or 8192 bytes: an ordinary number that no overflow check would catch,
    // only a comparison with the data present.
    QTest::newRow("sample word count past the data") << 1944 + 80 << QByteArray::fromHex("00100000");
    QTest::newRow("sample start beyond data") << 1944 + 32 << QByteArray::fromHex("00000f00");
    QTest::newRow("loop type of another chip") << 1944 + 4 << QByteArray::fromHex("6c83");
}

void tst_SoundBinary::hostileCounts()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, value);
    QByteArray bytes = m_fixtures.load("sound_layout0");
    // As many bytes are replaced as are inserted, so the file keeps its length and the refusal is
    // due to the changed value alone.
    bytes.replace(offset, value.size(), value);
    QVERIFY(!KySound::fromBinary(bytes));
}

QTEST_GUILESS_MAIN(tst_SoundBinary)
#include "tst_sound_binary.moc"
