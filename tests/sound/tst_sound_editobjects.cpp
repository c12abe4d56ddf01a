/*
 * Checks that the QObject wrappers around sound records expose, write and signal values in step
 * with the record behind them. A table of factories drives one generic test over the effect and
 * preset wrappers through Qt's meta-object system, while the other tests cover clamping, packed
 * LED bytes, child wrappers and the swapping of records through setData. Shared rules run through
 * them: a wrapper without a record answers with fallbacks and ignores writes, and equal values
 * cause no parameter signal. SignalLog collects names and values in emission order, so it has to
 * be cleared between steps.
 */
#include "KyChorusObject.h"
#include "KyCompressorObject.h"
#include "KyDelayObject.h"
#include "KyDistortionObject.h"
#include "KyEqualizerObject.h"
#include "KyLayerObject.h"
#include "KyMixerObject.h"
#include "KyNoteObject.h"
#include "KyPresetObject.h"
#include "KySampleObject.h"
#include "SignalLog.h"

#include <QPointer>
#include <QtTest>

#include <functional>

namespace {

// Property names in the order the interface and the change signals follow, written out
// from the parameter lists of each record.
const QStringList mixerNames = {"inputGain",    "lowCutFilterFrequency", "highCutFilterFrequency",
                                "outputLevel",  "outputPanning",         "outputFrontRear",
                                "sendToReverb", "sendToChorus"};
const QStringList distortionNames = {
    "onOff",    "preGain", "effectType", "lowPassFilterFrequency", "lowPassFilterResonance",
    "postGain", "drive"};
const QStringList compressorNames = {"onOff", "attackTime", "releaseTime", "threshold",
                                     "ratio", "boost",      "kneeType"};
const QStringList equalizerNames = {"onOff",
                                    "lowBandGain",
                                    "lowMidBandGain",
                                    "highMidBandGain",
                                    "highBandGain",
                                    "lowBandFrequency",
                                    "lowMidBandFrequency",
                                    "highMidBandFrequency",
                                    "highBandFrequency",
                                    "lowMidBandQualityFactor",
                                    "highMidBandQualityFactor"};
const QStringList delayNames = {"onOff",    "mode", "preLowPassFilter", "effectLevel", "effectTime",
                                "feedback", "hDAmp"};
// Also the expected run of signals when a chorus wrapper loses its record, so a change here has to
// match both the property declarations and the order in which setData emits.
const QStringList chorusNames = {
    "mode",  "effectLevel",     "delayTime",      "feedback",     "inputHighPassFilterFrequency",
    "hDAmp", "modulationDepth", "modulationRate", "tremoloShape", "rotarySpeed"};
// Leaves out the trailing properties that the preset row of parameters_data cuts off.
// presetSetDataToNull reuses the list as emission order and appends the chorus, LED and multinote
// signals after it.
const QStringList presetNames = {"name",
                                 "volume",
                                 "panning",
                                 "sendToReverb",
                                 "octave",
                                 "keyCurve",
                                 "expression",
                                 "midiOutChannel",
                                 "midiCCSliderL",
                                 "midiCCSliderR",
                                 "flatValue",
                                 "activeAftertouch",
                                 "activeSliderL",
                                 "activeSliderR",
                                 "activeGyroP",
                                 "activeGyroR",
                                 "activeGyroY",
                                 "directionAftertouch",
                                 "directionSliderL",
                                 "directionSliderR",
                                 "directionGyroP",
                                 "directionGyroR",
                                 "directionGyroY",
                                 "portamentoOnOff",
                                 "portamentoControl",
                                 "portamentoTime",
                                 "displayLed",
                                 "pitch",
                                 "pitchBendSensitivity",
                                 "adsrAttack",
                                 "adsrRelease",
                                 "wahType",
                                 "wahFrequency",
                                 "wahResonance",
                                 "multinoteAct",
                                 "arpeggiatorType",
                                 "arpeggiatorBeat",
                                 "autopitchRate",
                                 "autopitchRange",
                                 "tremoloRate",
                                 "tremoloRange",
                                 "autopanRate",
                                 "autopanRange",
                                 "autowahRate",
                                 "autowahRange",
                                 "chorusPreset",
                                 "compressorOnOff",
                                 "delayOnOff",
                                 "distortionOnOff",
                                 "equalizerOnOff",
                                 "chorusOnOff",
                                 "reverbOnOff"};

struct Subject
{
    // Kept beside the wrapper so that ranges and stored values can be read straight from the
    // record and compared with what the wrapper reports. Null when the factory ran without a
    // record.
    QSharedPointer<KyContainer> record;
    // Belongs to the parent handed to the factory, so a Subject going out of scope doesn't delete
    // it.
    QObject *object = nullptr;
};
using Factory = std::function<Subject(bool withRecord, QObject *parent)>;

// Hides the concrete types behind one signature so that a single test body can serve every row.
// Object must be constructible from a shared Record pointer and a parent, and Record must convert
// to KyContainer.
template<class Object, class Record>
Factory factoryOf()
{
    return [](bool withRecord, QObject *parent) {
        // Both branches are spelled as QSharedPointer<Record> because the conditional needs one
        // type; the second yields a typed null record.
        auto record = withRecord ? QSharedPointer<Record>::create() : QSharedPointer<Record>();
        return Subject{record, new Object(record, parent)};
    };
}

// The record stores a child under the property name with its first letter raised and the rest
// untouched: hDAmp is looked up as HDAmp, midiCCSliderL as MidiCCSliderL.
QString keyOf(const QString &name)
{
    return name.left(1).toUpper() + name.mid(1);
}

// Parameter properties of the class itself, in declaration order, without companions.
QStringList parameterOrder(const QMetaObject *mo, const QMetaObject *stopAt)
{
    QStringList names;
    // propertyCount() includes inherited properties, so the base's count is the index of the first
    // property declared beyond it. With 4 in the base and 12 in total, for example, indices 4 to
    // 11 are visited.
    for (int i = stopAt->propertyCount(); i < mo->propertyCount(); ++i) {
        const QString name = QString::fromLatin1(mo->property(i).name());
        // Companions such as volume_max carry an underscore. A parameter with an underscore in its
        // own name would therefore drop out of the order check.
        if (!name.contains(QLatin1Char('_')))
            names.append(name);
    }
    return names;
}

// Directions need a fallback of their own, because -1 is a value a real record can hold: without a
// record they report 0 where other numbers report -1. The prefix match leaves names such as
// activeSliderL out.
bool isDirection(const QString &name)
{
    return name.startsWith(QLatin1String("direction"));
}

} // namespace

// Test columns travel through Qt's meta-type system, so the std::function type has to be declared
// to it. The macro specializes a Qt template and must stay at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Factory)

class TestSoundEditObjects : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs slots by name: a slot ending in _data fills the table, and the slot without the
    // suffix then runs once per row. Renaming one of a pair means renaming the other.
    void parameters_data();
    void parameters();
    void clampedWriteSignalsValueAsked();
    void effectSetData();
    void presetLedToggle_data();
    void presetLedToggle();
    void presetLedOutsideRecord();
    void presetMultinote_data();
    void presetMultinote();
    void presetSetDataToClone();
    void presetSetDataToNull();
    void presetChorusAtBounds();
    void layerSampleAtNote();
    void layerSetData();
    void noteObject();
    void sampleObject();
};

void TestSoundEditObjects::parameters_data()
{
    QTest::addColumn<Factory>("factory");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("ownPropertiesAfter"); // properties the hand-written class adds after the table
    QTest::newRow("mixer") << factoryOf<KyMixerObject, KyMixer>() << mixerNames << 0;
    QTest::newRow("distortion") << factoryOf<KyDistortionObject, KyDistortion>() << distortionNames << 0;
    QTest::newRow("compressor") << factoryOf<KyCompressorObject, KyCompressor>() << compressorNames << 0;
    QTest::newRow("equalizer") << factoryOf<KyEqualizerObject, KyEqualizer>() << equalizerNames << 0;
    QTest::newRow("delay") << factoryOf<KyDelayObject, KyDelay>() << delayNames << 0;
    QTest::newRow("chorus") << factoryOf<KyChorusObject, KyChorus>() << chorusNames << 0;
    // If a property is added after the table in the preset wrapper, the 7 has to grow with it;
    // otherwise the extra name stays in the order and the comparison with presetNames fails.
    QTest::newRow("preset") << factoryOf<KyPresetObject, KyPreset>() << presetNames << 7;
}

// On a record built with its defaults: the order of the properties and of their change
// signals, the ranges read from the record's children, a write through every setter, an
// equal write that stays silent; then the same object without a record.
void TestSoundEditObjects::parameters()
{
    QFETCH(Factory, factory);
    QFETCH(QStringList, names);
    QFETCH(int, ownPropertiesAfter);

    // Parent of both wrappers, so they are deleted on return even when a failing check leaves the
    // function early.
    QObject owner;
    const Subject s = factory(true, &owner);
    const QMetaObject *mo = s.object->metaObject();
    QStringList order = parameterOrder(mo, &KyAbstractModelObject_NoTemplate::staticMetaObject);
    // Cuts from the end, which works as long as the hand-written properties are declared after the
    // parameters.
    order = order.mid(0, order.size() - ownPropertiesAfter);
    QCOMPARE(order, names);

    SignalLog log(s.object);
    QStringList expectedSignals;
    for (const QString &name : names) {
        const QMetaProperty prop = mo->property(mo->indexOfProperty(name.toLatin1()));
        QVERIFY2(prop.hasNotifySignal(), qPrintable(name));
        QCOMPARE(QString::fromLatin1(prop.notifySignal().name()), name + QStringLiteral("Changed"));
        // A null child means that the property name and the record's key disagree. This is
        // verified first because the steps below use the child.
        const auto child = s.record->getChild(keyOf(name));
        QVERIFY2(child, qPrintable(name));
        // Text has a length limit instead of a numeric range, so that companion alone is compared
        // and the write steps are skipped.
        if (prop.type() == QVariant::String) {
            QCOMPARE(s.object->property((name + "_maxSize").toLatin1()).toInt(),
                     child.dynamicCast<KyValue>()->getMaxSize());
            continue;
        }
        // Inverting the current value forces a change whatever the default is, so exactly one
        // signal is due.
        if (prop.type() == QVariant::Bool) {
            const bool before = prop.read(s.object).toBool();
            log.clear();
            QVERIFY(prop.write(s.object, !before));
            QCOMPARE(log.names, QStringList{name + "Changed"});
            QCOMPARE(prop.read(s.object).toBool(), !before);
            continue;
        }
        // Whatever is neither text nor bool has to be a KyNumeric; the range checks below
        // dereference the result of this cast.
        const auto numeric = child.dynamicCast<KyNumeric>();
        QVERIFY(numeric);
        QCOMPARE(s.object->property((name + "_default").toLatin1()).toInt(), numeric->getDefault());
        QCOMPARE(s.object->property((name + "_max").toLatin1()).toInt(), numeric->getMax());
        QCOMPARE(s.object->property((name + "_min").toLatin1()).toInt(), numeric->getMin());
        QCOMPARE(prop.read(s.object).toInt(), numeric->getDefault());

        // Equal value: nothing written, nothing emitted.
        log.clear();
        // write() reports success once the setter has been called, even if the setter changes
        // nothing, so silence has to be judged from the log.
        QVERIFY(prop.write(s.object, numeric->getDefault()));
        QVERIFY2(log.names.isEmpty(), qPrintable(name));

        // Above the range: the record clamps, the signal carries what was asked.
        const int asked = numeric->getMax() + 50;
        log.clear();
        QVERIFY(prop.write(s.object, asked));
        QCOMPARE(log.names, QStringList{name + "Changed"});
        // With a maximum of 127 the request would be 177: the signal carries 177, while the
        // property and the record both read 127.
        QCOMPARE(log.values.first().toInt(), asked);
        QCOMPARE(prop.read(s.object).toInt(), numeric->getMax());
        QCOMPARE(numeric->getNumeric(), numeric->getMax());
        expectedSignals.append(name + "Changed");
    }

    // Without a record: fallbacks, and setters ignored.
    const Subject empty = factory(false, &owner);
    SignalLog emptyLog(empty.object);
    // The values written here differ from the fallbacks, so a silent log means that the setters
    // ignored the write, not that they saw an equal value.
    for (const QString &name : names) {
        const QMetaProperty prop = mo->property(mo->indexOfProperty(name.toLatin1()));
        if (prop.type() == QVariant::String) {
            // The string has to be null, not merely empty.
            QVERIFY(prop.read(empty.object).toString().isNull());
            QCOMPARE(empty.object->property((name + "_maxSize").toLatin1()).toInt(), 0);
            prop.write(empty.object, QStringLiteral("x"));
        } else if (prop.type() == QVariant::Bool) {
            QCOMPARE(prop.read(empty.object).toBool(), false);
            prop.write(empty.object, true);
        } else {
            // Value, default and both range ends share the fallback, so a wrapper without a record
            // has a range of -1 to -1, or 0 to 0 for a direction.
            const int fallback = isDirection(name) ? 0 : -1;
            QCOMPARE(prop.read(empty.object).toInt(), fallback);
            for (const char *suffix : {"_default", "_max", "_min"})
                QCOMPARE(empty.object->property((name + suffix).toLatin1()).toInt(), fallback);
            prop.write(empty.object, 5);
        }
    }
    QVERIFY(emptyLog.names.isEmpty());
    // The factory hands back a plain QObject, so the record state has to be asked through the
    // common base class.
    auto *row = qobject_cast<KyAbstractModelObject_NoTemplate *>(empty.object);
    QVERIFY(row->isNull());
    QVERIFY(!row->hasData());
}

void TestSoundEditObjects::clampedWriteSignalsValueAsked()
{
    auto record = QSharedPointer<KyDistortion>::create();
    KyDistortionObject distortion(record, nullptr);
    QSignalSpy spy(&distortion, &KyDistortionObject::preGainChanged);
    // 10 lies below the range, so the record stores 27. The signal still carries 10, which means a
    // listener that needs the stored value must read the property back.
    distortion.setPreGain(10);
    QCOMPARE(record->getPreGain(), 27);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().toInt(), 10);
    QCOMPARE(distortion.preGain(), 27);

    auto preset = QSharedPointer<KyPreset>::create();
    KyPresetObject presetObject(preset, nullptr);
    QSignalSpy direction(&presetObject, &KyPresetObject::directionSliderLChanged);
    // A direction doesn't keep 0: the record turns it into -1 while the signal reports the 0 that
    // was asked for. That leaves 0 free to stand for a missing record.
    presetObject.setDirectionSliderL(0);
    QCOMPARE(direction.count(), 1);
    QCOMPARE(direction.first().first().toInt(), 0);
    QCOMPARE(presetObject.directionSliderL(), -1);
}

void TestSoundEditObjects::effectSetData()
{
    auto first = QSharedPointer<KyChorus>::create();
    KyChorusObject chorus(first, nullptr);
    SignalLog log(&chorus);

    // Setting the record already held ends without a signal.
    chorus.setData(first);
    QVERIFY(log.names.isEmpty());

    // Equal values: only hasDataChanged.
    auto equal = QSharedPointer<KyChorus>::create();
    chorus.setData(equal);
    QCOMPARE(log.names, QStringList{"hasDataChanged"});

    auto other = QSharedPointer<KyChorus>::create();
    // The two changed parameters lie apart in the declaration order, so the log shows both that
    // the order is followed and that the equal parameters between them are skipped.
    other->setFeedback(100);
    other->setModulationRate(3);
    log.clear();
    chorus.setData(other);
    QCOMPARE(log.names, (QStringList{"hasDataChanged", "feedbackChanged", "modulationRateChanged"}));
    // Position 0 belongs to hasDataChanged, so the parameter values start at 1.
    QCOMPARE(log.values.at(1).toInt(), 100);
    QCOMPARE(log.values.at(2).toInt(), 3);

    log.clear();
    chorus.setData({});
    // Two signals that aren't parameters come first, which is why the loop over the values below
    // starts at 2.
    QStringList all{"displayDataChanged", "hasDataChanged"};
    for (const QString &name : chorusNames)
        all.append(name + "Changed");
    QCOMPARE(log.names, all);
    for (int i = 2; i < log.values.size(); ++i)
        QCOMPARE(log.values.at(i).toInt(), -1);
    QCOMPARE(chorus.feedback_max(), -1);

    log.clear();
    // Null to null counts as the same record and stays silent.
    chorus.setData({});
    QVERIFY(log.names.isEmpty());
}

// One byte holds four keys at two bits each: bits 0-1 left even, 2-3 right even, 4-5 left odd, 6-7
// right odd. Ids 0 to 57 are the right side and 58 to 115 the left. The byte is half the position
// within the side, rounded down, so id 115 gives (115 - 58) / 2 = 28.
void TestSoundEditObjects::presetLedToggle_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QList<int>>("sequence"); // byte after each of four toggles
    // The colours are Green 2, Orange 3, Red 1 and White 0. Shifted up by two bits for a right
    // even key they become 8, 12, 4 and 0.
    QTest::newRow("right even 0") << 0 << 0 << QList<int>{8, 12, 4, 0};
    QTest::newRow("right odd 1") << 1 << 0 << QList<int>{128, 192, 64, 0};
    QTest::newRow("left even 58") << 58 << 0 << QList<int>{2, 3, 1, 0};
    QTest::newRow("left odd 59") << 59 << 0 << QList<int>{32, 48, 16, 0};
    QTest::newRow("right odd 57") << 57 << 28 << QList<int>{128, 192, 64, 0};
    QTest::newRow("left odd 115") << 115 << 28 << QList<int>{32, 48, 16, 0};
}

void TestSoundEditObjects::presetLedToggle()
{
    QFETCH(int, id);
    QFETCH(int, byte);
    QFETCH(QList<int>, sequence);
    auto preset = QSharedPointer<KyPreset>::create();
    KyPresetObject object(preset, nullptr);
    auto element = preset->getLedArray()->at(byte);
    // Starts with all four fields White, so the whole byte can be compared with the one field that
    // moves.
    element->setNumeric(0);
    QSignalSpy spy(&object, &KyPresetObject::ledArrayChanged);
    const QList<int> colours{KyPresetObject::LedColor_Green, KyPresetObject::LedColor_Orange,
                             KyPresetObject::LedColor_Red, KyPresetObject::LedColor_White};
    for (int i = 0; i < 4; ++i) {
        object.toggleLedColor(id);
        QCOMPARE(element->getNumeric(), sequence.at(i));
        QCOMPARE(object.ledColor(id), colours.at(i));
    }
    QCOMPARE(spy.count(), 4);

    // Neighbour fields stay: with every other field Red (01), the key's own field moves alone.
    const int shift = (id > 57) ? (id % 2 ? 4 : 0) : (id % 2 ? 6 : 2);
    // For id 0 the shift is 2, so 0x55 & ~0x0C leaves 0x51 with the key itself White. One toggle
    // makes it Green: 0x51 | 0x08 = 0x59.
    const int neighbours = 0x55 & ~(3 << shift);
    element->setNumeric(neighbours);
    object.toggleLedColor(id);
    QCOMPARE(element->getNumeric(), neighbours | (KyPresetObject::LedColor_Green << shift));
}

void TestSoundEditObjects::presetLedOutsideRecord()
{
    auto preset = QSharedPointer<KyPreset>::create();
    // Every field of byte 0 reads Orange, so an id wrongly mapped there would show up as a colour
    // other than White. Id -1 is such a case, since -1 / 2 is 0 in C++.
    preset->getLedArray()->at(0)->setNumeric(0xFF);
    KyPresetObject object(preset, nullptr);
    QSignalSpy spy(&object, &KyPresetObject::ledArrayChanged);
    // -1 and 116 are the nearest ids on either side of the valid range 0 to 115.
    for (int id : {-1, 116, 1000}) {
        QCOMPARE(object.ledColor(id), int(KyPresetObject::LedColor_White));
        object.toggleLedColor(id);
    }
    QCOMPARE(spy.count(), 0);
    QCOMPARE(preset->getLedArray()->at(0)->getNumeric(), 0xFF);

    KyPresetObject empty({}, nullptr);
    QCOMPARE(empty.ledColor(3), int(KyPresetObject::LedColor_White));
    empty.toggleLedColor(3);

    // With a null array under this key the wrapper has to answer White and ignore the toggle,
    // although key 0 was Orange a moment ago.
    preset->addChild(KyPreset::KeyLedArray, KyObjectPtr());
    QCOMPARE(object.ledColor(0), int(KyPresetObject::LedColor_White));
    object.toggleLedColor(0);
    QCOMPARE(spy.count(), 0);

    // The cycle runs White, Green, Orange, Red and back to White, in values 0, 2, 3, 1, 0, so the
    // next colour can't be found by adding one.
    QCOMPARE(KyPresetObject::nextColor(KyPresetObject::LedColor_White), KyPresetObject::LedColor_Green);
    QCOMPARE(KyPresetObject::nextColor(KyPresetObject::LedColor_Red), KyPresetObject::LedColor_White);
    QCOMPARE(KyPresetObject::nextColor(KyPresetObject::LedColor_Green), KyPresetObject::LedColor_Orange);
    QCOMPARE(KyPresetObject::nextColor(KyPresetObject::LedColor_Orange), KyPresetObject::LedColor_Red);
}

// An entry of 0 is free. Toggling a value that is present frees its entry, and toggling an absent
// one fills the first free entry: 5 in {3, 0, -2, 0} goes to index 1.
void TestSoundEditObjects::presetMultinote_data()
{
    QTest::addColumn<QList<int>>("entries");
    QTest::addColumn<int>("toggled");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<bool>("signalled");
    QTest::newRow("takes the first free entry")
        << QList<int>{3, 0, -2, 0} << 5 << QList<int>{3, 5, -2, 0} << true;
    // The entry is set to 0 in place; later entries don't move up.
    QTest::newRow("frees an entry") << QList<int>{3, 0, -2, 0} << -2 << QList<int>{3, 0, 0, 0} << true;
    // 7 is absent and no entry is free, so the array stays as it is and no signal is sent.
    QTest::newRow("full") << QList<int>{1, 2, 3, 4} << 7 << QList<int>{1, 2, 3, 4} << false;
}

void TestSoundEditObjects::presetMultinote()
{
    QFETCH(QList<int>, entries);
    QFETCH(int, toggled);
    QFETCH(QList<int>, expected);
    QFETCH(bool, signalled);
    auto preset = QSharedPointer<KyPreset>::create();
    auto array = preset->getMultinote();
    for (int i = 0; i < entries.size(); ++i)
        array->at(i)->setNumeric(entries.at(i));
    KyPresetObject object(preset, nullptr);
    // Asking for 0 amounts to asking for a free entry: true for {3, 0, -2, 0}, false for {1, 2, 3,
    // 4}.
    QCOMPARE(object.multinoteContains(0), entries.contains(0));
    QSignalSpy spy(&object, &KyPresetObject::multinoteChanged);
    object.toggleMultinote(toggled);
    QList<int> now;
    // Reads the whole array rather than the entries set above, so a change in its length would
    // fail the comparison too.
    for (int i = 0; i < array->count(); ++i)
        now.append(array->at(i)->getNumeric());
    QCOMPARE(now, expected);
    QCOMPARE(spy.count(), signalled ? 1 : 0);
    QCOMPARE(object.multinoteContains(toggled), expected.contains(toggled));

    KyPresetObject empty({}, nullptr);
    QVERIFY(!empty.multinoteContains(0));
    empty.toggleMultinote(3);
}

void TestSoundEditObjects::presetSetDataToClone()
{
    auto preset = QSharedPointer<KyPreset>::create();
    preset->setName(QStringLiteral("Lead"));
    KyPresetObject object(preset, nullptr);
    // Fetched before the swap to show that the child wrappers survive it. Pointers held by other
    // code stay valid as long as the number of chorus records is unchanged.
    auto *mixer = object.mixerObject();
    auto *chorus0 = object.chorusAt(0);
    SignalLog log(&object);

    object.setData(preset);
    QVERIFY(log.names.isEmpty());

    auto clone = preset->clone().dynamicCast<KyPreset>();
    QVERIFY(clone);
    object.setData(clone);
    // The clone holds equal values, so no parameter signal appears. The chorus records are other
    // objects, which brings chorussChanged, but their count is the same, so nbChorusChanged is
    // absent.
    QCOMPARE(log.names, (QStringList{"hasDataChanged", "chorussChanged"}));
    QCOMPARE(object.mixerObject(), mixer);
    QCOMPARE(object.chorusAt(0), chorus0);
    // The surviving wrappers must now point into the clone; otherwise later edits would go to the
    // old record.
    QCOMPARE(chorus0->data(), clone->getChorusArray()->at(0));
    QCOMPARE(mixer->data(), clone->getMixer());
}

void TestSoundEditObjects::presetSetDataToNull()
{
    auto preset = QSharedPointer<KyPreset>::create();
    preset->setName(QStringLiteral("Lead"));
    KyPresetObject object(preset, nullptr);
    // A QPointer turns null when its object is destroyed, which lets the test observe the deletion
    // below.
    QPointer<QObject> dropped = object.chorusAt(1);
    SignalLog log(&object);
    object.setData({});

    QStringList expected{"displayDataChanged", "hasDataChanged"};
    for (const QString &name : presetNames)
        expected.append(name + "Changed");
    // These follow the parameters because they belong to the preset wrapper's own lists and
    // arrays.
    expected << "chorussChanged"
             << "nbChorusChanged"
             << "ledArrayChanged"
             << "multinoteChanged";
    QCOMPARE(log.names, expected);
    QVERIFY(log.valueOf("nameChanged").toString().isNull());
    QCOMPARE(log.valueOf("volumeChanged").toInt(), -1);
    QCOMPARE(log.valueOf("directionGyroYChanged").toInt(), 0);
    QCOMPARE(log.valueOf("reverbOnOffChanged").toBool(), false);
    QCOMPARE(log.valueOf("nbChorusChanged").toInt(), 0);
    QCOMPARE(object.nbChorus(), 0);
    // The mixer and delay wrappers outlive the record and merely lose their data, unlike the
    // chorus wrappers, which are dropped.
    QVERIFY(!object.mixerObject()->hasData());
    QVERIFY(!object.delayObject()->hasData());
    QCOMPARE(object.volume_default(), -1);
    QCOMPARE(object.directionGyroY_min(), 0);
    QCOMPARE(object.name_maxSize(), 0);

    // The dropped chorus objects go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Deletion is deferred, so the wrapper disappears when the DeferredDelete events are
    // delivered. No event loop runs inside the test, hence the explicit call above.
    QVERIFY(dropped.isNull());

    // And back to a record: every signal again, the chorus objects rebuilt.
    log.clear();
    object.setData(preset);
    QCOMPARE(object.nbChorus(), 3);
    // The name is still in the record, so detaching it didn't write the null fallback into it.
    QCOMPARE(log.valueOf("nameChanged").toString(), QStringLiteral("Lead"));
    QCOMPARE(log.valueOf("nbChorusChanged").toInt(), 3);
}

void TestSoundEditObjects::presetChorusAtBounds()
{
    KyPresetObject object(QSharedPointer<KyPreset>::create(), nullptr);
    QCOMPARE(object.nbChorus(), 3);
    QVERIFY(!object.chorusAt(-1));
    // nbChorus() is the first index past the end; both bounds give a null pointer.
    QVERIFY(!object.chorusAt(object.nbChorus()));
    QVERIFY(object.chorusAt(2));
    QCOMPARE(object.choruss().value<QObjectList>().size(), 3);
    QCOMPARE(object.mixer().value<QObject *>(), object.mixerObject());
}

namespace {
// Both ends belong to the covered range. The unity note is set to the start so that it falls
// inside it.
QSharedPointer<KySample> sampleCovering(int start, int end)
{
    auto sample = QSharedPointer<KySample>::create();
    sample->setStartNote(start);
    sample->setEndNote(end);
    sample->setUnityNote(start);
    return sample;
}

// Builds a new layer and a new array on each call but shares the sample records passed in, which
// lets layerSetData change the layer while the samples stay the same.
QSharedPointer<KyLayer> layerOf(const QList<QSharedPointer<KySample>> &samples)
{
    auto layer = QSharedPointer<KyLayer>::create();
    auto array = QSharedPointer<KyArray<KySample>>::create(-1);
    for (const auto &s : samples)
        array->append(s);
    layer->setSampleArray(array);
    return layer;
}
} // namespace

void TestSoundEditObjects::layerSampleAtNote()
{
    KyLayerObject layer(layerOf({sampleCovering(50, 70), sampleCovering(60, 80)}), nullptr);
    QCOMPARE(layer.nbSample(), 2);
    // Notes 60 to 70 are covered by both samples, and the lower index wins.
    QCOMPARE(layer.getSampleIndexAtNote(60), 0);
    QCOMPARE(layer.getSampleIndexAtNote(75), 1);
    QCOMPARE(layer.getSampleIndexAtNote(90), -1);
    // 50 and 80 are the outermost covered notes and still match; 49 below does not.
    QCOMPARE(layer.getSampleIndexAtNote(50), 0);
    QCOMPARE(layer.getSampleIndexAtNote(80), 1);
    QVERIFY(layer.hasSampleAtNote(75));
    QVERIFY(!layer.hasSampleAtNote(49));
    QCOMPARE(layer.getSampleFromNote(75), layer.sampleAt(1));
    QCOMPARE(layer.displayString(), QStringLiteral("1 - 127"));

    QSignalSpy min(&layer, &KyLayerObject::minVelocityChanged);
    // The minimum velocity is clamped to 127, and the display string, made of minimum and maximum,
    // follows the stored value.
    layer.setMinVelocity(200);
    QCOMPARE(min.first().first().toInt(), 200);
    QCOMPARE(layer.minVelocity(), 127);
    QCOMPARE(layer.displayString(), QStringLiteral("127 - 127"));

    KyLayerObject empty({}, nullptr);
    QCOMPARE(empty.minVelocity(), -1);
    QCOMPARE(empty.nbSample(), 0);
    QVERIFY(!empty.hasSampleAtNote(60));
    QCOMPARE(empty.getSampleIndexAtNote(60), -1);
    // The two -1 fallbacks go through the same format as real velocities.
    QCOMPARE(empty.displayString(), QStringLiteral("-1 - -1"));
}

void TestSoundEditObjects::layerSetData()
{
    const auto a = sampleCovering(50, 70);
    const auto b = sampleCovering(60, 80);
    auto first = layerOf({a, b});
    KyLayerObject layer(first, nullptr);
    QPointer<KySampleObject> kept = layer.sampleAt(0);
    SignalLog log(&layer);

    // Same sample records, another maximum velocity: no list signal.
    auto same = layerOf({a, b});
    // The maximum velocity is part of the display string, so displayDataChanged is due along with
    // maxVelocityChanged.
    same->setMaxVelocity(100);
    layer.setData(same);
    QCOMPARE(log.names, (QStringList{"displayDataChanged", "hasDataChanged", "maxVelocityChanged"}));
    QCOMPARE(layer.sampleAt(0), kept.data());

    // One more sample: the list is rebuilt and the dropped objects go.
    log.clear();
    auto more = layerOf({a, b, sampleCovering(90, 100)});
    // Matches the velocity already in place, so the log holds nothing but the effects of the
    // longer list.
    more->setMaxVelocity(100);
    layer.setData(more);
    QCOMPARE(log.names, (QStringList{"hasDataChanged", "samplesChanged", "nbSampleChanged"}));
    QCOMPARE(log.valueOf("nbSampleChanged").toInt(), 3);
    QCOMPARE(layer.nbSample(), 3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(kept.isNull());

    // A replaced sample record at the same place: that sample object gets it.
    log.clear();
    // Fetched after the rebuild, since the sample wrappers from before it are gone.
    QPointer<KySampleObject> second = layer.sampleAt(1);
    // Places 0 and 2 reuse the current records, so place 1 is the single difference.
    auto replaced = layerOf({a, sampleCovering(61, 81), more->getSampleArray()->at(2)});
    replaced->setMaxVelocity(100);
    layer.setData(replaced);
    // The length is still 3, so nbSampleChanged is absent and the wrapper at place 1 is kept and
    // given the new record.
    QCOMPARE(log.names, (QStringList{"hasDataChanged", "samplesChanged"}));
    QCOMPARE(layer.sampleAt(1), second.data());
    QCOMPARE(second->startNote(), 61);
}

void TestSoundEditObjects::noteObject()
{
    auto note = QSharedPointer<KyNote>::create();
    note->setName(QStringLiteral("Kick"));
    KyNoteObject object(note, nullptr);
    QCOMPARE(object.name_maxSize(), 16);
    QCOMPARE(object.categoryName_maxSize(), 12);
    QCOMPARE(object.note_max(), 116);
    QCOMPARE(object.note_min(), 1);
    QCOMPARE(object.displayString(), QStringLiteral("Kick"));
    QVERIFY(object.noteOff());

    QSignalSpy names(&object, &KyNoteObject::nameChanged);
    object.setName(QStringLiteral("Kick"));
    QCOMPARE(names.count(), 0);
    const QString twenty = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
    // The record cuts the text to 16 characters, ending in P, while the signal carries all twenty.
    // As with clamped numbers, the stored text has to be read back.
    object.setName(twenty);
    QCOMPARE(names.count(), 1);
    QCOMPARE(names.first().first().toString(), twenty);
    QCOMPARE(object.name(), twenty.left(16));
    QCOMPARE(object.displayString(), twenty.left(16));

    // The note number can be read through the property system but not written.
    QVERIFY(object.metaObject()->property(object.metaObject()->indexOfProperty("note")).isWritable() ==
            false);

    SignalLog log(&object);
    object.setData({});
    // Compares from hasDataChanged onwards; whatever was logged before it is left unchecked.
    QCOMPARE(log.names.mid(log.names.indexOf("hasDataChanged")),
             (QStringList{"hasDataChanged", "noteGMChanged", "isExclusiveChanged", "exclusiveNoteChanged",
                          "noteOffChanged", "noteChanged", "nameChanged", "categoryNameChanged"}));
    QCOMPARE(object.name_maxSize(), 0);
    QCOMPARE(object.note(), -1);
    // The fallback is false although a fresh record reports true.
    QVERIFY(!object.noteOff());
}

void TestSoundEditObjects::sampleObject()
{
    auto record = QSharedPointer<KySample>::create();
    // A sample takes two bytes, so 88201 bytes make 44100 samples and the odd last byte isn't
    // counted.
    record->setData(QByteArray(88201, '\0'));
    KySampleObject sample(record, nullptr);
    QCOMPARE(sample.nbSamples(), 44100);
    QVERIFY(!sample.dataSize().isEmpty());
    QCOMPARE(sample.unityNote_max(), 127);
    QCOMPARE(sample.attackLevel_max(), 63);
    QCOMPARE(sample.releaseRate_default(), 90);
    QCOMPARE(sample.loopEnd_max(), std::numeric_limits<int>::max());
    QCOMPARE(sample.displayString(), QStringLiteral("1 ; 1-127"));

    QSignalSpy attack(&sample, &KySampleObject::attackRateChanged);
    sample.setAttackRate(150);
    QCOMPARE(attack.first().first().toInt(), 150);
    QCOMPARE(sample.attackRate(), 127);
    QSignalSpy loop(&sample, &KySampleObject::loopEndChanged);
    // Writes back the value just read, so no signal may follow.
    sample.setLoopEnd(sample.loopEnd());
    QCOMPARE(loop.count(), 0);

    // Other data bytes of the same count and equal parameters: only hasDataChanged.
    auto other = record->clone().dynamicCast<KySample>();
    // The bytes differ but their number doesn't, so the sample count and size text stay equal. A
    // listener that depends on the audio content has to react to hasDataChanged.
    other->setData(QByteArray(88201, '\1'));
    SignalLog log(&sample);
    sample.setData(other);
    QCOMPARE(log.names, QStringList{"hasDataChanged"});

    log.clear();
    sample.setData({});
    // The values derived from the audio data are signalled too, with nbSamplesChanged as the very
    // last signal.
    QVERIFY(log.names.endsWith(QStringLiteral("nbSamplesChanged")));
    QVERIFY(log.names.contains(QStringLiteral("dataSizeChanged")));
    QCOMPARE(sample.nbSamples(), -1);
    QVERIFY(sample.dataSize().isNull());
    // Each of the three numbers falls back to -1, so the dash of the range runs into the minus
    // sign.
    QCOMPARE(sample.displayString(), QStringLiteral("-1 ; -1--1"));
}

// Supplies main() with an application object and runs the test slots. The test class is declared
// in a source file, so its moc output has to be included below it.
QTEST_MAIN(TestSoundEditObjects)
#include "tst_sound_editobjects.moc"
