// Instrument information, effect units, presets and key-mapping notes: golden
// default bytes, clamping of hostile bytes, byte-exact round trips, JSON and
// preset files.
#include "KyChorus.h"
#include "KyCompressor.h"
#include "KyDelay.h"
#include "KyDistortion.h"
#include "KyEqualizer.h"
#include "KyInstrumentInfo.h"
#include "KyMixer.h"
#include "KyNote.h"
#include "KyPreset.h"
#include "KyReverb.h"
#include "KySoundInfo.h"
#include "SoundFixtures.h"

#include <QBuffer>
#include <QJsonArray>
#include <QtTest>

#include <functional>

using ReadWrite = std::function<QByteArray(const QByteArray &)>;
// Test data columns pass values through Qt's meta-type system, so std::function has to be declared
// to it before addColumn<ReadWrite> and QFETCH can use the type.
Q_DECLARE_METATYPE(ReadWrite)

class tst_SoundRecords : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this slot once, ahead of the others, and runs no test at all if it fails. The
    // tests can therefore load fixtures without checking that they were generated.
    void initTestCase() { QVERIFY(m_fixtures.generate()); }

    // A slot ending in _data fills the table for the slot named without that ending, which then
    // runs once per row. Renaming one of a pair without the other breaks the link.
    void defaultBytes_data();
    void defaultBytes();
    void roundTrip_data();
    void roundTrip();
    void clampedBytes_data();
    void clampedBytes();

    void categories();
    void instrumentInfoFields();
    void soundWriterNeverWritesEmptySlot();
    void presetDirectionsAndFlags();
    void presetNames();
    void missingChildFailsWriter();
    void noteExclusiveByte();
    void soundInfoForwardingAndLimits();
    void presetJson();
    void presetFile();

private:
    // Shared by all tests: initTestCase() fills it once, and afterwards the tests only load from
    // it. They change their own copy of the bytes.
    SoundFixtures m_fixtures;
};

void tst_SoundRecords::defaultBytes_data()
{
    // The records are built and written while the table is filled, so defaultBytes() itself needs
    // no knowledge of their types and only compares two byte arrays.
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("fixture");
    QTest::newRow("info_instr") << KyInstrumentInfo().toKyMusicBinary() << "info_default";
    QTest::newRow("FX_mix") << KyMixer().toKyMusicBinary() << "mixer_default";
    QTest::newRow("FX_distortion") << KyDistortion().toKyMusicBinary() << "distortion_default";
    QTest::newRow("FX_compressor") << KyCompressor().toKyMusicBinary() << "compressor_default";
    QTest::newRow("FX_equalizer") << KyEqualizer().toKyMusicBinary() << "equalizer_default";
    QTest::newRow("FX_delay") << KyDelay().toKyMusicBinary() << "delay_default";
    QTest::newRow("FX_chorus") << KyChorus().toKyMusicBinary() << "chorus_default";
    QTest::newRow("FX_reverb") << KyReverb().toKyMusicBinary() << "reverb_default";
    QTest::newRow("preset_instr") << KyPreset().toKyMusicBinary() << "preset_default";
    QTest::newRow("s_note") << KyNote().toKyMusicBinary() << "note_default";
    // The sound writer also takes the layout's counts and a flag. Zeros and false stand for a
    // sound without samples, to match the default fixture.
    QTest::newRow("sound_instr") << KySoundInfo().toBinary(0, 0, 0, false) << "soundinfo_default";
}

void tst_SoundRecords::defaultBytes()
{
    QFETCH(QByteArray, written);
    QFETCH(QString, fixture);
    // The written bytes come first and the fixture second. Since the whole record is compared, a
    // changed default in one field is enough to fail the row.
    COMPARE_BYTES(written, m_fixtures.load(fixture));
}

void tst_SoundRecords::roundTrip_data()
{
    QTest::addColumn<QString>("fixture");
    // Each reader is a static function of its own class and takes its own structure, so the row
    // carries the whole read-and-write step as a function. A new record type needs a row here and
    // no change in roundTrip().
    QTest::addColumn<ReadWrite>("readWrite");
    using F = ReadWrite;
    QTest::newRow("preset default") << "preset_default" << F([](const QByteArray &b) {
        return KyPreset::fromKyMusicBinary(structFrom<preset_instr>(b))->toKyMusicBinary();
    });
    // A reader that ignored its input and returned a fresh preset would still pass the row above,
    // because defaultBytes() expects a fresh preset to write exactly preset_default. A second
    // fixture closes that gap.
    QTest::newRow("preset custom") << "preset_custom" << F([](const QByteArray &b) {
        return KyPreset::fromKyMusicBinary(structFrom<preset_instr>(b))->toKyMusicBinary();
    });
    QTest::newRow("reverb") << "reverb_default" << F([](const QByteArray &b) {
        return KyReverb::fromKyMusicBinary(structFrom<FX_reverb>(b))->toKyMusicBinary();
    });
    QTest::newRow("info") << "info_custom" << F([](const QByteArray &b) {
        return KyInstrumentInfo::fromKyMusicBinary(structFrom<info_instr>(b))->toKyMusicBinary();
    });
    QTest::newRow("note") << "note_default" << F([](const QByteArray &b) {
        return KyNote::fromBinary(structFrom<s_note>(b))->toKyMusicBinary();
    });
}

void tst_SoundRecords::roundTrip()
{
    QFETCH(QString, fixture);
    QFETCH(ReadWrite, readWrite);
    const QByteArray bytes = m_fixtures.load(fixture);
    // Stops at a fixture that could not be loaded, before structFrom() is asked to fill a
    // structure from no bytes.
    QVERIFY(!bytes.isEmpty());
    COMPARE_BYTES(readWrite(bytes), bytes);
}

// Hostile bytes are clamped (or replaced by the default) by the field's check;
// the reader still returns the record.
void tst_SoundRecords::clampedBytes_data()
{
    // Each row patches one byte of a default record: structure selects fixture and reader, offset
    // and byte the change, key the child to look at and expected its value after reading. Byte is
    // an int so that rows can give 0 to 255 without sign trouble.
    QTest::addColumn<QString>("structure");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("mixer InputGain 200") << "mix" << 0 << 200 << "InputGain" << 127;
    // A zero is out of range for both gains, but the results differ, 27 here and 1 for PostGain,
    // so a common lower limit for the two fields would fail one of the rows.
    QTest::newRow("distortion PreGain 0") << "distortion" << 1 << 0 << "PreGain" << 27;
    QTest::newRow("distortion PostGain 0") << "distortion" << 5 << 0 << "PostGain" << 1;
    QTest::newRow("reverb ReverbSend 240") << "reverb" << 2 << 240 << "ReverbSend" << 230;
    // 255 is a legal value here and has to stay 255. A reader that took the byte as signed would
    // see -1 instead.
    QTest::newRow("reverb Level 255") << "reverb" << 0 << 255 << "Level" << 255;
    QTest::newRow("delay EffectTime 255") << "delay" << 4 << 255 << "EffectTime" << 255;
    QTest::newRow("preset Volume 200") << "preset" << 32 << 200 << "Volume" << 127;
    // The same byte 10 must give 64 at offset 110 and 46 at offset 111. The two neighbours do not
    // share a fallback, and swapping their offsets would show up.
    QTest::newRow("preset AdsrAttack 10") << "preset" << 110 << 10 << "AdsrAttack" << 64;
    QTest::newRow("preset AdsrRelease 10") << "preset" << 111 << 10 << "AdsrRelease" << 46;
    // These two rows sit on either side of the upper limit: 128 is kept and 129 becomes 128. The
    // limit is one above the 127 used for Volume.
    QTest::newRow("preset PortamentoTime 128") << "preset" << 74 << 128 << "PortamentoTime" << 128;
    QTest::newRow("preset PortamentoTime 129") << "preset" << 74 << 129 << "PortamentoTime" << 128;
    // A direction is either 1 or -1, so zero has to go to one side and goes to -1. The next two
    // rows show that other values follow their sign as a signed byte: 2 becomes 1, while 0x80 is
    // -128 and becomes -1. Read as unsigned, 0x80 would be 128 and end up as 1.
    QTest::newRow("preset Direction 0") << "preset" << 60 << 0 << "DirectionAftertouch" << -1;
    QTest::newRow("preset Direction 2") << "preset" << 61 << 2 << "DirectionSliderL" << 1;
    QTest::newRow("preset Direction 0x80") << "preset" << 62 << 0x80 << "DirectionSliderR" << -1;
    QTest::newRow("info Octave 9") << "info" << 15 << 9 << "Octave" << 4;
    QTest::newRow("info InstrType 7") << "info" << 52 << 7 << "InstrType" << 3;
    QTest::newRow("note Note 0") << "note" << 3 << 0 << "Note" << 1;
    // 200 must reach the upper limit 116. Taken as a signed byte it would be -56 and land on the
    // lower limit 1, as the zero in the row above does.
    QTest::newRow("note Note 200") << "note" << 3 << 200 << "Note" << 116;
}

void tst_SoundRecords::clampedBytes()
{
    QFETCH(QString, structure);
    QFETCH(int, offset);
    QFETCH(int, byte);
    QFETCH(QString, key);
    QFETCH(int, expected);
    // A structure name has to appear both here and in the chain below. A name missing here gives
    // an empty fixture name, and one missing in the chain is read as a note.
    const QMap<QString, QString> fixtureOf{{"mix", "mixer_default"},     {"distortion", "distortion_default"},
                                           {"reverb", "reverb_default"}, {"delay", "delay_default"},
                                           {"preset", "preset_default"}, {"info", "info_default"},
                                           {"note", "note_default"}};
    QByteArray bytes = m_fixtures.load(fixtureOf.value(structure));
    // The cast keeps the bit pattern, so 200 is stored as 0xC8 even where char is signed.
    bytes[offset] = char(byte);
    // Held by the common base class, so that the check after the chain can look up any record's
    // field by its key.
    QSharedPointer<KyContainer> record;
    if (structure == "mix")
        record = KyMixer::fromKyMusicBinary(structFrom<FX_mix>(bytes));
    else if (structure == "distortion")
        record = KyDistortion::fromKyMusicBinary(structFrom<FX_distortion>(bytes));
    else if (structure == "reverb")
        record = KyReverb::fromKyMusicBinary(structFrom<FX_reverb>(bytes));
    else if (structure == "delay")
        record = KyDelay::fromKyMusicBinary(structFrom<FX_delay>(bytes));
    else if (structure == "preset")
        record = KyPreset::fromKyMusicBinary(structFrom<preset_instr>(bytes));
    else if (structure == "info")
        record = KyInstrumentInfo::fromKyMusicBinary(structFrom<info_instr>(bytes));
    else
        record = KyNote::fromBinary(structFrom<s_note>(bytes));
    QVERIFY(record);
    // The lookup goes by key and type, so the row also fails if the child has another name or is
    // not numeric. The check on the next line protects the dereference.
    const auto child = record->getChildAs<KyNumeric>(key);
    QVERIFY(child);
    QCOMPARE(child->getNumeric(), expected);
}

void tst_SoundRecords::categories()
{
    // The lists by type below account for the full table: 27 of type 0, 2 of type 1, 1 of type 2
    // and 2 of type -1 make 32. A new category changes this number and one of the lists.
    QCOMPARE(KyInstrumentInfo::categoryMap.size(), 32);
    QCOMPARE(KyInstrumentInfo::getCategoryNameFromProgramChange(255), QStringLiteral("unknown"));
    QCOMPARE(KyInstrumentInfo::getCategoryNameFromProgramChange(-1), QStringLiteral("unknown"));
    QCOMPARE(KyInstrumentInfo::getCategoryNameFromProgramChange(4), QStringLiteral("el. piano"));
    QCOMPARE(KyInstrumentInfo::getProgramChangeFromCategoryName("unknown"), 255);
    // The lookup is case-sensitive. "Bass" is not found and gives 255, the same number as
    // "unknown", while "bass" is a real category, as instrumentInfoFields() shows.
    QCOMPARE(KyInstrumentInfo::getProgramChangeFromCategoryName("Bass"), 255);
    QCOMPARE(KyInstrumentInfo::getCategoriesFromType(0).size(), 27);
    QCOMPARE(KyInstrumentInfo::getCategoriesFromType(0).first(), QStringLiteral("mallet"));
    QCOMPARE(KyInstrumentInfo::getCategoriesFromType(0).last(), QStringLiteral("other"));
    QCOMPARE(KyInstrumentInfo::getCategoriesFromType(1), QStringList({"percussions", "el. percu"}));
    QCOMPARE(KyInstrumentInfo::getCategoriesFromType(2), QStringList({"samples"}));
    QCOMPARE(KyInstrumentInfo::getCategoriesFromType(-1), QStringList({"system", "unknown"}));
    // A type without categories gives an empty list and does not fall back to the "unknown" group
    // of type -1.
    QVERIFY(KyInstrumentInfo::getCategoriesFromType(3).isEmpty());
}

void tst_SoundRecords::instrumentInfoFields()
{
    KyInstrumentInfo info;
    // Twelve characters fill bytes 0 to 11 completely, and the category number follows at byte 12.
    // There is no room for a terminator, so writer and reader both have to go by the field's
    // width.
    QVERIFY(info.setNameForDevice("ABCDEFGHIJKL"));
    QVERIFY(info.setCategory("Bass")); // stored although not in the table
    QVERIFY(info.setUserID(-5));
    QVERIFY(info.setID(0x7FFFFFFF));
    QVERIFY(info.setActiveNoteOff(false));
    QVERIFY(info.setInstrType(InstrMapping::INSTR_SAMPLE));
    QVERIFY(info.setHardInstrVersion(0xFFFF));
    // A refused value is not simply dropped: the setter returns false and still stores the nearest
    // limit, so 5 leaves the octave at 4.
    QVERIFY(!info.setOctave(5));
    QCOMPARE(info.getOctave(), 4);

    const QByteArray bytes = info.toKyMusicBinary();
    QCOMPARE(bytes.size(), 64);
    QCOMPARE(bytes.left(12), QByteArray("ABCDEFGHIJKL"));
    // The category is stored twice, as a number at byte 12 and as text from byte 29. "Bass" has no
    // number and gives 255 here, while the text keeps what was set.
    QCOMPARE(quint8(bytes.at(12)), quint8(255));
    QCOMPARE(bytes.mid(29, 4), QByteArray("Bass"));
    // The note-off byte is inverted: active note-off is false, and the byte is 1.
    QCOMPARE(quint8(bytes.at(28)), quint8(1));
    // The user ID is a signed 32-bit value with the low byte first, so -5, or 0xFFFFFFFB, is
    // written as fb ff ff ff.
    QCOMPARE(bytes.mid(16, 4), QByteArray::fromHex("fbffffff"));

    info_instr s = structFrom<info_instr>(bytes);
    s.bytes[28] = 7; // any non-zero byte disables note-off
    const auto back = KyInstrumentInfo::fromKyMusicBinary(s);
    QCOMPARE(back->getNameForDevice(), QStringLiteral("ABCDEFGHIJKL"));
    // The reader goes by the number at byte 12 and not by the text. With 255 there it returns
    // "unknown", although the bytes still hold "Bass".
    QCOMPARE(back->getCategory(), QStringLiteral("unknown"));
    QCOMPARE(back->getActiveNoteOff(), false);
    QCOMPARE(back->getUserID(), -5);
    QCOMPARE(back->getID(), 0x7FFFFFFF);
    QCOMPARE(back->getInstrType(), InstrMapping::INSTR_SAMPLE);
    // The version is an unsigned 16-bit value. A signed read would turn 0xFFFF into -1.
    QCOMPARE(back->getHardInstrVersion(), 0xFFFF);

    // The sound writer adds the layout's counts.
    KyInstrumentInfo bass;
    bass.setCategory("bass");
    const QByteArray sound = bass.toBinary(2, 5, 1000, true);
    QCOMPARE(quint8(sound.at(42)), quint8(1));
    QCOMPARE(quint8(sound.at(43)), quint8(2));
    // The counts are stored low byte first: 2400 is 36, a401 is 0x01A4 or 420, and e8030000 is the
    // 1000 passed in.
    QCOMPARE(sound.mid(44, 2), QByteArray::fromHex("2400"));
    QCOMPARE(sound.mid(46, 2), QByteArray::fromHex("a401"));
    QCOMPARE(sound.mid(48, 4), QByteArray::fromHex("e8030000"));
    // Written in lower case the category is in the table, so byte 12 gets its real number, 5, in
    // contrast to the 255 for "Bass" above.
    QCOMPARE(quint8(sound.at(12)), quint8(5));
}

void tst_SoundRecords::soundWriterNeverWritesEmptySlot()
{
    // Program change 255 is what every reader takes for an empty slot; content is
    // written under "other" instead, while the music form keeps the byte.
    for (const QString &category : {QString(""), QString("Bass"), QString("unknown")}) {
        KyInstrumentInfo info;
        info.setCategory(category);
        const QByteArray sound = info.toBinary(0, 0, 0, false);
        // 30 is the number of "other", as reading the record back on the next lines confirms.
        QCOMPARE(quint8(sound.at(12)), quint8(30));
        QCOMPARE(KyInstrumentInfo::fromKyMusicBinary(structFrom<info_instr>(sound))->getCategory(),
                 QStringLiteral("other"));
        // Checked after toBinary() on the same object, so it also shows that the sound writer
        // substitutes the number in its output only and leaves the stored category alone.
        QCOMPARE(quint8(info.toKyMusicBinary().at(12)), quint8(255));
    }
}

void tst_SoundRecords::presetDirectionsAndFlags()
{
    KyPreset preset;
    // The setter treats zero as the reader does: it becomes -1. Here the caller is also told
    // through the false result.
    QVERIFY(!preset.setDirectionGyroY(0));
    QCOMPARE(preset.getDirectionGyroY(), -1);
    QVERIFY(preset.setDirectionGyroY(1));

    QByteArray bytes = m_fixtures.load("preset_default");
    bytes[131] = 2; // a flag byte other than 1 reads as false
    // Multinote values are signed: 0xF4 is 244 as an unsigned byte and -12 as a signed one, which
    // is the value expected below.
    bytes[116] = char(0xF4);
    const auto read = KyPreset::fromKyMusicBinary(structFrom<preset_instr>(bytes));
    QCOMPARE(read->getCompressorOnOff(), false);
    QCOMPARE(read->getMultinote()->at(0)->getNumeric(), -12);
    QCOMPARE(read->getLedArray()->count(), 32);
    QCOMPARE(read->getChorusArray()->at(2)->getMode(), 3);
    // A non-zero reserved byte is ignored and written back as zero.
    bytes[131] = 0;
    bytes[137] = 9;
    // The mixer takes 8 bytes, so it covers 142 to 149 of the preset, and the distortion begins at
    // 150. One offset too far in either record would swap the results expected below.
    bytes[149] = 9; // mixer's last byte is a field, the distortion's last one reserved:
    bytes[157] = 9;
    const QByteArray again = KyPreset::fromKyMusicBinary(structFrom<preset_instr>(bytes))->toKyMusicBinary();
    QCOMPARE(quint8(again.at(137)), quint8(0));
    QCOMPARE(quint8(again.at(149)), quint8(9));
    QCOMPARE(quint8(again.at(157)), quint8(0));
}

void tst_SoundRecords::presetNames()
{
    KyPreset preset;
    // A name that is too long is cut and stored, and the false result only reports the cut. The
    // caller cannot take false to mean that the old name is still there.
    QVERIFY(!preset.setName(QString(40, QChar('x'))));
    QCOMPARE(preset.getName().size(), 32);
    const QByteArray bytes = preset.toKyMusicBinary();
    QCOMPARE(bytes.left(32), QByteArray(32, 'x'));
    // The name fills bytes 0 to 31 without a terminator, and Volume comes right after it at byte
    // 32. A reader looking for a zero byte would run on into the volume.
    QCOMPARE(KyPreset::fromKyMusicBinary(structFrom<preset_instr>(bytes))->getName(),
             QString(32, QChar('x')));

    KyReverb reverb;
    QVERIFY(!reverb.setEffectName("thirteen char"));
    QCOMPARE(reverb.getEffectName(), QStringLiteral("thirteen cha"));
    const QByteArray rev = reverb.toKyMusicBinary();
    // The effect name is the last field of the reverb and fills it to the end, so reading past its
    // 12 bytes would leave the structure.
    QCOMPARE(rev.mid(12), QByteArray("thirteen cha"));
    QCOMPARE(KyReverb::fromKyMusicBinary(structFrom<FX_reverb>(rev))->getEffectName(),
             QStringLiteral("thirteen cha"));
}

void tst_SoundRecords::missingChildFailsWriter()
{
    KyPreset preset;
    preset.setMixer(QSharedPointer<KyMixer>());
    // Without its mixer the preset cannot be written, and the result is empty instead of a record
    // with a hole. size() still gives 292, as it does not depend on the children.
    QVERIFY(preset.toKyMusicBinary().isEmpty());
    QCOMPARE(preset.size(), 292);

    KyPreset shortLeds;
    shortLeds.setLedArray(QSharedPointer<KyArray<KyNumeric>>::create(32));
    // An array with too few entries is treated differently from a missing child: the record is
    // written at full length and the places without an entry become zero. The LED bytes start at
    // 76, so 76 holds the 5 and 77 is the first padded one.
    shortLeds.getLedArray()->append(new KyNumeric(5, 1, 255, 0, 0));
    const QByteArray bytes = shortLeds.toKyMusicBinary();
    QCOMPARE(bytes.size(), 292);
    QCOMPARE(quint8(bytes.at(76)), quint8(5));
    QCOMPARE(quint8(bytes.at(77)), quint8(0));

    KyMixer mixer;
    // Puts a null object under an existing key. The writer then returns a null array, the getter
    // answers -1 and the setter refuses, and none of them may dereference the pointer.
    mixer.addChild(KyMixer::KeyOutputLevel, QSharedPointer<KyObject>());
    QVERIFY(mixer.toKyMusicBinary().isNull());
    QCOMPARE(mixer.getOutputLevel(), -1);
    QVERIFY(!mixer.setOutputLevel(3));
    QCOMPARE(mixer.size(), 8);

    KyInstrumentInfo info;
    info.addChild(KyInstrumentInfo::KeyNameForDevice, QSharedPointer<KyObject>());
    QVERIFY(info.toKyMusicBinary().isNull());
}

void tst_SoundRecords::noteExclusiveByte()
{
    s_note s = structFrom<s_note>(m_fixtures.load("note_default"));
    s.bytes[1] = 127;
    // Only 1 counts as set for this flag, so 2 has to read as false. The instrument information
    // differs, where any non-zero byte 28 counts.
    s.bytes[2] = 2;
    auto note = KyNote::fromBinary(s);
    QVERIFY(note->getIsExclusive());
    QCOMPARE(note->getExclusiveNote(), 127);
    QVERIFY(!note->getNoteOff());

    KyNote plain;
    // The exclusive note is given without marking the note as exclusive. The writer then stores
    // 255 in byte 1, so the 5 is lost and the reader returns 0.
    plain.setExclusiveNote(5);
    const QByteArray bytes = plain.toKyMusicBinary();
    QCOMPARE(quint8(bytes.at(1)), quint8(255));
    QCOMPARE(KyNote::fromBinary(structFrom<s_note>(bytes))->getExclusiveNote(), 0);

    KyNote named;
    // Exactly 16 characters, which have to come back whole, without the last one being given up
    // for a terminator.
    named.setName("sixteen chars!!!");
    QCOMPARE(KyNote::fromBinary(structFrom<s_note>(named.toKyMusicBinary()))->getName(),
             QStringLiteral("sixteen chars!!!"));
}

void tst_SoundRecords::soundInfoForwardingAndLimits()
{
    KySoundInfo info;
    QVERIFY(info.setOctave(3));
    // The octave set through the sound must also be found by key on the sound itself, so setter
    // and lookup have to reach the same child.
    QCOMPARE(info.getChildAs<KyNumeric>("Octave")->getNumeric(), 3);
    // The qualified call uses the plain container lookup. Both must agree on "Name", so the
    // sound's own lookup must not redirect that key.
    QCOMPARE(info.getChild("Name"), info.KyContainer::getChild("Name"));

    QByteArray bytes = KySoundInfo().toBinary(0, 0, 0, false);
    // The preset number counts from zero: 7 is limited to 3, which stands for the four presets the
    // structure has room for. Bytes 66 and 1300 are ignored on reading and must come back as zero.
    bytes[64] = 7;
    bytes[66] = 1;
    bytes[1300] = 9;
    const auto read = KySoundInfo::fromBinary(structFrom<sound_instr>(bytes));
    QCOMPARE(read->getPresetNum(), 3);
    QCOMPARE(read->getPresetArray()->count(), 4);
    const QByteArray again = read->toBinary(0, 0, 0, false);
    QCOMPARE(quint8(again.at(66)), quint8(0));
    QCOMPARE(quint8(again.at(1300)), quint8(0));

    // Four presets fill the structure; a fifth has nowhere to go.
    KySoundInfo five;
    // The array is replaced by one created with -1 so that it accepts a fifth entry. The writer
    // then refuses the whole sound and does not silently drop a preset.
    five.setPresetArray(QSharedPointer<KyArray<KyPreset>>::create(-1));
    for (int i = 0; i < 5; ++i)
        five.getPresetArray()->append(QSharedPointer<KyPreset>::create());
    QVERIFY(five.toBinary(0, 0, 0, false).isNull());
}

void tst_SoundRecords::presetJson()
{
    KyPreset preset;
    preset.setName("json");
    preset.setVolume(12);
    // Together with the name and the volume this changes a text, a number and a value nested in an
    // array, so equals() below covers all three kinds.
    preset.getChorusArray()->at(1)->setFeedback(100);
    const QJsonObject json = preset.toJson().toObject();
    QCOMPARE(json.size(), 60);
    const auto back = KyPreset::fromJson(json);
    QVERIFY(back);
    QVERIFY(back->equals(preset));

    QJsonObject noVolume = json;
    // A missing key makes the whole preset fail. JSON is held to stricter rules than bytes, and an
    // octave of 9 is refused below instead of being clamped.
    noVolume.remove("Volume");
    QVERIFY(!KyPreset::fromJson(noVolume));
    QJsonObject badOctave = json;
    badOctave["Octave"] = 9;
    QVERIFY(!KyPreset::fromJson(badOctave));

    // A short array is accepted. Ten values fill indexes 0 to 9, and index 10 onwards keeps 0.
    QJsonObject tenLeds = json;
    QJsonArray leds;
    for (int i = 0; i < 10; ++i)
        leds.append(3);
    tenLeds["LedArray"] = leds;
    const auto partial = KyPreset::fromJson(tenLeds);
    QVERIFY(partial);
    QCOMPARE(partial->getLedArray()->at(9)->getNumeric(), 3);
    QCOMPARE(partial->getLedArray()->at(10)->getNumeric(), 0);
    // Adds 23 values to the ten already there, which makes 33, one more than the 32 LEDs. Too many
    // values are an error, although too few are not.
    for (int i = 0; i < 23; ++i)
        leds.append(1);
    tenLeds["LedArray"] = leds; // 33 values
    QVERIFY(!KyPreset::fromJson(tenLeds));
}

void tst_SoundRecords::presetFile()
{
    KyPreset preset;
    preset.setName("from file");
    preset.setPitch(70);
    QBuffer file;
    // toPresetFile() returns the contents as bytes, while fromPresetFile() reads from a device, so
    // a buffer takes the place of a file. It has to be open before it can be read.
    file.setData(preset.toPresetFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const auto back = KyPreset::fromPresetFile(&file);
    QVERIFY(back);
    QVERIFY(back->equals(preset));

    QBuffer garbage;
    garbage.setData(QByteArray("not a preset at all"));
    QVERIFY(garbage.open(QIODevice::ReadOnly));
    QVERIFY(!KyPreset::fromPresetFile(&garbage));

    // Large input is refused before it reaches the binary JSON parser.
    QBuffer huge;
    QByteArray big = preset.toPresetFile();
    // The data begin with a real preset and are longer than the limit by exactly that preset's
    // length, so they do not fail for a bad beginning as the garbage above does.
    big.append(QByteArray(KyPreset::MaxPresetFileSize, '\0'));
    huge.setData(big);
    QVERIFY(huge.open(QIODevice::ReadOnly));
    QVERIFY(!KyPreset::fromPresetFile(&huge));
}

// Starts the tests with a core application, so no display is needed. The moc file has to be
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_SoundRecords)
#include "tst_sound_records.moc"
