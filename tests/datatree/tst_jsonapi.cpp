/*
 * Checks how JsonApiDocument reads JSON:API text, completes relationship entries from "included",
 * and writes the result back. Tables of small documents fix which inputs read, which are errors
 * and what survives a failure. For the merging, the same parsed JSON goes through JsonApiDocument
 * and through Reference, a plain pairwise version, and the primary resources, their included lists
 * and the written documents must agree. Generated documents widen that comparison, and one very
 * large document bounds the time taken. To-many entries come back newest first, and many expected
 * orders here follow from that.
 */
#include "JsonApiDocument.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// Malformed text gives a null QJsonDocument rather than a failure here, so a slip in a literal
// shows up only in the caller's checks.
QJsonDocument parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text));
}

// Holds several merging cases at once: the included devices stand in the opposite order to the
// relationship, id 9 matches the group by id but not by type, and id 77 is named by no
// relationship. The device with id 1 brings a relationship of its own.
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

// The reading and writing of included resources as first written, one comparison per pair: the
// results every faster form must give, entry for entry and in the same order.
struct Reference
{
    // An id is unique only within its type, so both must match.
    static bool sameIdentity(const JsonApiResourceObject &a, const JsonApiResourceObject &b)
    {
        return a.id() == b.id() && a.type() == b.type();
    }

    // Distinct entries in the order the relationships give them; of several with one identity, the
    // first is kept. Each entry is compared with all kept so far, so the cost grows with the
    // square of the count.
    static QList<JsonApiResourceObject> included(const JsonApiResourceObject &resource)
    {
        QList<JsonApiResourceObject> result;
        const JsonApiResourceObject::Relationships relationships = resource.relationships();
        for (const JsonApiResourceObject &entry : relationships) {
            bool seen = false;
            for (const JsonApiResourceObject &earlier : qAsConst(result))
                seen = seen || sameIdentity(earlier, entry);
            if (!seen)
                result.append(entry);
        }
        return result;
    }

    // The primary resources with their entries completed, and whether the document reads.
    static QList<JsonApiResourceObject> read(const QJsonDocument &json, bool *ok)
    {
        // Returned as far as it got when an element does not read, with *ok still false: for a
        // good resource followed by the number 3, the list holds one resource.
        QList<JsonApiResourceObject> primary;
        *ok = false;
        // A missing or wrongly typed "data" or "included" becomes an empty array below and is not
        // reported, so this reader is meant only for documents where they are arrays or, for
        // "included", absent.
        const QJsonObject object = json.object();
        for (const QJsonValue &element : object.value("data").toArray()) {
            const JsonApiResourceObject resource(element.toObject());
            if (!element.isObject() || resource.isNull())
                return primary;
            primary.append(resource);
        }
        for (const QJsonValue &element : object.value("included").toArray()) {
            const JsonApiResourceObject resource(element.toObject());
            if (!element.isObject() || resource.isNull())
                return primary;
            // Taken by non-const reference, because the entries are completed in place inside the
            // primary resource. Only its direct entries are visited; entries nested deeper stay as
            // they were read.
            for (JsonApiResourceObject &owner : primary) {
                for (auto it = owner.relationships().begin(); it != owner.relationships().end(); ++it) {
                    // The loop goes on after a match, since one resource may be named under
                    // several relationships or repeatedly under one, and each of those entries has
                    // to be completed.
                    if (sameIdentity(*it, resource)) {
                        // Replaces whole fields rather than merging keys, so the last included
                        // resource of an identity wins. If the first carries v 1 and a meta and
                        // the second only v 2, the entry ends with v 2 and an empty meta.
                        it->setAttributes(resource.attributes());
                        it->setRelationships(resource.relationships());
                        it->setMeta(resource.meta());
                    }
                }
            }
        }
        *ok = true;
        return primary;
    }

    // One resource written, each relationship entry added to what its name holds so far.
    static QJsonObject object(const JsonApiResourceObject &resource)
    {
        // Type, id and attributes are written even when the attributes are empty; relationships
        // and meta appear only when they hold something.
        QJsonObject result{
            {"type", resource.type()}, {"id", resource.id()}, {"attributes", resource.attributes()}};
        QJsonObject relationships;
        const JsonApiResourceObject::Relationships entries = resource.relationships();
        for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
            // A relationship carries only type and id; the full resource goes to the top-level
            // "included".
            const QJsonObject identifier{{"type", it->type()}, {"id", it->id()}};
            QJsonObject relationship = relationships.value(it.key()).toObject();
            const QJsonValue data = relationship.value("data");
            // The first entry of a name is written as a plain object, and a second turns it into
            // an array. For ids 2 and 1 the data is first {2}, then [2, 1], and a third entry
            // would be appended.
            if (data.isUndefined()) {
                relationship.insert("data", identifier);
            } else {
                QJsonArray array = data.isArray() ? data.toArray() : QJsonArray{data};
                array.append(identifier);
                relationship.insert("data", array);
            }
            // value() gave a copy, so the changed relationship has to be put back under its name.
            relationships.insert(it.key(), relationship);
        }
        if (!relationships.isEmpty())
            result.insert("relationships", relationships);
        if (!resource.meta().isEmpty())
            result.insert("meta", resource.meta());
        return result;
    }

    // Writes each included resource once for the whole document, at its first appearance. With a
    // first primary naming 7 and a second naming 7 and 8, the second gives 8 before 7, and
    // "included" becomes 7, 8. The array is written even when empty.
    static QJsonDocument written(const QList<JsonApiResourceObject> &primary)
    {
        QJsonArray data;
        QJsonArray result;
        QList<JsonApiResourceObject> done;
        for (const JsonApiResourceObject &owner : primary) {
            data.append(object(owner));
            for (const JsonApiResourceObject &resource : included(owner)) {
                bool seen = false;
                for (const JsonApiResourceObject &earlier : qAsConst(done))
                    seen = seen || sameIdentity(earlier, resource);
                if (!seen) {
                    done.append(resource);
                    result.append(object(resource));
                }
            }
        }
        return QJsonDocument(QJsonObject{{"data", data}, {"included", result}});
    }
};

QJsonObject identifier(int id, const QString &type)
{
    return QJsonObject{{"id", id}, {"type", type}};
}

// One release of the update server naming `count` files, each also given in "included".
QJsonDocument largeRelease(int count)
{
    // The attribute n repeats the id, so a test can tell that each entry received the content of
    // its own resource.
    QJsonArray files;
    QJsonArray included;
    for (int i = 0; i < count; ++i) {
        files.append(identifier(i, "update_files"));
        included.append(
            QJsonObject{{"id", i}, {"type", "update_files"}, {"attributes", QJsonObject{{"n", i}}}});
    }
    const QJsonObject release{{"id", 1},
                              {"type", "versions"},
                              {"relationships", QJsonObject{{"files", QJsonObject{{"data", files}}}}}};
    return QJsonDocument(QJsonObject{{"data", QJsonArray{release}}, {"included", included}});
}

// A document of `primaries` resources whose relationships name, at random and with repeats, the
// resources of a small pool, some of them included twice and some not at all.
QByteArray randomDocument(quint32 seed, int primaries)
{
    // A fixed seed makes the generator repeat itself, so a failing random row fails again on the
    // next run of the same build.
    QRandomGenerator random(seed);
    const QStringList types{"a", "b"};
    QJsonArray data;
    for (int p = 0; p < primaries; ++p) {
        QJsonObject relationships;
        for (const QString &name : {QStringLiteral("one"), QStringLiteral("many"), QStringLiteral("more")}) {
            QJsonArray entries;
            // Between 0 and 5 entries; a relationship that draws none is left out. Ids 0 to 11 in
            // two types make repeats likely, both within one name and across names.
            const int count = random.bounded(6);
            for (int e = 0; e < count; ++e)
                entries.append(identifier(random.bounded(12), types.at(random.bounded(2))));
            if (!entries.isEmpty())
                relationships.insert(name, QJsonObject{{"data", entries}});
        }
        data.append(QJsonObject{{"id", p}, {"type", "p"}, {"relationships", relationships}});
    }
    QJsonArray included;
    // Ids run from 0 to 13, two beyond what the relationships can name, so some included resources
    // may belong to nobody. The attribute "version" records the draw, which shows whether the last
    // of two equal identities won.
    for (int i = 0; i < 20; ++i) {
        const int id = random.bounded(14);
        QJsonObject resource{
            {"id", id}, {"type", types.at(random.bounded(2))}, {"attributes", QJsonObject{{"version", i}}}};
        // Relationships and meta are given to only some resources, so a later duplicate without
        // them can replace an earlier one that had them.
        if (random.bounded(3) == 0)
            resource.insert("relationships",
                            QJsonObject{{"back", QJsonObject{{"data", identifier(random.bounded(5), "p")}}}});
        if (random.bounded(4) == 0)
            resource.insert("meta", QJsonObject{{"m", i}});
        included.append(resource);
    }
    return QJsonDocument(QJsonObject{{"data", data}, {"included", included}}).toJson();
}

} // namespace

// Qt Test calls each _data slot to fill the rows for the test of the same name, which then runs
// once per row. The documents are built inside the tests, so no state passes from one to the next.
class TstJsonApi : public QObject
{
    Q_OBJECT

private slots:
    void documentStates_data();
    void documentStates();
    void includedResourcesAreMerged();
    void includedAsFirstWritten_data();
    void includedAsFirstWritten();
    void largeAnswerInLinearTime();
    void writtenBackForm();
    void errorTexts();
    void fieldConstructors();
    void errorStatusForms_data();
    void errorStatusForms();
};

// Null means that the document did not read, and such a document also counts as an error. A
// readable "errors" document is an error without being null. The resource count can be above zero
// even for a null document, as the resources read before the bad part are kept.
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
    // At the top level "data" must be an array, although inside a relationship a single object is
    // accepted.
    QTest::newRow("single object data")
        << QByteArray(R"({"data": {"id": 1, "type": "a"}})") << true << true << 0 << 0;
    QTest::newRow("null data") << QByteArray(R"({"data": null})") << true << true << 0 << 0;
    QTest::newRow("string id") << QByteArray(R"({"data": [{"id": "1", "type": "a"}]})") << true << true << 0
                               << 0;
    QTest::newRow("missing type") << QByteArray(R"({"data": [{"id": 1}]})") << true << true << 0 << 0;
    QTest::newRow("attributes not object")
        << QByteArray(R"({"data": [{"id": 1, "type": "a", "attributes": []}]})") << true << true << 0 << 0;
    // The good first element is kept, hence one resource in a null document.
    QTest::newRow("element not object")
        << QByteArray(R"({"data": [{"id": 1, "type": "a"}, 3]})") << true << true << 1 << 0;
    // When both keys are present, "data" decides and the errors are not read.
    QTest::newRow("data wins over errors")
        << QByteArray(R"({"data": [], "errors": [)" + error1 + "]}") << false << false << 0 << 0;
    QTest::newRow("relationship without data")
        << QByteArray(R"({"data": [{"id": 1, "type": "a", "relationships": {"r": {}}}]})") << true << true
        << 0 << 0;
    QTest::newRow("relationship data null")
        << QByteArray(R"({"data": [{"id": 1, "type": "a", "relationships": {"r": {"data": null}}}]})") << true
        << true << 0 << 0;
    // A bad identifier inside a relationship voids the resource that holds it, not just that
    // entry, so no resource is kept.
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
    // Entries that are not objects are skipped, whereas an object that does not read, as in the
    // row "error missing detail", voids the whole document. Equal errors are not folded into one.
    QTest::newRow("errors skip non objects")
        << QByteArray(R"({"errors": [1, "x", )" + error1 + ", " + error1 + "]}") << false << true << 0 << 2;
    // An empty list still makes an error document, only one without text, as errorTexts() checks.
    QTest::newRow("empty errors") << QByteArray(R"({"errors": []})") << false << true << 0 << 0;
    QTest::newRow("error missing detail")
        << QByteArray(R"({"errors": [{"id": 1, "status": 4, "code": "c", "title": "t"}]})") << true << true
        << 0 << 0;
    QTest::newRow("error status string") // the JSON:API form
        << QByteArray(R"({"errors": [{"id": 1, "status": "4", "code": "c", "title": "t", "detail": "d"}]})")
        << false << true << 0 << 1;
    QTest::newRow("error status not a number")
        << QByteArray(R"({"errors": [{"id": 1, "status": "4x", "code": "c", "title": "t", "detail": "d"}]})")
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

// Follows the sample document through the merge: each device must get the attributes of its own
// id, whatever the order of "included".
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
    // The included resource's own relationship, here the owner, comes over along with its
    // attributes.
    QCOMPARE(devices.at(1).relationships().size(), 1);

    // Same id, other type: not merged.
    const JsonApiResourceObject group = user.relationships().value("group");
    QVERIFY(group.attributes().isEmpty());

    // The two devices and the group: an entry without a match in "included" still counts, while
    // the unnamed id 77 does not.
    QCOMPARE(user.includedResources().size(), 3);
}

// Each row aims at one rule of the merge; the expected result is not stored here but computed by
// Reference from the same JSON. The rows therefore need an array under "data", and an array under
// "included" where it is given.
void TstJsonApi::includedAsFirstWritten_data()
{
    QTest::addColumn<QByteArray>("json");

    QTest::newRow("profile") << QByteArray(kProfile);
    QTest::newRow("no included") << QByteArray(
        R"({"data": [{"id": 1, "type": "a", "relationships": {"r": {"data": [{"id": 2, "type": "b"}]}}}]})");
    // The second resource has no meta, so the first one's must be gone, not left over beside v 2.
    QTest::newRow("included twice, last wins") << QByteArray(R"({
      "data": [{"id": 1, "type": "a", "relationships": {"r": {"data": {"id": 2, "type": "b"}}}}],
      "included": [{"id": 2, "type": "b", "attributes": {"v": 1}, "meta": {"m": 1}},
                   {"id": 2, "type": "b", "attributes": {"v": 2}}]})");
    // The entries naming id 2 must all be completed, yet the included list names it once, giving 2
    // and 3.
    QTest::newRow("one resource named twice") << QByteArray(R"({
      "data": [{"id": 1, "type": "a", "relationships": {
                 "r": {"data": [{"id": 2, "type": "b"}, {"id": 3, "type": "b"}, {"id": 2, "type": "b"}]},
                 "s": {"data": {"id": 2, "type": "b"}}}}],
      "included": [{"id": 2, "type": "b", "attributes": {"v": 1}}]})");
    // Id 7 must be written once although two primaries name it, and the third primary has no
    // relationships at all.
    QTest::newRow("primaries sharing one included") << QByteArray(R"({
      "data": [{"id": 1, "type": "a", "relationships": {"r": {"data": {"id": 7, "type": "c"}}}},
               {"id": 2, "type": "a", "relationships": {"r": {"data": [{"id": 7, "type": "c"}, {"id": 8, "type": "c"}]}}},
               {"id": 3, "type": "a"}],
      "included": [{"id": 8, "type": "c", "attributes": {"v": 8}}, {"id": 7, "type": "c", "attributes": {"v": 7},
                    "relationships": {"x": {"data": {"id": 1, "type": "a"}}}}]})");
    // Only the entry of type c with id 5 gets v 1; its namesake of type b and id 6 stay bare.
    QTest::newRow("same id, other type; one missing") << QByteArray(R"({
      "data": [{"id": 1, "type": "a", "relationships": {"r": {"data": [{"id": 5, "type": "b"}, {"id": 5, "type": "c"},
                                                                    {"id": 6, "type": "c"}]}}}],
      "included": [{"id": 5, "type": "c", "attributes": {"v": 1}}]})");
    // Id 2 keeps own 1, while id 3 has its own 2 replaced by v 3.
    QTest::newRow("entry's own attributes kept when not included") << QByteArray(R"({
      "data": [{"id": 1, "type": "a", "relationships": {"r": {"data": [{"id": 2, "type": "b", "attributes": {"own": 1}},
                                                                    {"id": 3, "type": "b", "attributes": {"own": 2}}]}}}],
      "included": [{"id": 3, "type": "b", "attributes": {"v": 3}}]})");
    // The text id "3" stops the reading: entry 2 already has v 2, and entry 3 stays bare although
    // a good resource for it follows. A faster merge must leave the same half-done state.
    QTest::newRow("bad included after good ones") << QByteArray(R"({
      "data": [{"id": 1, "type": "a", "relationships": {"r": {"data": [{"id": 2, "type": "b"}, {"id": 3, "type": "b"}]}}}],
      "included": [{"id": 2, "type": "b", "attributes": {"v": 2}}, {"id": "3", "type": "b"},
                   {"id": 3, "type": "b", "attributes": {"v": 3}}]})");
    // Seeds 1 to 8 give 2, 3, 4, 1, 2, 3, 4 and 1 primary resources.
    for (quint32 seed = 1; seed <= 8; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("random %1").arg(seed)))
            << randomDocument(seed, int(seed % 4) + 1);
}

void TstJsonApi::includedAsFirstWritten()
{
    QFETCH(QByteArray, json);
    const QJsonDocument parsed = QJsonDocument::fromJson(json);
    // Guards the rows themselves: with malformed JSON both readers would have nothing to compare.
    QVERIFY(parsed.isObject());
    bool ok = false;
    const QList<JsonApiResourceObject> expected = Reference::read(parsed, &ok);

    const JsonApiDocument document(parsed);
    QCOMPARE(document.isNull(), !ok);
    // Compared for documents that fail as well, since what was read up to the failure has to agree
    // too. A failure returns here, so the loop below can index both lists by the same count.
    QCOMPARE(document.primaryData(), expected);
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(document.primaryData().at(i).includedResources(), Reference::included(expected.at(i)));
    // The written form is compared only for documents that read, as Reference writes resources and
    // knows no error form.
    if (ok)
        QCOMPARE(document.toJsonDocument(), Reference::written(expected));
}

// A version answer of tens of thousands of files once froze the window for many seconds; the time
// limit here only catches a return of that (the figure itself is in bench_jsonapi).
void TstJsonApi::largeAnswerInLinearTime()
{
    // Comparing each of 100000 entries with each of 100000 included resources would take
    // 10000000000 comparisons, which the time limit is there to notice.
    const int count = 100000;
    const QJsonDocument json = largeRelease(count);
    QElapsedTimer timer;
    // Started after the JSON is built, so only reading, listing and writing back are timed.
    timer.start();
    const JsonApiDocument document(json);
    QVERIFY(!document.isNull());
    const JsonApiResourceObject release = document.primaryData().first();
    const QList<JsonApiResourceObject> files = release.includedResources();
    const QJsonArray included = document.toJsonDocument().object().value("included").toArray();
    // Taken before the checks, so their cost stays out of the figure.
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(files.size(), count);
    QCOMPARE(included.size(), count);
    // Newest first: the last file of the array is the first entry.
    QCOMPARE(files.first().id(), count - 1);
    // Id and attribute are both checked at the newest end, so an entry given another file's
    // content would show.
    QCOMPARE(files.first().attributes().value("n").toInt(), count - 1);
    QCOMPARE(files.last().attributes().value("n").toInt(), 0);
    // The limit is wide on purpose, so a slow or busy machine does not fail the test.
    QVERIFY2(elapsed < 60000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
}

void TstJsonApi::writtenBackForm()
{
    // The written form has "included" even when the text read had none.
    const JsonApiDocument empty(parse(R"({"data": []})"));
    QCOMPARE(empty.toJsonDocument(), parse(R"({"data": [], "included": []})"));

    const JsonApiDocument document(parse(kProfile));
    const QJsonObject written = document.toJsonDocument().object();
    // The sample's top-level meta is dropped on reading, so it cannot come back on writing.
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
    // The two devices and the group, which is written with empty attributes; id 77 was dropped on
    // reading.
    QCOMPARE(included.size(), 3);
    QCOMPARE(included.at(0).toObject().value("attributes").toObject().value("serial_number").toString(),
             QString("KS2"));

    // Each write reverses a to-many relationship, so two round trips restore it.
    const JsonApiDocument once(document.toJsonDocument());
    QVERIFY(!once.isNull());
    // The devices are first written as 2, 1; read and written again they become 1, 2, and the
    // second trip gives 2, 1 once more.
    QCOMPARE(JsonApiDocument(once.toJsonDocument()).toJsonDocument(), document.toJsonDocument());
    // Two separate parses of one text must compare equal, so equality goes by content.
    QCOMPARE(JsonApiDocument(parse(kProfile)), document);

    QString text;
    // The temporary QDebug hands its text over when it is destroyed at the end of this statement,
    // so the string may be read from the next line on. QDebug can add a trailing space, hence
    // trimmed() below.
    QDebug(&text) << document;
    QVERIFY(text.startsWith("JsonApiDocument("));
    QVERIFY(text.trimmed().endsWith(")"));
}

// One error reads as "title: detail"; several get a heading and an indented line each.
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

    // An error document without entries, a document with data and one that did not read all give
    // an empty text, so emptiness alone does not mean success.
    QVERIFY(JsonApiDocument(parse(R"({"errors": []})")).errorStr().isEmpty());
    QVERIFY(JsonApiDocument(parse(R"({"data": []})")).errorStr().isEmpty());
    QVERIFY(JsonApiDocument(parse("{}")).errorStr().isEmpty());
}

// Objects built from fields have their ranges checked: 0 is a valid id, a negative id or status
// and an empty type or detail are not. This is stricter than reading, where an error with id -1 is
// accepted.
void TstJsonApi::fieldConstructors()
{
    QVERIFY(JsonApiResourceObject(-1, "a", {}, {}, {}).isNull());
    QVERIFY(JsonApiResourceObject(1, "", {}, {}, {}).isNull());
    QVERIFY(!JsonApiResourceObject(0, "a", {}, {}, {}).isNull());
    // A null resource writes an empty object rather than its invalid fields.
    QVERIFY(JsonApiResourceObject(-1, "a", {}, {}, {}).toJsonObject().isEmpty());
    QVERIFY(JsonApiErrorObject(1, -4, "c", "t", "d", {}).isNull());
    QVERIFY(JsonApiErrorObject(1, 4, "c", "t", "", {}).isNull());
    QVERIFY(!JsonApiErrorObject(1, 4, "c", "t", "d", {}).isNull());

    // An empty list makes a null document here, unlike the text {"data": []}, which reads as a
    // valid document without resources.
    QVERIFY(JsonApiDocument(QList<JsonApiResourceObject>(), {}).isNull());
    QVERIFY(JsonApiDocument(QList<JsonApiErrorObject>(), {}).isNull());
    const JsonApiDocument built(QList<JsonApiResourceObject>{JsonApiResourceObject(3, "a", {}, {}, {})},
                                QJsonObject{{"m", 1}});
    QVERIFY(!built.isNull());
    QVERIFY(!built.isError());
    // Meta passed to the constructor is kept, in contrast to meta in a document that is read.
    QCOMPARE(built.meta().value("m").toInt(), 1);

    // Setters keep id, type and the null flag.
    JsonApiResourceObject resource(3, "a", {}, {}, {});
    resource.setAttributes(QJsonObject{{"k", "v"}});
    QCOMPARE(resource.id(), 3);
    QVERIFY(!resource.isNull());
    QCOMPARE(resource.toJsonObject().value("attributes").toObject().value("k").toString(), QString("v"));
}

// The status column holds a raw JSON token with any quotes it needs, so a row can give a number, a
// text, null or a boolean. A text reads only when it is digits that fit an int: "422" gives 422,
// while "4e2" and "422.5" are refused though JSON would take both as numbers.
void TstJsonApi::errorStatusForms_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<int>("read"); // -1: the error does not read

    QTest::newRow("number") << QByteArray("422") << 422;
    QTest::newRow("JSON:API string") << QByteArray(R"("422")") << 422;
    // Zero is a real result, which is why -1 marks a refusal.
    QTest::newRow("string 0") << QByteArray(R"("0")") << 0;
    QTest::newRow("empty string") << QByteArray(R"("")") << -1;
    QTest::newRow("spaces") << QByteArray(R"(" 422")") << -1;
    QTest::newRow("sign") << QByteArray(R"("-422")") << -1;
    QTest::newRow("plus sign") << QByteArray(R"("+422")") << -1;
    QTest::newRow("fraction") << QByteArray(R"("422.5")") << -1;
    QTest::newRow("exponent") << QByteArray(R"("4e2")") << -1;
    QTest::newRow("word") << QByteArray(R"("Unprocessable")") << -1;
    QTest::newRow("beyond int") << QByteArray(R"("99999999999")") << -1;
    QTest::newRow("null") << QByteArray("null") << -1;
    QTest::newRow("boolean") << QByteArray("true") << -1;
}

// A service that writes the status as JSON:API does, as a text, refuses as it means to: its
// error is read, and the user gets its words rather than "unexpected result".
void TstJsonApi::errorStatusForms()
{
    QFETCH(QByteArray, status);
    QFETCH(int, read);

    // The token is spliced in unquoted, as the row already carries its own quotes.
    const QByteArray json = R"({"errors": [{"id": 1, "status": )" + status +
                            R"(, "code": "c", "title": "Refused", "detail": "not yours"}]})";
    const JsonApiDocument document(parse(json.constData()));
    // Holds for every row: an error that does not read leaves a null document, and that counts as
    // an error too.
    QVERIFY(document.isError());
    QCOMPARE(document.isNull(), read < 0);
    // Stops here for refused forms, as first() below needs a list with an entry.
    if (read < 0) {
        QVERIFY(document.errorStr().isEmpty());
        return;
    }
    QCOMPARE(document.errors().size(), 1);
    QCOMPARE(document.errors().first().status(), read);
    QCOMPARE(document.errorStr(), QString("Refused: not yours"));
    // Written back in the program's own form.
    QCOMPARE(document.toJsonDocument().object().value("errors").toArray().first().toObject().value("status"),
             QJsonValue(read));
}

QTEST_GUILESS_MAIN(TstJsonApi)
#include "tst_jsonapi.moc"
