/*
 * Checks how records (devices, lists, profiles and game progress) are built from JSON:API answers,
 * edited, cloned, compared, merged and written out as multipart forms. Form tests build a record,
 * let it produce its multipart object, pass that through the SentForm helper and compare the bytes
 * sent with a body assembled by hand. Table-driven tests get their rows from a slot of the same
 * name ending in _data, which Qt Test runs first. The tests share no member state, so each builds
 * its own records and can be run alone. Expected log messages are announced before the call that
 * causes them, because Qt Test also fails a test when an announced message does not come.
 */
#include "../support/SentForm.h"
#include "JsonApiDocument.h"
#include "KyBinaryData.h"
#include "KyBoolean.h"
#include "KyDeviceList.h"
#include "KyNumeric.h"
#include "KyProfile.h"
#include "KyString.h"
#include "KyUrl.h"
#include "KyWorldUserData.h"
#include "KyZidur.h"

#include <QHttpMultiPart>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The raw body of a multipart form as it went over the wire.
QByteArray sentBody(QHttpMultiPart *multiPart)
{
    return SentForm::post(multiPart).body;
}

// Builds the expected body for the fixed boundary "B", so the record under test must be given that
// same boundary. Parts appear in list order with a name and no other header. One pair {"a", "-7"}
// gives "--B", the disposition line, an empty line, "-7" and then the closing "--B--". An empty
// list gives the closing line alone.
QByteArray formBody(const QList<QPair<QByteArray, QByteArray>> &parts)
{
    QByteArray body;
    for (const auto &part : parts)
        body += "--B\r\nContent-Disposition: form-data; name=\"" + part.first + "\"\r\n\r\n" + part.second +
                "\r\n";
    return body + "--B--\r\n";
}

// Text that is not a JSON object parses to an empty object here without any complaint, so a typing
// slip in a test's JSON shows up as a record that was not made.
JsonApiResourceObject resource(const char *json)
{
    return JsonApiResourceObject(QJsonDocument::fromJson(QByteArray(json)).object());
}

// Goes through the setters rather than JSON, so a test can start from times with milliseconds,
// which the web format does not carry.
KyWorldUserDataPtr progress(const KyWorldUserData::FinishedGamesMap &games, const QList<int> &unlocked)
{
    auto data = KyWorldUserDataPtr::create();
    data->setFinishedGames(games);
    data->setUnlockedGames(unlocked);
    return data;
}

// A negative msecs stands for "no best time" and gives an invalid QTime. Zero would be a valid
// time, midnight, so it cannot serve as the marker.
FinishedGameData game(int stars, int msecs)
{
    return FinishedGameData{stars, msecs < 0 ? QTime() : QTime::fromMSecsSinceStartOfDay(msecs)};
}

} // namespace

// Qt Test finds the tests through the private slots and runs them in the order declared here. A
// new test has to be declared as a private slot, or it is compiled and silently not run. A _data
// slot must carry the exact name of its test plus the suffix.
class TstRecords : public QObject
{
    Q_OBJECT

private slots:
    void containerFormOnTheWire();
    void deviceBasics();
    void deviceFromJsonApi_data();
    void deviceFromJsonApi();
    void deviceFormOnTheWire();

    void listAttributes();
    void deviceList();

    void profileFromJsonApi();
    void profileRejects_data();
    void profileRejects();
    void profileNumberFields_data();
    void profileNumberFields();
    void profileFormOnTheWire();
    void profileAvatarUpload();
    void profileAvatarHostileNames_data();
    void profileAvatarHostileNames();

    void progressFromJson();
    void progressMerge_data();
    void progressMerge();
    void progressSurvivesWebRoundTrip();
    void progressFormOnTheWire();
};

void TstRecords::containerFormOnTheWire()
{
    // Parts follow key order; null children, nested records and raw bytes add none.
    KyContainer record;
    // The children are added out of order on purpose. Of the six, three are sent, as F, a, b: keys
    // compare by character code, so the upper case letter comes before the lower case ones. The
    // boolean true is written as "1".
    record.addChild("b", new KyString("text", 8));
    record.addChild("a", new KyNumeric(-7));
    record.addChild("c", new KyBinaryData(-1));
    record.addChild("d", KyObjectPtr());
    record.addChild("e", new KyDevice(KyDevice::Type_Other));
    record.addChild("F", new KyBoolean(true));
    QCOMPARE(sentBody(record.toHttpMultiPart("B")), formBody({{"F", "1"}, {"a", "-7"}, {"b", "text"}}));
}

void TstRecords::deviceBasics()
{
    // Numbers on both sides of the named types, 0 below and 5 above, give the same text instead of
    // failing.
    QCOMPARE(KyDevice::typeToString(0), QString("Unknown"));
    QCOMPARE(KyDevice::typeToString(5), QString("Unknown"));
    QCOMPARE(KyDevice::typeToString(4), QString("Other"));

    KyDevice device(KyDevice::Type_KyZidurS);
    QCOMPARE(device.getType(), KyDevice::Type_KyZidurS);
    QCOMPARE(device.getOwnerId(), 0);
    // The display name is the name if there is one, else the serial number, else empty. The steps
    // below walk through the three cases: empty, then "KS0001", then "Stage".
    QVERIFY(device.getDisplayName().isEmpty());
    device.setSerialNumber("KS0001");
    QCOMPARE(device.getDisplayName(), QString("KS0001"));
    device.setName("Stage");
    QCOMPARE(device.getDisplayName(), QString("Stage"));

    // Flags are neither compared nor serialised, but cloned.
    auto copy = device.cloneAs<KyDevice>();
    device.setBusy(true);
    device.setPlugged(true);
    QVERIFY(*copy == device);
    QCOMPARE(copy->toJson(), device.toJson());
    QVERIFY(device.cloneAs<KyDevice>()->getBusy());
    QVERIFY(!copy->getBusy());

    // Replacing the owner child with a null pointer separates two cases: an owner that is not set
    // reads 0, a missing child reads -1. The setter does not recreate the child, it reports false.
    device.addChild(KyDevice::KeyOwnerId, KyObjectPtr());
    QCOMPARE(device.getOwnerId(), -1);
    QVERIFY(!device.setOwnerId(3));

    QString text;
    // The temporary stream ends with this statement, so the text is complete when it is compared.
    // Null pointers of four record types must print as 0x0 instead of being followed, and the
    // space after the last one is part of the expected text.
    QDebug(&text) << KyDevicePtr() << KyZidurConstPtr() << KyListPtr() << KyDeviceListPtr();
    QCOMPARE(text, QString("KyDevice(0x0) KyZidur(0x0) KyList(0x0) KyDeviceList(0x0) "));
}

void TstRecords::deviceFromJsonApi_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("made");
    QTest::addColumn<int>("deviceType");

    const QByteArray base = R"("name": "Mine", "dissociation_scheduled": true)";
    // The instrument model comes from the start of the serial number: KS gives S, KT gives Pro and
    // KL gives L. The JSON:API type is "kyzidurs" for all three and does not tell them apart.
    QTest::newRow("S") << R"({"serial_number": "KS12", )" + base + "}"
                       << "kyzidurs" << true << int(KyDevice::Type_KyZidurS);
    QTest::newRow("Pro") << R"({"serial_number": "KT12", )" + base + "}"
                         << "kyzidurs" << true << int(KyDevice::Type_KyZidurPro);
    QTest::newRow("L") << R"({"serial_number": "KL12", )" + base + "}"
                       << "kyzidurs" << true << int(KyDevice::Type_KyZidurL);
    // The prefix is case sensitive. An unrecognised one does not reject the device, it leaves it
    // with the unknown type.
    QTest::newRow("lower case prefix") << R"({"serial_number": "ks12", )" + base + "}"
                                       << "kyzidurs" << true << int(KyDevice::Type_Unknown);
    // The number 1 is not accepted in place of true: a field of the wrong JSON type refuses the
    // whole device. The last column is a filler in refused rows, as the test returns before
    // reading it.
    QTest::newRow("dissociation as number")
        << QByteArray(R"({"serial_number": "KS1", "name": "x", "dissociation_scheduled": 1})") << "kyzidurs"
        << false << 0;
    QTest::newRow("no name") << QByteArray(R"({"serial_number": "KS1", "dissociation_scheduled": false})")
                             << "kyzidurs" << false << 0;
    QTest::newRow("other type") << R"({"serial_number": "KS12", )" + base + "}"
                                << "users" << false << 0;
}

void TstRecords::deviceFromJsonApi()
{
    QFETCH(QByteArray, attributes);
    QFETCH(QString, type);
    QFETCH(bool, made);
    QFETCH(int, deviceType);

    const JsonApiResourceObject object(3, type, QJsonDocument::fromJson(attributes).object(), {}, {});
    // Versions are missing in every row: their parsing complains and gives Version().
    if (made)
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Version string format incorrect"));
    if (made)
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Version string format incorrect"));
    const KyZidurPtr device = KyZidur::fromJsonApi(object);
    // The conversion to bool turns the pointer into the "made" answer, so refused rows are checked
    // here and then leave before anything is dereferenced.
    QCOMPARE(bool(device), made);
    if (!device)
        return;
    QCOMPARE(int(device->getType()), deviceType);
    QCOMPARE(device->getName(), QString("Mine"));
    QVERIFY(device->getDissocScheduled());
    QCOMPARE(device->getVersion(), Version());
    QCOMPARE(device->getOwnerId(), 0);
}

void TstRecords::deviceFormOnTheWire()
{
    // The two update dates differ only in the separator, a space in the first and a "T" in the
    // second. The first is read and the second gives an invalid date, yet the device is still
    // made.
    const JsonApiResourceObject object = resource(R"({"id": 3, "type": "kyzidurs", "attributes": {
        "serial_number": "KS12", "name": "Stage é", "dissociation_scheduled": false,
        "firmware_version": "1.2.3", "soundbank_version": "2.0.0-beta1",
        "last_firmware_update": "2024-05-06 07:08:09", "last_soundbank_update": "2024-05-06T07:08:09"}})");
    const KyZidurPtr device = KyZidur::fromJsonApi(object);
    QVERIFY(device);
    QCOMPARE(device->getUpdateDate(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    QVERIFY(!device->getSoundbankUpdateDate().isValid());
    device->setOwnerId(42);

    // Device forms have an order of their own, not the key order of a plain container. The owner
    // id goes out as "user", the text is UTF-8 (é becomes C3 A9), and neither the update dates nor
    // the dissociation flag is sent.
    QCOMPARE(sentBody(device->toHttpMultiPart("B")), formBody({{"serial_number", "KS12"},
                                                               {"name", "Stage \xC3\xA9"},
                                                               {"version", "1.2.3"},
                                                               {"user", "42"},
                                                               {"soundbank_version", "2.0.0-beta1"}}));
    // A plain device sends four parts: soundbank_version belongs to the instrument class. Fields
    // that were not filled in are still sent, as empty text or, for the owner, as "0".
    KyDevice plain(KyDevice::Type_Other);
    QCOMPARE(sentBody(plain.toHttpMultiPart("B")),
             formBody({{"serial_number", ""}, {"name", ""}, {"version", "unkown"}, {"user", "0"}}));
}

void TstRecords::listAttributes()
{
    const KyList a("Mine", KyList::Custom);
    QVERIFY(a.hasSameAttributes(KyList("Mine", KyList::Custom)));
    QVERIFY(!a.hasSameAttributes(KyList("Mine", KyList::All)));
    QVERIFY(!a.hasSameAttributes(KyList("Other", KyList::Custom)));
    // Copying a list by value must give it children of its own. If the copy shared them, renaming
    // it would rename the original too, which the next check rules out.
    KyList renamed = a;
    QVERIFY(renamed.setName("New"));
    QCOMPARE(a.getName(), QString("Mine"));
    auto typeless = a.cloneAs<KyList>();
    // With the type child gone the list reads as None, and setting a type fails rather than
    // putting the child back.
    typeless->addChild(KyList::KeyType, KyObjectPtr());
    QCOMPARE(typeless->getType(), KyList::None);
    QVERIFY(!typeless->setType(KyList::All));
}

void TstRecords::deviceList()
{
    auto device = KyZidurPtr::create(KyDevice::Type_KyZidurL);
    device->setSerialNumber("KL7");
    KyDeviceList list(device);
    // The list takes its name from the device's display name, which is the serial number here
    // because the device has no name.
    QCOMPARE(list.getName(), QString("KL7"));
    QCOMPARE(list.getType(), KyList::Device);
    QCOMPARE(list.getDeviceType(), KyDevice::Type_KyZidurL);
    // The cast shows that the instrument keeps its real class inside the list and is not cut down
    // to a plain device.
    QVERIFY(list.getDevice().dynamicCast<KyZidur>());

    // The list holds its own copy.
    device->setConnected(true);
    QVERIFY(!list.getConnected());
    QVERIFY(list.setBusy(true));
    QVERIFY(list.getBusy());
    QVERIFY(!device->getBusy());

    QVERIFY(!list.setType(KyList::Custom));
    // The refusal must also hold for code that knows the object just as a KyList. If the device
    // version merely hid the base setter, this call would change the type.
    KyList &asList = list;
    QVERIFY(!asList.setType(KyList::Custom));
    QCOMPARE(list.getType(), KyList::Device);

    // The name was taken when the list was built and does not follow the serial number: the device
    // is now KL8 and the list is still called KL7.
    QVERIFY(list.setSerialNumber("KL8"));
    QCOMPARE(list.getName(), QString("KL7"));

    device->setName("Renamed");
    device->setSerialNumber("KL8");
    // This second list is named "Renamed", the first one "KL7", yet they count as the same because
    // both hold an instrument with serial number KL8. Between two device lists the name therefore
    // does not decide.
    KyDeviceList sameInstrument(device);
    QVERIFY(list.hasSameAttributes(sameInstrument));
    // The comparison depends on which side asks. A device list refuses a plain list of the same
    // name and type, as that holds no device. The plain list, asked about the device list further
    // down, finds the same name and type and accepts.
    const KyList plainDeviceList("KL7", KyList::Device);
    QVERIFY(!list.hasSameAttributes(plainDeviceList));
    // A device without name or serial number gives its list an empty name, so here it is the name
    // that makes the plain list say no.
    QVERIFY(plainDeviceList.hasSameAttributes(
                KyDeviceList(KyDeviceConstPtr(KyDevicePtr::create(KyDevice::Type_KyZidurL)))) == false);
    list.setName("KL7");
    QVERIFY(plainDeviceList.hasSameAttributes(list));

    const auto copy = list.cloneAs<KyDeviceList>();
    QVERIFY(copy);
    QVERIFY(copy->getBusy());
    QVERIFY(*copy == list);

    KyDeviceList empty(device);
    // A device list may lose its device. Getters then answer with empty text, the unknown type or
    // false, and setters that would write into the device return false instead of following a null
    // pointer.
    empty.setDevice(KyDevicePtr());
    QVERIFY(empty.getSerialNumber().isEmpty());
    QCOMPARE(empty.getDeviceType(), KyDevice::Type_Unknown);
    QVERIFY(!empty.getConnected() && !empty.getBusy());
    QVERIFY(!empty.setSerialNumber("x") && !empty.setDeviceType(KyDevice::Type_Other) &&
            !empty.setConnected(true) && !empty.setBusy(true));
}

void TstRecords::profileFromJsonApi()
{
    // The relationship names three instruments while "included" describes two of them. The numeric
    // twitterId and the absent lastname and birthday_year are there to show that optional text
    // fields fall back to empty without refusing the profile.
    const JsonApiDocument document(QJsonDocument::fromJson(R"({
      "data": [{"id": 77, "type": "users",
        "attributes": {"name": "ann", "email": "a@b.c", "created_at": "2020-01-02 03:04:05", "authorization": "beta",
                       "firstname": "Ann", "country": "FR", "twitterId": 5, "world_data": {"finished_games": [12, 15]}},
        "relationships": {"di-raduds": {"data": [{"id": 1, "type": "kyzidurs"}, {"id": 2, "type": "kyzidurs"},
                                                 {"id": 3, "type": "kyzidurs"}]}}}],
      "included": [
        {"id": 1, "type": "kyzidurs", "attributes": {"serial_number": "KT1", "name": "a", "dissociation_scheduled": false,
                                                     "firmware_version": "1.0.0", "soundbank_version": "1.0.0"}},
        {"id": 2, "type": "kyzidurs", "attributes": {"serial_number": "KS2", "name": "b", "dissociation_scheduled": true,
                                                     "firmware_version": "1.0.0", "soundbank_version": "1.0.0"}}]
    })"));
    QVERIFY(!document.isNull());
    const KyProfilePtr profile = KyProfile::fromJsonApi(document.primaryData().first(), 1);
    QVERIFY(profile);
    QCOMPARE(profile->getPseudo(), QString("ann"));
    QCOMPARE(profile->getGUID(), 77);
    QCOMPARE(profile->getRole(), KyProfile::Beta);
    QCOMPARE(profile->getCreationDate(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
    QCOMPARE(profile->getFirstname(), QString("Ann"));
    QVERIFY(profile->getLastname().isEmpty());
    QCOMPARE(profile->getCountry(), QString("FR"));
    QVERIFY(profile->getTwitterID().isEmpty());
    QVERIFY(profile->getBirthdayYear().isEmpty());

    // Instrument 3 has no attributes and is left out; the others carry the owner.
    const auto devices = profile->getKyZidurList();
    QCOMPARE(devices->count(), 2);
    // The list does not keep the order of the relationship, where KT1 comes first with id 1. It
    // does not go by name either, as KT1 is called "a" and KS2 "b".
    QCOMPARE(devices->at(0)->getSerialNumber(), QString("KS2"));
    QCOMPARE(devices->at(1)->getSerialNumber(), QString("KT1"));
    QCOMPARE(devices->at(0)->getOwner(), QString("ann"));
    QCOMPARE(devices->at(0)->getOwnerId(), 77);

    // Bare numbers are accepted as finished games; the ids become the keys of the map.
    QCOMPARE(profile->getWorldUserData()->getFinishedGames().keys(), (QList<int>{12, 15}));
    QCOMPARE(profile->getFriends()->count(), 0);

    const auto copy = profile->cloneAs<KyProfile>();
    QVERIFY(*copy == *profile);
    // Equal contents under different pointers: the clone has a device list of its own, so changing
    // one profile's devices leaves the other alone.
    QVERIFY(copy->getKyZidurList() != profile->getKyZidurList());
}

void TstRecords::profileRejects_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("made");
    QTest::addColumn<int>("role");

    // The date "x" cannot be read. That alone does not refuse a profile, and the test checks that
    // the creation date is then invalid.
    const QByteArray base = R"("name": "a", "email": "e", "created_at": "x")";
    QTest::newRow("empty role") << R"({"id": 1, "type": "users", "attributes": {)" + base +
                                       R"(, "authorization": ""}})"
                                << true << int(KyProfile::Default);
    // Roles that are not recognised fall back to Default, with a critical message. The empty role
    // in the row above gives the same result silently, so the test announces a message for this
    // row alone.
    QTest::newRow("unknown role") << R"({"id": 1, "type": "users", "attributes": {)" + base +
                                         R"(, "authorization": "EarlyAccess"}})"
                                  << true << int(KyProfile::Default);
    QTest::newRow("dev") << R"({"id": 1, "type": "users", "attributes": {)" + base +
                                R"(, "authorization": "dev"}})"
                         << true << int(KyProfile::Dev);
    // The authorization has to be present, although its value may be empty. A firstname of null or
    // an avatar that is a number also refuses the profile: an optional field may be absent but not
    // of the wrong type.
    QTest::newRow("no authorization")
        << R"({"id": 1, "type": "users", "attributes": {)" + base + "}}" << false << 0;
    QTest::newRow("firstname null") << R"({"id": 1, "type": "users", "attributes": {)" + base +
                                           R"(, "authorization": "all", "firstname": null}})"
                                    << false << 0;
    QTest::newRow("avatar number") << R"({"id": 1, "type": "users", "attributes": {)" + base +
                                          R"(, "authorization": "all", "avatar": 3}})"
                                   << false << 0;
    QTest::newRow("other type") << R"({"id": 1, "type": "kyzidurs", "attributes": {)" + base +
                                       R"(, "authorization": "all"}})"
                                << false << 0;
}

void TstRecords::profileRejects()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, made);
    QFETCH(int, role);
    if (QByteArray(QTest::currentDataTag()) == "unknown role")
        QTest::ignoreMessage(QtCriticalMsg, "Unknown role : \"EarlyAccess\"");
    const KyProfilePtr profile = KyProfile::fromJsonApi(resource(json.constData()));
    QCOMPARE(bool(profile), made);
    if (profile) {
        QCOMPARE(int(profile->getRole()), role);
        QVERIFY(!profile->getCreationDate().isValid());
    }
}

void TstRecords::profileNumberFields_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("birthday");
    QTest::addColumn<QString>("zip");

    QTest::newRow("absent") << QByteArray() << ""
                            << ""
                            << "";
    QTest::newRow("texts kept as they are")
        << QByteArray(R"("phone_number": "+33612345678", "birthday_year": "1985", "zip": "01200")")
        << "+33612345678"
        << "1985"
        << "01200";
    // JSON numbers are held as doubles, and 33612345678 does not fit in 32 bits. The value must
    // come out digit by digit, not as something like 3.36e+10. A phone number given as a number
    // also gains a leading "+", while one given as text is left alone, as in the row above.
    QTest::newRow("numbers without exponent")
        << QByteArray(R"("phone_number": 33612345678, "birthday_year": 1985, "zip": 1234567)")
        << "+33612345678"
        << "1985"
        << "1234567";
    QTest::newRow("long phone number")
        << QByteArray(R"("phone_number": 123456789012345)") << "+123456789012345"
        << ""
        << "";
    QTest::newRow("empty phone text") << QByteArray(R"("phone_number": "")") << ""
                                      << ""
                                      << "";
    // Null is no value: nothing is made up, except the "0" that marks a birth year to complete.
    QTest::newRow("nulls") << QByteArray(R"("phone_number": null, "birthday_year": null, "zip": null)") << ""
                           << "0"
                           << "";
}

void TstRecords::profileNumberFields()
{
    QFETCH(QByteArray, attributes);
    QFETCH(QString, phone);
    QFETCH(QString, birthday);
    QFETCH(QString, zip);

    QByteArray json =
        R"({"id": 1, "type": "users", "attributes": {"name": "a", "email": "e", "created_at": "x",
                          "authorization": "all")";
    // The comma goes in only when the row has attributes, since a trailing one would make the JSON
    // invalid and the "absent" row would fail for the wrong reason.
    if (!attributes.isEmpty())
        json += ", " + attributes;
    json += "}}";
    const KyProfilePtr profile = KyProfile::fromJsonApi(resource(json.constData()));
    QVERIFY(profile);
    QCOMPARE(profile->getPhoneNumber(), phone);
    QCOMPARE(profile->getBirthdayYear(), birthday);
    QCOMPARE(profile->getZip(), zip);
}

void TstRecords::profileFormOnTheWire()
{
    KyProfile fresh;
    // A fresh profile sends 15 parts, the id with -1 and 14 empty texts. Fields are sent even when
    // empty, and there is no avatar part without a picked file.
    QList<QPair<QByteArray, QByteArray>> parts{{"id", "-1"}};
    for (const char *name :
         {"lastname", "firstname", "email", "phone_number", "birthday_year", "country", "region", "zip",
          "facebookId", "instagramId", "youtubeId", "snapchatId", "twitterId", "linkedInId"})
        parts.append(qMakePair(QByteArray(name), QByteArray()));
    QCOMPARE(sentBody(fresh.toHttpMultiPart("B")), formBody(parts));

    fresh.setGUID(9);
    fresh.setZip("01200");
    fresh.setLastname(QString::fromUtf8("Ødegård"));
    // The positions follow the list above: 0 is the id, 1 the lastname and 8 the zip.
    parts[0].second = "9";
    // The letters d and e are written as \x64\x65 because a hex escape in C++ takes in every hex
    // digit that follows: "\x98de" would be read as one oversized character. The g is not a hex
    // digit and ends the escape.
    parts[1].second = "\xC3\x98\x64\x65g\xC3\xA5rd";
    parts[8].second = "01200";
    QCOMPARE(sentBody(fresh.toHttpMultiPart("B")), formBody(parts));
}

void TstRecords::profileAvatarUpload()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("me.png");
    {
        // The inner block closes the file, so the buffered bytes are on disk before the profile
        // opens it for upload.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromHex("89504e470d0a1a0a") + QByteArray("rest"));
    }

    // An address from the web answer that names a local file is not taken.
    const QByteArray json =
        R"({"id": 1, "type": "users", "attributes": {"name": "a", "email": "e", "created_at": "x",
                                "authorization": "all", "avatar": "file://)" +
        path.toUtf8() + "\"}}";
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Avatar address ignored"));
    KyProfilePtr fromWeb = KyProfile::fromJsonApi(resource(json.constData()));
    QVERIFY(fromWeb);
    QVERIFY(fromWeb->getAvatarUrl().isEmpty());

    // Even put into the child directly, it is not uploaded: the user did not pick it.
    fromWeb->getChildAs<KyUrl>(KyProfile::KeyAvatarUrl)->setUrl(QUrl::fromLocalFile(path));
    QVERIFY(!sentBody(fromWeb->toHttpMultiPart("B")).contains("name=\"avatar\""));

    // A web address is kept for display but not uploaded, so the form has no avatar part for it.
    KyProfilePtr web =
        KyProfile::fromJsonApi(resource(R"({"id": 1, "type": "users", "attributes": {"name": "a",
        "email": "e", "created_at": "x", "authorization": "all", "avatar": "https://cdn.example/a.png"}})"));
    QCOMPARE(web->getAvatarUrl(), QUrl("https://cdn.example/a.png"));
    QVERIFY(!sentBody(web->toHttpMultiPart("B")).contains("name=\"avatar\""));

    // The user's own pick is uploaded with its type under a neutral name, also from a clone.
    QVERIFY(web->setAvatarUrl(QUrl::fromLocalFile(path)));
    const QByteArray body = sentBody(web->cloneAs<KyProfile>()->toHttpMultiPart("B"));
    // The avatar is the last part, so the end of the body can be checked without spelling out the
    // fields before it. The bytes include line breaks of their own and must arrive unchanged.
    QVERIFY(
        body.endsWith("--B\r\nContent-Disposition: form-data; name=\"avatar\"; filename=\"avatar.png\"\r\n"
                      "Content-Type: image/png\r\n\r\n\x89PNG\r\n\x1A\nrest\r\n--B--\r\n"));

    QVERIFY(web->setAvatarUrl(QUrl::fromLocalFile(dir.filePath("missing.png"))));
    // A picked file that cannot be opened is reported while the form is built, and the form is
    // still made without the avatar.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Can't open file .*missing.png"));
    std::unique_ptr<QHttpMultiPart> multiPart(web->toHttpMultiPart("B"));
    // The pattern matches the line that opens a part but not the closing "--B--", so the count is
    // the number of parts: 15, the same as for a profile without avatar. release() gives up the
    // pointer first, so it is not deleted a second time here.
    QCOMPARE(sentBody(multiPart.release()).count("--B\r\n"), 15);
}

void TstRecords::profileAvatarHostileNames_data()
{
    // The rows give two columns, the name of the file on disk and the filename expected in the
    // part's header. The names have to be ones the file system can create, as the test writes a
    // real file under each.
    SentForm::hostileFileNameRows();
}

// A file name the user picked never reaches the part's header: a standard form parser reads one
// "avatar" part with a neutral name and the file's bytes, and no field of the name's making.
void TstRecords::profileAvatarHostileNames()
{
    QFETCH(QString, fileName);
    QFETCH(QString, sentName);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(fileName);
    const QByteArray picture = QByteArray::fromHex("89504e470d0a1a0a") + "rest";
    {
        QFile file(path);
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
        file.write(picture);
    }
    KyProfile profile;
    profile.setMail("me@example.org");
    QVERIFY(profile.setAvatarUrl(QUrl::fromLocalFile(path)));
    const QJsonArray parts = SentForm::post(profile.toHttpMultiPart("Boundary0123456789")).parts();
    // 15 fields plus the avatar. A file name that managed to end its header or start a part would
    // change this count, the list of names or the avatar's parameters and headers checked below.
    QCOMPARE(parts.size(), 16);
    QStringList names;
    for (const QJsonValue &part : parts)
        names << part.toObject().value("name").toString();
    // The mail is set above so that the genuine email part has content; a second part of that name
    // would have to stem from the file name.
    QCOMPARE(names.count("email"), 1);
    const QJsonObject avatar = parts.last().toObject();
    QCOMPARE(avatar.value("params").toArray(),
             (QJsonArray{QJsonArray{"form-data", ""}, QJsonArray{"name", "avatar"},
                         QJsonArray{"filename", sentName}}));
    QCOMPARE(avatar.value("headers").toArray(), (QJsonArray{"content-disposition", "content-type"}));
    QCOMPARE(QByteArray::fromHex(avatar.value("body_hex").toString().toLatin1()), picture);
}

void TstRecords::progressFromJson()
{
    // Game 12 comes twice, first as a bare number and then with three stars, and ends up as one
    // entry with 3. The text "skip" is dropped from the finished games, whereas "x" among the
    // unlocked games stays in the list as 0. "00:01:30" is 90 seconds, hence 90000.
    const auto data = KyWorldUserData::fromJsonApi(QJsonDocument::fromJson(R"({"finished_games": [12,
        {"id": 15, "nbStars": 2, "bestTime": "00:01:30"}, {"id": 16, "nbStars": 1}, "skip", {"id": 12, "nbStars": 3}],
        "unlocked_games": [1, 2, "x"]})")
                                                       .object());
    QVERIFY(data);
    const auto games = data->getFinishedGames();
    QCOMPARE(games.keys(), (QList<int>{12, 15, 16}));
    QCOMPARE(games.value(12).nbStars, 3);
    QCOMPARE(games.value(15).bestTime.msecsSinceStartOfDay(), 90000);
    QVERIFY(!games.value(16).bestTime.isValid());
    QCOMPARE(data->getUnlockedGames(), (QList<int>{1, 2, 0}));

    // Both lists may be absent, which gives empty progress. A list that is present but not an
    // array refuses the whole record, as does input that is not an object.
    QVERIFY(KyWorldUserData::fromJsonApi(QJsonObject()));
    QVERIFY(!KyWorldUserData::fromJsonApi(QJsonObject{{"finished_games", QJsonObject()}}));
    QVERIFY(!KyWorldUserData::fromJsonApi(QJsonObject{{"unlocked_games", 3}}));
    QVERIFY(!KyWorldUserData::fromJsonApi(QJsonArray()));

    // Typed map values compare by value.
    QVERIFY(*data == *data->cloneAs<KyWorldUserData>());
    QVERIFY(*data != KyWorldUserData());
    QString text;
    QDebug(&text) << KyWorldUserDataPtr() << FinishedGameData{2, QTime(0, 1, 2)};
    QCOMPARE(text,
             QString("KyWorldUserData(0x0) FinishedGameData(nbStars=2, bestTime=QTime(\"00:01:02.000\")) "));
}

void TstRecords::progressMerge_data()
{
    using Map = KyWorldUserData::FinishedGamesMap;
    QTest::addColumn<Map>("mine");
    QTest::addColumn<Map>("theirs");
    QTest::addColumn<QList<int>>("myUnlocked");
    QTest::addColumn<QList<int>>("theirUnlocked");
    QTest::addColumn<Map>("merged");
    QTest::addColumn<QList<int>>("unlocked");
    QTest::addColumn<bool>("otherOutdated");
    QTest::addColumn<bool>("thisChanged");

    // Times are milliseconds. otherOutdated says that the other side lacks something the merged
    // result has, and thisChanged that merging altered this side. In the first row the unlocked
    // games differ just in order, and that counts as no difference.
    const Map seven{{7, game(2, 80000)}};
    QTest::newRow("equal") << seven << seven << QList<int>{1, 2} << QList<int>{2, 1} << seven
                           << QList<int>{1, 2} << false << false;
    // Stars and time are merged separately: 3 stars come from there and 80000 from here. The
    // result matches neither side, so both flags are set.
    QTest::newRow("more stars there, better time here")
        << seven << Map{{7, game(3, 95000)}} << QList<int>() << QList<int>() << Map{{7, game(3, 80000)}}
        << QList<int>() << true << true;
    QTest::newRow("time only there") << Map{{7, game(3, -1)}} << Map{{7, game(3, 60000)}} << QList<int>()
                                     << QList<int>() << Map{{7, game(3, 60000)}} << QList<int>() << false
                                     << true;
    QTest::newRow("time only here") << Map{{7, game(3, 60000)}} << Map{{7, game(3, -1)}} << QList<int>()
                                    << QList<int>() << Map{{7, game(3, 60000)}} << QList<int>() << true
                                    << false;
    QTest::newRow("game only there") << Map() << seven << QList<int>() << QList<int>() << seven
                                     << QList<int>() << false << true;
    QTest::newRow("game only here") << seven << Map() << QList<int>() << QList<int>() << seven << QList<int>()
                                    << true << false;
    // Duplicates disappear in the union: 1, 1, 2 and 3 give 1, 2, 3. Games 1 and 2 are new to the
    // other side and 3 is new to this one, so both flags are set.
    QTest::newRow("unlocked union") << Map() << Map() << QList<int>{1, 1, 2} << QList<int>{3} << Map()
                                    << QList<int>{1, 2, 3} << true << true;
    // The web copy carries whole seconds: 80.000 there is this 80.450, not a better time.
    QTest::newRow("seconds from the web")
        << Map{{7, game(2, 80450)}} << Map{{7, game(2, 80000)}} << QList<int>() << QList<int>()
        << Map{{7, game(2, 80450)}} << QList<int>() << false << false;
    // The reverse of the row above: this side holds the whole seconds, so the larger 80450
    // replaces 80000 as the more exact form of the same time. The other side has nothing to learn
    // from that and is not outdated.
    QTest::newRow("precise copy arrives")
        << Map{{7, game(2, 80000)}} << Map{{7, game(2, 80450)}} << QList<int>() << QList<int>()
        << Map{{7, game(2, 80450)}} << QList<int>() << false << true;
    QTest::newRow("a real second better")
        << Map{{7, game(2, 80450)}} << Map{{7, game(2, 79000)}} << QList<int>() << QList<int>()
        << Map{{7, game(2, 79000)}} << QList<int>() << false << true;
    // Both times lie in second 80, but neither is a whole second, so they are compared exactly and
    // the smaller 80300 wins.
    QTest::newRow("both precise") << Map{{7, game(2, 80450)}} << Map{{7, game(2, 80300)}} << QList<int>()
                                  << QList<int>() << Map{{7, game(2, 80300)}} << QList<int>() << false
                                  << true;
}

void TstRecords::progressMerge()
{
    using Map = KyWorldUserData::FinishedGamesMap;
    QFETCH(Map, mine);
    QFETCH(Map, theirs);
    QFETCH(QList<int>, myUnlocked);
    QFETCH(QList<int>, theirUnlocked);
    QFETCH(Map, merged);
    QFETCH(QList<int>, unlocked);
    QFETCH(bool, otherOutdated);
    QFETCH(bool, thisChanged);

    const auto current = progress(mine, myUnlocked);
    bool outdated = false;
    bool changed = false;
    current->mergeWith(progress(theirs, theirUnlocked), outdated, changed);
    QCOMPARE(current->getFinishedGames(), merged);
    QCOMPARE(current->getUnlockedGames(), unlocked);
    QCOMPARE(outdated, otherOutdated);
    QCOMPARE(changed, thisChanged);

    // Merging with a null pointer must be harmless and leave the finished games as they were.
    current->mergeWith(KyWorldUserDataConstPtr(), outdated, changed);
    QCOMPARE(current->getFinishedGames(), merged);
}

void TstRecords::progressSurvivesWebRoundTrip()
{
    // Local 80.450 s goes to the web, comes back in whole seconds and merges back:
    // no better time appears and nothing is sent again.
    const auto local = progress({{7, game(3, 80450)}}, {7});
    const QByteArray form = sentBody(local->toHttpMultiPart("B"));
    // The finished games are the first part and its objects hold no arrays, so the first "[" and
    // the next "]" enclose exactly that list. The added 1 keeps the closing bracket. A nested
    // array in the format would break this cut.
    const int start = form.indexOf("[");
    const QByteArray finished = form.mid(start, form.indexOf("]", start) - start + 1);
    const auto web = KyWorldUserData::fromJsonApi(QJsonObject{
        {"finished_games", QJsonDocument::fromJson(finished).array()}, {"unlocked_games", QJsonArray{7}}});
    QVERIFY(web);
    // 80450 ms is sent as "00:01:20", so the web copy is 80000 ms, which looks faster by 450 ms.
    // Without the rule for whole seconds the merge would take it and lose the exact time.
    QCOMPARE(web->getFinishedGames().value(7).bestTime, QTime(0, 1, 20));

    bool outdated = false;
    bool changed = false;
    local->mergeWith(web, outdated, changed);
    QVERIFY(!outdated && !changed);
    QCOMPARE(local->getFinishedGames().value(7).bestTime.msecsSinceStartOfDay(), 80450);
}

void TstRecords::progressFormOnTheWire()
{
    KyWorldUserData fresh;
    QCOMPARE(sentBody(fresh.toHttpMultiPart("B")),
             formBody({{"finished_games", "[\n]\n"}, {"unlocked_games", "[\n]\n"}}));

    // 3723500 ms is 1 h 2 min 3.5 s, sent as "01:02:03" with the fraction cut off, not rounded.
    // The missing time of game 9 is sent as empty text. Finished games go out by id, 3 before 9,
    // because they come from a map; unlocked games keep the order given, 4 before 2.
    const auto data = progress({{9, game(1, -1)}, {3, game(2, 3723500)}}, {4, 2});
    QCOMPARE(
        sentBody(data->toHttpMultiPart("B")),
        formBody({{"finished_games", "[\n    {\n        \"bestTime\": \"01:02:03\",\n        \"id\": 3,\n"
                                     "        \"nbStars\": 2\n    },\n    {\n        \"bestTime\": \"\",\n"
                                     "        \"id\": 9,\n        \"nbStars\": 1\n    }\n]\n"},
                  {"unlocked_games", "[\n    4,\n    2\n]\n"}}));
}

// The guiless form starts a core application without a display, which is enough for records and
// forms. The moc file included after it holds the meta-object code for the test class, needed
// because the class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TstRecords)
#include "tst_records.moc"
