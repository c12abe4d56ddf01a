/*
 * Exercises the value tree classes: leaf values such as numerics, strings and versions, and the
 * containers and arrays that nest them. The helper records give the tests a small tree with known
 * children, which is then converted to instrument bytes, MIDI bytes, JSON, form parts and debug
 * text, read back from JSON, cloned and compared. Failure cases are checked as closely as good
 * ones: a null byte array, an undefined JSON value or a size of -1 marks a failed conversion, and
 * it travels from child to parent. Expected log messages are announced before the call that emits
 * them, so the order of those lines matters.
 */
#include "KyArray.h"
#include "KyBinaryData.h"
#include "KyBoolean.h"
#include "KyContainer.h"
#include "KyDate.h"
#include "KyEnum.h"
#include "KyNumeric.h"
#include "KyNumericArray.h"
#include "KyString.h"
#include "KyTypedValue.h"
#include "KyUrl.h"
#include "KyVersion.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

class Holder : public QObject
{
    Q_OBJECT
public:
    // NUM_COLOUR is an ordinary enumerator with value 3, so the key list has four entries and 3
    // can be stored as a value.
    enum Colour { Red, Green, Blue, NUM_COLOUR };
    Q_ENUM(Colour)
};

namespace {

// A small record shaped like the program's: numeric, text and nested children.
class TestRecord : public KyContainer
{
public:
    static const QString &keyVolume()
    {
        static const QString key = QStringLiteral("Volume");
        return key;
    }
    static const QString &keyName()
    {
        static const QString key = QStringLiteral("Name");
        return key;
    }
    static const QString &keyflag()
    {
        static const QString key = QStringLiteral("aFlag");
        return key;
    }

    // Each instance builds its own children, so changing one record leaves the others alone.
    TestRecord()
    {
        // Added out of order on purpose: visits must follow key order.
        addChild(keyflag(), new KyBoolean(false));
        // The arguments are value, byte width, maximum, minimum, with the maximum before the
        // minimum. A swapped pair would make the range 127 to 0.
        addChild(keyVolume(), new KyNumeric(100, 1, 127, 0));
        // The 4 is the field width: "Abc" takes three bytes and one zero byte fills the rest.
        addChild(keyName(), new KyString(QStringLiteral("Abc"), 4));
    }
    // Copies with the concrete type. cloneAs can only return a TestRecord if clone really creates
    // one.
    QSharedPointer<KyObject> clone() const override { return QSharedPointer<TestRecord>::create(*this); }
};

// Adds no children, so it differs from TestRecord by class alone. That lets the tests separate a
// class mismatch from a content mismatch, and its own clone keeps the class when copied.
class OtherRecord : public TestRecord
{
public:
    QSharedPointer<KyObject> clone() const override { return QSharedPointer<OtherRecord>::create(*this); }
};

// Takes the base pointer type, so the static type of the argument is lost before printing. The
// temporary QDebug ends with its statement, which flushes the output into text before it is
// returned.
QString printed(const KyObjectConstPtr &object)
{
    QString text;
    QDebug(&text) << object;
    return text;
}

// Must run before the call that logs. Each call covers one message, and Qt Test fails the function
// if that message never arrives. The pattern may match anywhere in the message, but it is a
// regular expression, so literal brackets need escaping.
void ignore(QtMsgType type, const char *pattern)
{
    QTest::ignoreMessage(type, QRegularExpression(QString::fromLatin1(pattern)));
}

} // namespace

class TstDatatreeBase : public QObject
{
    Q_OBJECT

private slots:
    void containerVisitsChildrenInKeyOrder();
    void containerNullChildFailsEveryConversion();
    void emptyContainer();
    void containerLookups();
    void containerParseJsonStopsAtFirstFailure();
    void cloneIsDeepAndEqual();
    void equalityNeedsSameClass();

    // Qt Test pairs a slot with the one of the same name plus "_data" and runs it once per row.
    // Renaming only one of the two breaks the pairing.
    void numericCorrections_data();
    void numericCorrections();
    void numericLimitSetters();
    void numericBytes_data();
    void numericBytes();
    void numericFromJson();
    void stringLatin1Padding();
    void fromStruct();
    void binaryDataLimits();
    void booleanForms();
    void nullOrMissingJsonKeepsValue();
    void formPartsAndMultipart();

    void versionValue();
    void dateAndUrlHaveNoBinary();
    void enumValue();
    void typedValueEquality();

    void arrayCountRules();
    void arrayConversions();
    void arrayParseJson();
    void arrayCloneIndependent();
    void numericArray();

    void debugPrints();
};

void TstDatatreeBase::containerVisitsChildrenInKeyOrder()
{
    TestRecord record;
    // Keys sort by character code, so the lower case "aFlag" comes after "Volume" although it
    // would be first in a dictionary.
    QCOMPARE(record.keys(), (QStringList{"Name", "Volume", "aFlag"}));
    // Name "Abc" padded to 4, volume 100, flag "0".
    QCOMPARE(record.toKyMusicBinary(), QByteArray("Abc\0\x64"
                                                  "0",
                                                  6));
    QCOMPARE(record.size(), 6);
    const QJsonObject json = record.toJson().toObject();
    QCOMPARE(json.value("Volume").toInt(), 100);
    QCOMPARE(json.value("Name").toString(), QString("Abc"));
    QCOMPARE(json.value("aFlag").toBool(), false);
}

void TstDatatreeBase::containerNullChildFailsEveryConversion()
{
    TestRecord record;
    // Adding under an existing key replaces that child, so the record still has three keys, one of
    // them with a null child.
    record.addChild(TestRecord::keyVolume(), KyObjectPtr());
    QCOMPARE(record.keys().size(), 3);

    ignore(QtWarningMsg, "KyContainer::toKyMusicBinary\\(\\):\n element was null");
    QVERIFY(record.toKyMusicBinary().isNull());
    ignore(QtWarningMsg, "KyContainer::toJson\\(\\):\n element was null");
    QVERIFY(record.toJson().isUndefined());
    QCOMPARE(record.size(), -1);

    QJsonObject json{{"Name", "x"}, {"Volume", 1}, {"aFlag", true}};
    ignore(QtCriticalMsg, "KyObject associated to key \"Volume\" is null: KyObject\\(0x0\\)");
    QVERIFY(!record.parseJson(json));

    // Unlike the byte and JSON conversions, building the multipart still returns an object when a
    // child is null. The unique_ptr deletes it at the end of the test.
    std::unique_ptr<QHttpMultiPart> multiPart(record.toHttpMultiPart("b"));
    QVERIFY(multiPart);

    // A null child equals only a null child under the same key.
    TestRecord other;
    QVERIFY(record != other);
    other.addChild(TestRecord::keyVolume(), KyObjectPtr());
    // The failed parse above went through the keys in order, so it had stored "x" in Name before
    // it stopped at Volume. The other record needs the same name to be equal, while aFlag was not
    // reached and is false in both.
    other.getChildAs<KyString>(TestRecord::keyName())->setString("x");
    QVERIFY(record == other);

    // The clone keeps the null child null.
    const auto copy = record.cloneAs<TestRecord>();
    QVERIFY(copy);
    QVERIFY(copy->keys().contains("Volume"));
    QVERIFY(!copy->getChild("Volume"));
    QVERIFY(*copy == record);

    // A parent holding it fails too.
    KyContainer parent;
    parent.addChild("Child", record.clone());
    // Two messages are due: the inner record reports its null child, then the parent reports that
    // the inner record gave null bytes.
    ignore(QtWarningMsg, "element was null");
    ignore(QtWarningMsg, "element binary data was null");
    QVERIFY(parent.toKyMusicBinary().isNull());
}

void TstDatatreeBase::emptyContainer()
{
    KyContainer empty;
    // A container without children yields null bytes, not merely empty ones. An empty array
    // differs here and gives a non-null result.
    QVERIFY(empty.toKyMusicBinary().isNull());
    QCOMPARE(empty.toJson(), QJsonValue(QJsonObject()));
    QCOMPARE(empty.size(), 0);
    // Keys in the JSON that have no matching child are ignored, so this succeeds and adds nothing.
    QVERIFY(empty.parseJson(QJsonObject{{"x", 1}}));
    QCOMPARE(printed(KyContainerPtr::create()), QString("KyContainer() "));

    KyContainer parent;
    // Because null bytes mean failure, one empty child container is enough to make the parent's
    // conversion fail.
    parent.addChild("Empty", new KyContainer);
    ignore(QtWarningMsg, "KyContainer::toKyMusicBinary\\(\\):\n element binary data was null");
    QVERIFY(parent.toKyMusicBinary().isNull());
}

void TstDatatreeBase::containerLookups()
{
    TestRecord record;
    QVERIFY(!record.getChild("Missing"));
    ignore(QtWarningMsg,
           "KyContainer::operator\\[\\]:\n \"Missing\" was not contained\n default constructed");
    // Reading a missing key gives a null pointer and does not insert an entry, which the unchanged
    // count of 3 confirms.
    QVERIFY(!record["Missing"]);
    QCOMPARE(record.keys().size(), 3);

    // Lookups by an equal but separately built key find the child.
    const QString volume = QString("Vol") + QString("ume");
    QCOMPARE(record.getChildAs<KyNumeric>(volume)->getNumeric(), 100);
    // A child of another class gives null instead of a wrongly typed pointer, so callers can use
    // the result as a type test.
    QVERIFY(!record.getChildAs<KyString>(volume));
    const TestRecord &constRecord = record;
    QVERIFY(constRecord.getChildAs<KyNumeric>(TestRecord::keyVolume()));
    QVERIFY(!constRecord.getChildAs<KyBoolean>(TestRecord::keyVolume()));

    // Replacing keeps the count; the order stays by key.
    record.addChild(TestRecord::keyVolume(), new KyNumeric(7));
    QCOMPARE(record.keys(), (QStringList{"Name", "Volume", "aFlag"}));
    QCOMPARE(record.getChildAs<KyNumeric>(TestRecord::keyVolume())->getNumeric(), 7);

    // The clone is a TestRecord, which is not an OtherRecord, so the cast gives null. Asking for
    // the base class works.
    QVERIFY(!record.cloneAs<OtherRecord>());
    QVERIFY(record.cloneAs<KyContainer>());
}

void TstDatatreeBase::containerParseJsonStopsAtFirstFailure()
{
    TestRecord record;
    // "Volume" is missing: "Name" (before it) is read, "aFlag" (after it) is not.
    const QJsonObject json{{"Name", "Zed"}, {"aFlag", true}, {"Extra", 5}};
    // The child logs its own reason first, then the container adds the key it was reading.
    ignore(QtCriticalMsg, "jsonValue is undefined");
    ignore(QtCriticalMsg, "KyObject associated to key \"Volume\" failed to parse json value");
    QVERIFY(!record.parseJson(json));
    QCOMPARE(record.getChildAs<KyString>("Name")->getString(), QString("Zed"));
    QCOMPARE(record.getChildAs<KyBoolean>("aFlag")->getBoolean(), false);
    QCOMPARE(record.keys().size(), 3);

    ignore(QtCriticalMsg, "jsonValue is not an object");
    // A value that is not an object is refused as a whole, before any child is looked at.
    QVERIFY(!record.parseJson(QJsonArray()));
    ignore(QtCriticalMsg, "jsonValue is null");
    QVERIFY(!record.parseJson(QJsonValue(QJsonValue::Null)));

    TestRecord other;
    // The output of toJson holds each key the record needs, so reading it into a fresh record
    // gives an equal one.
    QVERIFY(other.parseJson(record.toJson()));
    QVERIFY(other == record);
}

void TstDatatreeBase::cloneIsDeepAndEqual()
{
    TestRecord record;
    const auto copy = record.cloneAs<TestRecord>();
    QVERIFY(copy);
    QVERIFY(*copy == record);
    // Compares pointers, not values: the copy must own a different child object.
    QVERIFY(copy->getChild("Volume") != record.getChild("Volume"));
    copy->getChildAs<KyNumeric>("Volume")->setNumeric(5);
    QCOMPARE(record.getChildAs<KyNumeric>("Volume")->getNumeric(), 100);
    QVERIFY(*copy != record);

    TestRecord assigned;
    // Assignment has to copy as deeply as clone does. If it shared the children, a later change to
    // one record would show up in the other.
    assigned = *copy;
    QVERIFY(assigned == *copy);
    QVERIFY(assigned.getChild("Volume") != copy->getChild("Volume"));
}

void TstDatatreeBase::equalityNeedsSameClass()
{
    TestRecord record;
    OtherRecord other;
    QVERIFY(record != other);
    QVERIFY(other != record);
    // Both hold the number 1, but the classes differ, which is enough to make them unequal.
    QVERIFY(KyNumeric(1) != KyEnum<Holder::Colour>(1, 4, 10, 0));
    // Numerics with the same value but other limits differ.
    QVERIFY(KyNumeric(1, 1, 10, 0) != KyNumeric(1, 1, 11, 0));
    QVERIFY(KyNumeric(1, 1, 10, 0) != KyNumeric(1, 2, 10, 0));
    QVERIFY(KyNumeric(1, 1, 10, 0) == KyNumeric(1, 1, 10, 0));
}

void TstDatatreeBase::numericCorrections_data()
{
    // A row can be refused and still store something: "accepted" is the return value, "stored" is
    // what getNumeric gives afterwards.
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");

    QTest::newRow("in range") << QVariant(100) << 100 << true << QString();
    QTest::newRow("above") << QVariant(200) << 127 << false
                           << "200 above 127 and could not be set\n 127 was set";
    QTest::newRow("below") << QVariant(-5) << 0 << false << "-5 below 0 and could not be set\n 0 was set";
    // 64 lies inside the range but is on the forbidden list set in the test. The numeric ends at
    // 10, the value it was built with.
    QTest::newRow("forbidden") << QVariant(64) << 10 << false
                               << "64 is a forbidden value and could not be set\n 10 was set";
    QTest::newRow("text number") << QVariant("42") << 42 << true << QString();
    QTest::newRow("rounded double") << QVariant(2.6) << 3 << true << QString();
    // A value that cannot become an int leaves the numeric without a valid value, and getNumeric
    // then reads as 0.
    QTest::newRow("list") << QVariant(QVariantList{1}) << 0 << false << "value is not of type int:";
    QTest::newRow("invalid") << QVariant() << 0 << false << "value is not of type int:";
}

void TstDatatreeBase::numericCorrections()
{
    QFETCH(QVariant, input);
    QFETCH(int, stored);
    QFETCH(bool, accepted);
    QFETCH(QString, message);

    KyNumeric numeric(10, 1, 127, 0);
    QVERIFY(numeric.setForbiddenValues({64}));
    // Corrected numbers are logged at debug level and wrong types at critical level, so the start
    // of the message picks the level. Escaping makes the row text match literally.
    if (!message.isEmpty())
        QTest::ignoreMessage(message.startsWith("value") ? QtCriticalMsg : QtDebugMsg,
                             QRegularExpression(QRegularExpression::escape(message)));
    QCOMPARE(numeric.setValue(input), accepted);
    QCOMPARE(numeric.getNumeric(), stored);
    // After a correction the stored value is still valid, for example 127 in place of 200. Only
    // the type failures leave an invalid one.
    QCOMPARE(numeric.getValue().isValid(), message.isEmpty() || !message.startsWith("value"));
}

void TstDatatreeBase::numericLimitSetters()
{
    // The constructor applies the limits as well, so 300 becomes 127. The fifth argument is the
    // default value.
    ignore(QtDebugMsg, "300 above 127");
    KyNumeric clamped(300, 1, 127, 0, 5);
    QCOMPARE(clamped.getNumeric(), 127);

    KyNumeric numeric(50, 1, 127, 0, 10);
    // A limit may not cut off the current value or the default. 40 would exclude the value 50,
    // while 60 leaves room for both 50 and 10.
    ignore(QtWarningMsg, "KyNumeric::setMax\\(\\):\n 40 is below 50 or 10 and was not set");
    QVERIFY(!numeric.setMax(40));
    QVERIFY(numeric.setMax(60));
    QCOMPARE(numeric.getMax(), 60);
    // 20 is below the value 50 but above the default 10, so the minimum stays at 0.
    ignore(QtWarningMsg, "KyNumeric::setMin\\(\\):\n 20 is above 50 or 10");
    QVERIFY(!numeric.setMin(20));
    ignore(QtWarningMsg, "70 not comprised between 0 and 60");
    QVERIFY(!numeric.setDefault(70));
    // The list holds the default 10, so it is refused as a whole. Even the harmless 1 is not kept.
    ignore(QtWarningMsg, "QVector\\(1, 10\\) contains 50 or 10 and was not set");
    QVERIFY(!numeric.setForbiddenValues({1, 10}));
    QVERIFY(numeric.forbiddenValues().isEmpty());
}

void TstDatatreeBase::numericBytes_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("byteSize");
    // The two byte forms differ in order: the instrument form puts the low byte first, the MIDI
    // form the high byte.
    QTest::addColumn<QByteArray>("instrument");
    QTest::addColumn<QByteArray>("midi");

    QTest::newRow("2 bytes") << 0x1234 << 2 << QByteArray("\x34\x12") << QByteArray("\x12\x34");
    QTest::newRow("-1 in 2 bytes") << -1 << 2 << QByteArray("\xFF\xFF") << QByteArray("\xFF\xFF");
    QTest::newRow("4 bytes") << 0x01020304 << 4 << QByteArray("\x04\x03\x02\x01")
                             << QByteArray("\x01\x02\x03\x04");
    // Only the low byte of 0x1FF fits into one byte, so 0xFF remains in both forms.
    QTest::newRow("truncated") << 0x1FF << 1 << QByteArray("\xFF") << QByteArray("\xFF");
    // A width of 0 is valid and gives empty, non-null bytes. A negative width, by contrast, gives
    // null.
    QTest::newRow("zero width") << 5 << 0 << QByteArray("") << QByteArray("");
}

void TstDatatreeBase::numericBytes()
{
    QFETCH(int, value);
    QFETCH(int, byteSize);
    QFETCH(QByteArray, instrument);
    QFETCH(QByteArray, midi);

    // The limits span the whole int range, so no correction can change a row's value before its
    // bytes are checked.
    const KyNumeric numeric(value, byteSize, std::numeric_limits<int>::max(),
                            std::numeric_limits<int>::min());
    QCOMPARE(numeric.toKyMusicBinary(), instrument);
    QVERIFY(!numeric.toKyMusicBinary().isNull());
    QCOMPARE(numeric.toMidiBinary(), midi);
    QCOMPARE(numeric.size(), byteSize);
}

void TstDatatreeBase::numericFromJson()
{
    KyNumeric numeric(0);
    QVERIFY(numeric.parseJson(QJsonValue(2.6)));
    QCOMPARE(numeric.getNumeric(), 3);
    // The stored value stays a double of 2.6, and only getNumeric rounds it to 3.
    QCOMPARE(numeric.getValue().userType(), int(QMetaType::Double));
    ignore(QtCriticalMsg, "value is not of type int:");
    // A value of the wrong type discards the old number. Null or missing JSON, tested further
    // down, keeps it.
    QVERIFY(!numeric.parseJson(QJsonArray{1, 2}));
    QCOMPARE(numeric.getNumeric(), 0);
    QVERIFY(!numeric.getValue().isValid());

    KyNumeric noWidth(1, -1, 10, 0);
    ignore(QtWarningMsg, "KyNumeric::toKyMusicBinary\\(\\):\n invalid numeric size");
    QVERIFY(noWidth.toKyMusicBinary().isNull());
}

void TstDatatreeBase::stringLatin1Padding()
{
    // A string with only a width starts empty, and its bytes are zeros for the full width.
    KyString text(8);
    QCOMPARE(text.toKyMusicBinary(), QByteArray(8, '\0'));
    ignore(QtDebugMsg, "the byte array was longer than the maximum size 8 and was truncated");
    // False means the text was changed on the way in, not that nothing was stored: the first eight
    // characters are kept.
    QVERIFY(!text.setString("0123456789"));
    QCOMPARE(text.getString(), QString("01234567"));
    QCOMPARE(text.toKyMusicBinary(), QByteArray("01234567"));

    // In Latin-1 the first character is the single byte E9 and the euro sign has no code, so it
    // becomes "?". The MIDI form is UTF-8 without padding, 2 + 3 = 5 bytes.
    QVERIFY(text.setString(QString::fromUtf8("é€")));
    QCOMPARE(text.toKyMusicBinary(), QByteArray("\xE9?\0\0\0\0\0\0", 8));
    QCOMPARE(text.toMidiBinary(), QByteArray("\xC3\xA9\xE2\x82\xAC"));
    QCOMPARE(text.size(), 8);

    KyString unlimited(QStringLiteral("abc"), -1);
    QCOMPARE(unlimited.toKyMusicBinary(), QByteArray("abc"));
    // The size is the fixed field width, not the text length, so a string without a limit reports
    // -1 although it converts well.
    QCOMPARE(unlimited.size(), -1);

    // A limit lowered later does not widen the field.
    text.setString("abcdefgh");
    text.setMaxSize(4);
    QCOMPARE(text.toKyMusicBinary(), QByteArray("abcd"));
}

void TstDatatreeBase::fromStruct()
{
    // Reading stops at the first zero byte, so "xy" behind it is ignored.
    const unsigned char name[8] = {'a', 'b', 'c', 0, 'x', 'y', 0, 0};
    QCOMPARE(KyString::fromStruct(name, 8), QString("abc"));
    // A full field has no terminating zero, so the length argument alone ends the read. The last
    // byte E9 is decoded as Latin-1.
    const unsigned char full[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 0xE9};
    QCOMPARE(KyString::fromStruct(full, 8), QString::fromUtf8("abcdefgé"));
    QCOMPARE(KyString::fromStruct(full, 3), QString("abc"));
    const unsigned char empty[2] = {0, 'a'};
    QVERIFY(!KyString::fromStruct(empty, 2).isNull());
    QVERIFY(KyString::fromStruct(empty, 2).isEmpty());
    QVERIFY(KyString::fromStruct(nullptr, 4).isEmpty());
}

void TstDatatreeBase::binaryDataLimits()
{
    KyBinaryData data(4);
    QVERIFY(!data.getBinaryData().isNull());
    // For binary data the size is the current length, not the maximum, so a new object reports 0.
    QCOMPARE(data.size(), 0);
    ignore(QtDebugMsg, "maximum size 4 and was truncated");
    QVERIFY(!data.setBinaryData("abcdef"));
    QCOMPARE(data.getBinaryData(), QByteArray("abcd"));
    ignore(QtDebugMsg, "maximum size 4 and was truncated");
    // Growing past the maximum is cut in the same way as setting too much data: 10 becomes 4.
    data.resize(10);
    QCOMPARE(data.size(), 4);

    KyBinaryData text(-1);
    text.setBinaryData(QByteArray("A\0B", 3));
    // The JSON text ends at the zero byte, while the binary form keeps all three bytes. Reading
    // such data back from JSON would lose the rest.
    QCOMPARE(text.toJson(), QJsonValue("A"));
    QCOMPARE(text.toKyMusicBinary(), QByteArray("A\0B", 3));
    text.append('C');
    QCOMPARE(text.size(), 4);

    // Reading from a stream takes exactly the current length.
    QByteArray source("0123456789");
    QDataStream stream(source);
    KyBinaryData chunk(-1);
    chunk.resize(3);
    QVERIFY(chunk.setData(stream));
    QCOMPARE(chunk.getData(), QByteArray("012"));
    // Three of the ten source bytes are used up, so 7 are left for a request of 20. The failed
    // read leaves the length at 20.
    chunk.resize(20);
    ignore(QtWarningMsg, "stream ended after 7 of 20 bytes");
    QVERIFY(!chunk.setData(stream));
    QCOMPARE(chunk.size(), 20);
}

void TstDatatreeBase::booleanForms()
{
    KyBoolean flag(true);
    // The byte is the character "1" or "0", not the numeric value 1 or 0.
    QCOMPARE(flag.toKyMusicBinary(), QByteArray("1"));
    QCOMPARE(flag.toJson(), QJsonValue(true));
    QVERIFY(flag.setValue(QString("false")));
    QCOMPARE(flag.getBoolean(), false);
    QCOMPARE(flag.toMidiBinary(), QByteArray("0"));
    ignore(QtCriticalMsg, "value is not of type bool:");
    QVERIFY(!flag.setValue(QVariantList{}));
    QCOMPARE(flag.getBoolean(), false);
}

void TstDatatreeBase::nullOrMissingJsonKeepsValue()
{
    const QList<KyObjectPtr> values{KyObjectPtr(new KyNumeric(7)), KyObjectPtr(new KyString("kept", -1)),
                                    KyObjectPtr(new KyBoolean(true)),
                                    KyObjectPtr(new KyVersion(Version(1, 2, 3)))};
    for (const KyObjectPtr &value : values) {
        // The clone keeps the state before the failed reads. It has to be taken first, as it is
        // the only reference for the comparison below.
        const KyObjectPtr before = value->clone();
        ignore(QtCriticalMsg, "jsonValue is null:");
        QVERIFY(!value->parseJson(QJsonValue(QJsonValue::Null)));
        ignore(QtCriticalMsg, "jsonValue is undefined:");
        // Looking up an absent key gives an undefined value, which is reported separately from
        // JSON null.
        QVERIFY(!value->parseJson(QJsonObject().value("missing")));
        QVERIFY(*value == *before);
    }
}

void TstDatatreeBase::formPartsAndMultipart()
{
    QCOMPARE(KyNumeric(12).toHttpPart("n"), kyFormDataPart("n", "12"));
    QCOMPARE(KyString(QString::fromUtf8("é"), -1).toHttpPart("s"), kyFormDataPart("s", "\xC3\xA9"));
    QCOMPARE(KyBoolean(true).toHttpPart("b"), kyFormDataPart("b", "1"));
    // Binary data and dates give a default constructed part, so they carry no form content.
    QCOMPARE(KyBinaryData(-1).toHttpPart("d"), QHttpPart());
    QCOMPARE(KyDate(QDateTime::currentDateTime()).toHttpPart("d"), QHttpPart());
    QCOMPARE(KyVersion(Version(2, 8, 0)).toHttpPart("v"), kyFormDataPart("v", "2.8.0"));
}

void TstDatatreeBase::versionValue()
{
    KyVersion none;
    QCOMPARE(none.major(), -1);
    // A version without numbers is written as this text in both bytes and JSON, while the debug
    // print shows the -1 parts.
    QCOMPARE(none.toKyMusicBinary(), QByteArray("unkown"));
    QCOMPARE(none.toJson(), QJsonValue("unkown"));
    QCOMPARE(printed(KyVersionPtr::create()), QString("KyVersion(-1.-1.-1 ) "));

    KyVersion beta(Version(2, 8, 0, "beta2"));
    QCOMPARE(beta.toKyMusicBinary(), QByteArray("2.8.0-beta2"));
    QCOMPARE(beta.size(), -1);
    QCOMPARE(beta.toJson(), QJsonValue("2.8.0-beta2"));

    ignore(QtCriticalMsg, "value is not of type Version:");
    // Version text is not parsed here. The call fails, and the earlier 2.8.0-beta2 is lost rather
    // than kept.
    QVERIFY(!beta.setValue(QString("2.8.0")));
    QVERIFY(!beta.getValue().isValid());
    QCOMPARE(beta.getVersion(), Version());

    // Separately built equal versions are equal values.
    QVERIFY(KyVersion(Version(2, 8, 0)) == KyVersion(Version(2, 8, 0)));
    QVERIFY(KyVersion(Version(2, 8, 0)) != KyVersion(Version(2, 8, 1)));
    QVERIFY(QVariant::fromValue(Version(2, 8, 0)) == QVariant::fromValue(Version(2, 8, 0)));
}

void TstDatatreeBase::dateAndUrlHaveNoBinary()
{
    KyContainer record;
    record.addChild("When", new KyDate(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))));
    // The date logs that it has no byte form and returns null, then the container logs the failed
    // child.
    ignore(QtWarningMsg, "Unimplemented code.");
    ignore(QtWarningMsg, "element binary data was null");
    QVERIFY(record.toKyMusicBinary().isNull());
    QCOMPARE(record.size(), -1);

    KyUrl url(QUrl("https://example.org/a"));
    ignore(QtWarningMsg, "Unimplemented code.");
    QVERIFY(url.toKyMusicBinary().isNull());
    QCOMPARE(url.toJson(), QJsonValue("https://example.org/a"));
    ignore(QtCriticalMsg, "value is not of type QUrl:");
    QVERIFY(!url.setValue(QVariantList{}));
}

void TstDatatreeBase::enumValue()
{
    // The maximum 3 equals NUM_COLOUR, so that enumerator is accepted and 4 is corrected down to
    // it.
    KyEnum<Holder::Colour> colour(2, 1, 3, 0);
    QCOMPARE(colour.getEnumKey(), QString("Blue"));
    QCOMPARE(colour.toKyMusicBinary(), QByteArray("\x02"));
    QCOMPARE(colour.toJson(), QJsonValue(2));
    QVERIFY(colour.setNumeric(3));
    QCOMPARE(colour.getEnumKey(), QString("NUM_COLOUR"));
    ignore(QtDebugMsg, "4 above 3");
    QVERIFY(!colour.setNumeric(4));
    QCOMPARE(colour.getNumeric(), 3);
    QCOMPARE(colour.getEnumKeys().size(), 4);
    QCOMPARE(colour.getEnumKeys().value(1), QString("Green"));

    const auto copy = colour.cloneAs<KyEnum<Holder::Colour>>();
    QVERIFY(copy);
    QVERIFY(*copy == colour);
    QString text;
    colour.debugPrint(QDebug(&text));
    QCOMPARE(text, QString("KyEnum<Colour>(Holder::NUM_COLOUR) "));
}

void TstDatatreeBase::typedValueEquality()
{
    using Map = QMap<int, QString>;
    KyTypedValue<Map> a(Map{{1, "x"}});
    KyTypedValue<Map> b(Map{{1, "x"}});
    // A QVariant needs a registered comparator to compare the contents of a custom type, so this
    // has to come before the comparison.
    QMetaType::registerEqualsComparator<Map>();
    QVERIFY(a == b);
    b.setTypedValue(Map{{1, "y"}});
    QVERIFY(a != b);
    QCOMPARE(a.cloneAs<KyTypedValue<Map>>()->getTypedValue(), (Map{{1, "x"}}));
}

void TstDatatreeBase::arrayCountRules()
{
    KyArray<TestRecord> tracks(2);
    QVERIFY(tracks.append(new TestRecord));
    QVERIFY(tracks.appendNew());
    ignore(QtWarningMsg, "the element was not appended\n the array already reached its maximum size 2");
    // At the maximum, append refuses the element and the count stays at 2.
    QVERIFY(!tracks.append(new TestRecord));
    QCOMPARE(tracks.count(), 2);
    // insert has no maximum test and no message at the count.
    tracks.insert(2, QSharedPointer<TestRecord>::create());
    QCOMPARE(tracks.count(), 3);

    // With three elements, index 5 leaves a gap, so the element goes to the end, at index 3, with
    // a warning.
    ignore(QtWarningMsg, "5 is above element count\n the element was appended");
    tracks.insert(5, QSharedPointer<TestRecord>::create());
    QCOMPARE(tracks.count(), 4);
    // For replace, an index equal to the count is already too high because there is nothing to
    // replace. For insert the same index is a plain append.
    ignore(QtWarningMsg, "4 is above element count\n the element was appended");
    tracks.replace(4, QSharedPointer<TestRecord>::create());
    QCOMPARE(tracks.count(), 5);

    // The two accessors differ when the index is too high: at falls back to the last element,
    // while the operator gives a default constructed value, here a null pointer.
    const auto last = tracks.at(4);
    ignore(QtWarningMsg, "9 is above element count\n last element returned");
    QCOMPARE(tracks.at(9), last);
    ignore(QtWarningMsg, "9 is above element count\n default constructed value returned");
    QVERIFY(!tracks[9]);

    // With five elements the valid indexes are 0 to 4, so 5 is refused and nothing is removed.
    ignore(QtWarningMsg, "index 5 is invalid");
    tracks.removeAt(5);
    QCOMPARE(tracks.count(), 5);
    tracks.removeAt(0);
    QCOMPARE(tracks.count(), 4);

    KyArray<TestRecord> empty(-1);
    ignore(QtWarningMsg, "0 is above element count\n last element returned");
    // An empty array has no last element to fall back to, so the result is null despite the
    // wording of the message.
    QVERIFY(!empty.at(0));
}

void TstDatatreeBase::arrayConversions()
{
    KyArray<TestRecord> empty(-1);
    QCOMPARE(empty.toKyMusicBinary(), QByteArray(""));
    // No elements is a valid state for an array, so its bytes are empty but not null and a parent
    // would not treat them as a failure.
    QVERIFY(!empty.toKyMusicBinary().isNull());
    QVERIFY(!empty.toMidiBinary().isNull());
    QCOMPARE(empty.toJson(), QJsonValue(QJsonArray()));
    QCOMPARE(empty.size(), 0);
    QVERIFY(empty.parseJson(QJsonArray()));
    QCOMPARE(printed(empty.clone()), QString("KyArray() "));

    KyArray<KyNumeric> values(-1);
    values.append(new KyNumeric(1, 2, 1000, 0));
    values.append(new KyNumeric(0x0203, 2, 1000, 0));
    // Byte order is swapped inside each element only: 0x0203 gives 03 02 here and 02 03 for MIDI,
    // while the elements keep their order.
    QCOMPARE(values.toKyMusicBinary(), QByteArray("\x01\x00\x03\x02", 4));
    QCOMPARE(values.toMidiBinary(), QByteArray("\x00\x01\x02\x03", 4));
    QCOMPARE(values.size(), 4);

    // One element without a usable width spoils the whole array: the bytes become null and the
    // size -1, although the first two still convert.
    values.append(new KyNumeric(5, -1, 10, 0));
    ignore(QtWarningMsg, "invalid numeric size");
    ignore(QtCriticalMsg, "element byte array was null");
    QVERIFY(values.toKyMusicBinary().isNull());
    ignore(QtCriticalMsg, "element size was -1");
    QCOMPARE(values.size(), -1);

    KyArray<KyContainer> withNull(-1);
    // Appending a null pointer is accepted, and it shows up only when the array is converted.
    withNull.append(KyContainerPtr());
    ignore(QtCriticalMsg, "element json value was undefined");
    QVERIFY(withNull.toJson().isUndefined());
    ignore(QtCriticalMsg, "element byte array was null");
    QVERIFY(withNull.toKyMusicBinary().isNull());
}

void TstDatatreeBase::arrayParseJson()
{
    // More entries than the maximum: the first ones are kept.
    KyNumericArray leds(32);
    QJsonArray forty;
    for (int i = 0; i < 40; ++i)
        forty.append(i);
    // One warning is expected, not eight: reading stops at index 32, the first entry that does not
    // fit.
    ignore(QtWarningMsg, "the element was not appended");
    ignore(QtCriticalMsg, "Failed to append object at index 32");
    QVERIFY(!leds.parseJson(forty));
    QCOMPARE(leds.count(), 32);
    QCOMPARE(leds.at(31), 31);

    // Existing elements are updated in place and keep their limits.
    KyArray<KyNumeric> four(-1);
    for (int i = 0; i < 4; ++i)
        four.append(new KyNumeric(i, 1, 50, 0));
    ignore(QtDebugMsg, "99 above 50");
    ignore(QtCriticalMsg, "Failed to parse json value QJsonValue\\(double, 99\\) at index 1");
    // 99 is corrected to 50, which counts as a failed read even though a value was stored. The
    // JSON has two entries, so elements 2 and 3 stay as they were and the array does not shrink.
    QVERIFY(!four.parseJson(QJsonArray{10, 99}));
    QCOMPARE(four.at(0)->getNumeric(), 10);
    QCOMPARE(four.at(1)->getNumeric(), 50);
    QCOMPARE(four.at(2)->getNumeric(), 2);
    QCOMPARE(four.at(3)->getNumeric(), 3);

    // An appended element whose own reading fails stays.
    KyArray<TestRecord> records(-1);
    ignore(QtCriticalMsg, "jsonValue is not an object");
    ignore(QtCriticalMsg, "Failed to parse json value QJsonValue\\(double, 5\\) at index 0 in json array");
    // The new record is appended before it reads its value, so it remains in the array after the
    // failure.
    QVERIFY(!records.parseJson(QJsonArray{5}));
    QCOMPARE(records.count(), 1);

    ignore(QtCriticalMsg, "jsonValue is not an array");
    QVERIFY(!records.parseJson(QJsonObject()));
}

void TstDatatreeBase::arrayCloneIndependent()
{
    KyArray<TestRecord> presets(4);
    presets.appendNew();
    presets.appendNew();
    const auto copy = presets.cloneAs<KyArray<TestRecord>>();
    QVERIFY(copy);
    QVERIFY(*copy == presets);
    QCOMPARE(copy->getMaxSize(), 4);
    // Changes a nested child of the copy. The original still shows 100 only if the elements were
    // cloned and not shared.
    copy->at(1)->getChildAs<KyNumeric>("Volume")->setNumeric(1);
    QCOMPARE(presets.at(1)->getChildAs<KyNumeric>("Volume")->getNumeric(), 100);
    QVERIFY(*copy != presets);

    // Same elements, different maxima: different arrays.
    KyArray<TestRecord> unlimited(presets);
    QVERIFY(unlimited == presets);
    // Holds the same two default records but has no maximum, against 4 for presets.
    KyArray<TestRecord> noMax(-1);
    noMax.appendNew();
    noMax.appendNew();
    QVERIFY(noMax != presets);
}

void TstDatatreeBase::numericArray()
{
    KyNumericArray numbers(3);
    ignore(QtWarningMsg, "some elements were not appended\n the array already reached its maximum size 3");
    // The first three numbers are stored although the call returns false.
    QVERIFY(!numbers.setNumericArray({1, 2, 3, 4, 5}));
    QCOMPARE(numbers.getNumericArray(), (QList<int>{1, 2, 3}));
    // Setting a list replaces the old content, so an empty list clears the array and counts as
    // success.
    QVERIFY(numbers.setNumericArray({}));
    QCOMPARE(numbers.count(), 0);
    // Traced step by step: 7, then 6 7 after the insert at the front, then 6 8 after the replace.
    numbers.append(7);
    numbers.insert(0, 6);
    numbers.replace(1, 8);
    QCOMPARE(numbers.getNumericArray(), (QList<int>{6, 8}));
    // Numbers added as plain ints are written four bytes wide, low byte first.
    QCOMPARE(numbers.toKyMusicBinary(), QByteArray("\x06\0\0\0\x08\0\0\0", 8));
    QCOMPARE(numbers.toJson(), QJsonValue(QJsonArray{6, 8}));
    ignore(QtWarningMsg, "default constructed value returned");
    QCOMPARE(numbers[5], 0);
    const auto copy = numbers.cloneAs<KyNumericArray>();
    QVERIFY(copy);
    QCOMPARE(copy->getNumericArray(), numbers.getNumericArray());
}

void TstDatatreeBase::debugPrints()
{
    QCOMPARE(printed(KyNumericPtr()), QString("KyObject(0x0) "));
    QString text;
    // Streamed directly, each null pointer keeps its static type and prints its own class name.
    // Through the helper above, a null numeric prints as KyObject.
    QDebug(&text) << KyNumericPtr() << KyStringPtr() << KyNumericArrayPtr()
                  << QSharedPointer<KyArray<KyNumeric>>();
    QCOMPARE(text, QString("KyNumeric(0x0) KyString(0x0) KyNumericArray(0x0) KyArray(0x0) "));

    auto record = QSharedPointer<TestRecord>::create();
    record->addChild("Null", KyObjectPtr());
    QCOMPARE(
        printed(record),
        QString(
            "KyContainer(\"Name\"=KyString(\"Abc\") , \"Null\"=KyObject(0x0) , \"Volume\"=KyNumeric(100) , "
            "\"aFlag\"=KyBoolean(false) ) "));

    KyBinaryData big(-1);
    big.setBinaryData(QByteArray(20, '\x01'));
    // QDebug appends to the string, so the earlier output has to be cleared first.
    text.clear();
    big.debugPrint(QDebug(&text));
    QCOMPARE(text, QString("KyBinaryData(\"01010101010101010101...01010101010101010101\") "));

    KyNumericArray numbers(-1);
    numbers.setNumericArray({1, 2});
    text.clear();
    numbers.debugPrint(QDebug(&text));
    // A filled numeric array prints under the name KyArray with its elements as KyNumeric. Only
    // the null pointer shows the name KyNumericArray.
    QCOMPARE(text, QString("KyArray(KyNumeric(1) , KyNumeric(2) ) "));
}

// Runs the tests with a core application and no GUI. The classes with Q_OBJECT are defined in a
// source file, so the generated moc code has to be included after them.
QTEST_GUILESS_MAIN(TstDatatreeBase)
#include "tst_datatree_base.moc"
