#include "JsonApiDocument.h"

#include <QtTest>

namespace {

QJsonDocument parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text));
}

const char *const kProfile = R"({
  "data": [{"id": 5, "type": "users", "attributes": {"name": "ann"},
            "relationships": {"di-raduds": {"data": [{"id": 1, "type": "kyzidurs"}, {"id": 2, "type": "kyzidurs"}]},
                              "group": {"data": {"id": 9, "type": "groups"}}}}],
  "included": [{"id": 2, "type": "kyzidurs", "attributes": {"serial_number": "KS2"}},
               {"id": 1, "type": "kyzidurs", "attributes": {"serial_number": "KT1"},
                "relationships": {"owner": {"data": {"id": 5, "type": "users"}}}},
               {"id": 9, "type": "other", "attributes": {"x": 1}},
               {"id": 77, "type": "kyzidurs", "attributes": {"serial_number": "unused"}}],
  "meta": {"ignored": true}
})";

} // namespace

class TstJsonApi : public QObject
{
    Q_OBJECT

private slots:
    void documentStates_data();
    void documentStates();
    void includedResourcesAreMerged();
    void writtenBackForm();
    void errorTexts();
    void fieldConstructors();
};

void TstJsonApi::documentStates_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("isNull");
    QTest::addColumn<bool>("isError");
    QTest::addColumn<int>("resources");
    QTest::addColumn<int>("errors");

    const QByteArray error1 = R"({"id": 1, "status": 422, "code": "c", "title": "Bad", "detail": "why"})";

    QTest::newRow("empty data") << QByteArray(R"({"data": []})") << false << false << 0 << 0;
    QTest::newRow("two resources") << QByteArray(
                                          R"({"data": [{"id": 1, "type": "a"}, {"id": 2, "type": "b"}]})")
                                   << false << false << 2 << 0;
    QTest::newRow("single object data")
        << QByteArray(R"({"data": {"id": 1, "type": "a"}})") << true << true << 0 << 0;
    QTest::newRow("null data") << QByteArray(R"({"data": null})") << true << true << 0 << 0;
    QTest::newRow("string id") << QByteArray(R"({"data": [{"id": "1", "type": "a"}]})") << true << true << 0
                               << 0;
    QTest::newRow("missing type") << QByteArray(R"({"data": [{"id": 1}]})") << true << true << 0 << 0;
    QTest::newRow("attributes not object")
        << QByteArray(R"({"data": [{"id": 1, "type": "a", "attributes": []}]})") << true << true << 0 << 0;
    QTest::newRow("element not object")
        << QByteArray(R"({"data": [{"id": 1, "type": "a"}, 3]})") << true << true << 1 << 0;
    QTest::newRow("data wins over errors")
        << QByteArray(R"({"data": [], "errors": [)" + error1 + "]}") << false << false << 0 << 0;
    QTest::newRow("relationship without data")
        << QByteArray(R"({"data": [{"id": 1, "type": "a", "relationships": {"r": {}}}]})") << true << true
        << 0 << 0;
    QTest::newRow("relationship data null")
        << QByteArray(R"({"data": [{"id": 1, "type": "a", "relationships": {"r": {"data": null}}}]})") << true
        << true << 0 << 0;
    QTest::newRow("bad related deep")
        << QByteArray(
               R"({"data": [{"id": 1, "type": "a", "relationships": {"r": {"data": [{"id": "x", "type": "b"}]}}}]})")
        << true << true << 0 << 0;
    QTest::newRow("included not object")
        << QByteArray(R"({"data": [{"id": 1, "type": "a"}], "included": [1]})") << true << true << 1 << 0;
    QTest::newRow("included not array")
        << QByteArray(R"({"data": [], "included": {}})") << true << true << 0 << 0;
    QTest::newRow("unnamed included dropped")
        << QByteArray(R"({"data": [{"id": 1, "type": "a"}], "included": [{"id": 4, "type": "z"}]})") << false
        << false << 1 << 0;
    QTest::newRow("errors skip non objects")
        << QByteArray(R"({"errors": [1, "x", )" + error1 + ", " + error1 + "]}") << false << true << 0 << 2;
    QTest::newRow("empty errors") << QByteArray(R"({"errors": []})") << false << true << 0 << 0;
    QTest::newRow("error missing detail")
        << QByteArray(R"({"errors": [{"id": 1, "status": 4, "code": "c", "title": "t"}]})") << true << true
        << 0 << 0;
    QTest::newRow("error status string")
        << QByteArray(R"({"errors": [{"id": 1, "status": "4", "code": "c", "title": "t", "detail": "d"}]})")
        << true << true << 0 << 0;
    QTest::newRow("error negative id reads") // reading checks no ranges
        << QByteArray(R"({"errors": [{"id": -1, "status": 4, "code": "", "title": "", "detail": "d"}]})")
        << false << true << 0 << 1;
    QTest::newRow("errors not array") << QByteArray(R"({"errors": {}})") << true << true << 0 << 0;
    QTest::newRow("neither") << QByteArray(R"({"meta": {}})") << true << true << 0 << 0;
    QTest::newRow("empty object") << QByteArray("{}") << true << true << 0 << 0;
    QTest::newRow("top-level array") << QByteArray("[]") << true << true << 0 << 0;
    QTest::newRow("empty document") << QByteArray() << true << true << 0 << 0;
}

void TstJsonApi::documentStates()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, isNull);
    QFETCH(bool, isError);
    QFETCH(int, resources);
    QFETCH(int, errors);

    const JsonApiDocument document(QJsonDocument::fromJson(json));
    QCOMPARE(document.isNull(), isNull);
    QCOMPARE(document.isError(), isError);
    QCOMPARE(document.primaryData().size(), resources);
    QCOMPARE(document.errors().size(), errors);
    QVERIFY(document.meta().isEmpty());
}

void TstJsonApi::includedResourcesAreMerged()
{
    const JsonApiDocument document(parse(kProfile));
    QVERIFY(!document.isNull());
    const JsonApiResourceObject user = document.primaryData().first();
    QCOMPARE(user.id(), 5);
    QCOMPARE(user.type(), QString("users"));

    // The to-many relationship comes back newest first.
    const QList<JsonApiResourceObject> devices = user.relationships().values("di-raduds");
    QCOMPARE(devices.size(), 2);
    QCOMPARE(devices.at(0).id(), 2);
    QCOMPARE(devices.at(0).attributes().value("serial_number").toString(), QString("KS2"));
    QCOMPARE(devices.at(1).attributes().value("serial_number").toString(), QString("KT1"));
    QCOMPARE(devices.at(1).relationships().size(), 1);

    // Same id, other type: not merged.
    const JsonApiResourceObject group = user.relationships().value("group");
    QVERIFY(group.attributes().isEmpty());

    QCOMPARE(user.includedResources().size(), 3);
}

void TstJsonApi::writtenBackForm()
{
    const JsonApiDocument empty(parse(R"({"data": []})"));
    QCOMPARE(empty.toJsonDocument(), parse(R"({"data": [], "included": []})"));

    const JsonApiDocument document(parse(kProfile));
    const QJsonObject written = document.toJsonDocument().object();
    QVERIFY(!written.contains("meta"));
    const QJsonObject relationships =
        written.value("data").toArray().first().toObject().value("relationships").toObject();
    // A read array A, B writes back as B, A; a single entry in the to-one form.
    QCOMPARE(relationships.value("di-raduds").toObject().value("data"),
             QJsonValue(QJsonArray{QJsonObject{{"type", "kyzidurs"}, {"id", 2}},
                                   QJsonObject{{"type", "kyzidurs"}, {"id", 1}}}));
    QCOMPARE(relationships.value("group").toObject().value("data"),
             QJsonValue(QJsonObject{{"type", "groups"}, {"id", 9}}));
    const QJsonArray included = written.value("included").toArray();
    QCOMPARE(included.size(), 3);
    QCOMPARE(included.at(0).toObject().value("attributes").toObject().value("serial_number").toString(),
             QString("KS2"));

    // Each write reverses a to-many relationship, so two round trips restore it.
    const JsonApiDocument once(document.toJsonDocument());
    QVERIFY(!once.isNull());
    QCOMPARE(JsonApiDocument(once.toJsonDocument()).toJsonDocument(), document.toJsonDocument());
    QCOMPARE(JsonApiDocument(parse(kProfile)), document);

    QString text;
    QDebug(&text) << document;
    QVERIFY(text.startsWith("JsonApiDocument("));
    QVERIFY(text.trimmed().endsWith(")"));
}

void TstJsonApi::errorTexts()
{
    const JsonApiDocument one(
        parse(R"({"errors": [{"id": 1, "status": 422, "code": "c", "title": "Bad", "detail": "why"}]})"));
    QCOMPARE(one.errorStr(), QString("Bad: why"));

    const JsonApiDocument two(
        parse(R"({"errors": [{"id": 1, "status": 422, "code": "c", "title": "A", "detail": "x"},
                                                    {"id": 2, "status": 422, "code": "c", "title": "B", "detail": "y"}]})"));
    QCOMPARE(two.errorStr(), QString("Errors:\n  - A: x\n  - B: y"));
    QCOMPARE(two.toJsonDocument().object().value("errors").toArray().size(), 2);

    QVERIFY(JsonApiDocument(parse(R"({"errors": []})")).errorStr().isEmpty());
    QVERIFY(JsonApiDocument(parse(R"({"data": []})")).errorStr().isEmpty());
    QVERIFY(JsonApiDocument(parse("{}")).errorStr().isEmpty());
}

void TstJsonApi::fieldConstructors()
{
    QVERIFY(JsonApiResourceObject(-1, "a", {}, {}, {}).isNull());
    QVERIFY(JsonApiResourceObject(1, "", {}, {}, {}).isNull());
    QVERIFY(!JsonApiResourceObject(0, "a", {}, {}, {}).isNull());
    QVERIFY(JsonApiResourceObject(-1, "a", {}, {}, {}).toJsonObject().isEmpty());
    QVERIFY(JsonApiErrorObject(1, -4, "c", "t", "d", {}).isNull());
    QVERIFY(JsonApiErrorObject(1, 4, "c", "t", "", {}).isNull());
    QVERIFY(!JsonApiErrorObject(1, 4, "c", "t", "d", {}).isNull());

    QVERIFY(JsonApiDocument(QList<JsonApiResourceObject>(), {}).isNull());
    QVERIFY(JsonApiDocument(QList<JsonApiErrorObject>(), {}).isNull());
    const JsonApiDocument built(QList<JsonApiResourceObject>{JsonApiResourceObject(3, "a", {}, {}, {})},
                                QJsonObject{{"m", 1}});
    QVERIFY(!built.isNull());
    QVERIFY(!built.isError());
    QCOMPARE(built.meta().value("m").toInt(), 1);

    // Setters keep id, type and the null flag.
    JsonApiResourceObject resource(3, "a", {}, {}, {});
    resource.setAttributes(QJsonObject{{"k", "v"}});
    QCOMPARE(resource.id(), 3);
    QVERIFY(!resource.isNull());
    QCOMPARE(resource.toJsonObject().value("attributes").toObject().value("k").toString(), QString("v"));
}

QTEST_GUILESS_MAIN(TstJsonApi)
#include "tst_jsonapi.moc"
