/*
 * Checks the list models, their row objects and the proxies that filter, sort and select over
 * them. Most tests fill a source ListModel with small made-up rows, put a proxy on it, change one
 * of the two and compare the names the proxy then shows. Rows are counted in two ways, by their
 * place in the source and by their place in the proxy, and the selection is checked in both.
 * Signal spies check how often a change is told, and item model testers watch that row changes are
 * announced consistently. The test functions build their own objects, so none depends on another
 * having run.
 */
#include "KyAbstractModelObject_NoTemplate.h"
#include "KyDeviceList.h"
#include "KyListObject.h"
#include "KyModelDisplayData.h"
#include "KyProxyModel.h"
#include "ListModel.h"
#include "ListProxyModel.h"

#include <QAbstractItemModelTester>
#include <QCollator>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Every row gets the database id 1, so rows differ by name, lists and flags alone. Passing a
// string list in the sixth place makes a library item; a serial number there would make an
// instrument slot.
KyModelDisplayData row(const QString &name, const QStringList &lists = {}, bool isNull = false,
                       bool isEmpty = false, bool isCompatible = true)
{
    return KyModelDisplayData(isNull, isEmpty, isCompatible, name, 1, lists, {});
}

// A list model of lazy rows, the way workers fill the library models.
void fill(ListModel &model, const QList<KyModelDisplayData> &rows)
{
    // Rows are appended: the count is taken before the insert, so filling two rows into a model of
    // three writes rows 3 and 4. insertRows() also selects what it inserts, which means that a
    // freshly filled model already has a selection; tests that care set their own afterwards.
    const int first = model.rowCount();
    model.insertRows(first, rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        model.setData(model.index(first + i), QVariant::fromValue(rows.at(i)), Qt::EditRole);
    }
}

// Reads the display text in the model's own row order, so for a proxy this is the filtered and
// sorted order.
QStringList names(const QAbstractItemModel &model)
{
    QStringList list;
    for (int r = 0; r < model.rowCount(); ++r) {
        list << model.index(r, 0).data().toString();
    }
    return list;
}

// The names of the model's rows in the order a sort by name gives: natural numbers, equal
// names in their rows' order.
QStringList sortedNames(const ListModel &model, Qt::SortOrder order)
{
    // The C locale compares plain character codes and knows no numeric mode, so US English stands
    // in for it. Otherwise the expected order would depend on the machine running the test.
    const QLocale system = QLocale::system();
    QCollator collator(system.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates)
                                                       : system);
    collator.setNumericMode(true);
    QStringList list;
    for (int r = 0; r < model.rowCount(); ++r) {
        list << model.objectAt(r)->displayString();
    }
    // The stable sort leaves equal names in row order. For the descending order the arguments are
    // swapped and the result is not reversed, since a reversal would also turn equal names around.
    std::stable_sort(list.begin(), list.end(), [&](const QString &a, const QString &b) {
        return order == Qt::AscendingOrder ? collator.compare(a, b) < 0 : collator.compare(b, a) < 0;
    });
    return list;
}

// Name and serial number are given separately, so a test can rename a list while it still stands
// for the same instrument, or change one flag and keep both.
KyDeviceListPtr deviceList(const QString &name, const QString &serial)
{
    auto device = KyDevicePtr::create(KyDevice::Type_KyZidurS);
    device->setSerialNumber(serial);
    auto list = KyDeviceListPtr::create(device);
    list->setName(name);
    return list;
}

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each row
// that slot adds. A slot and its data columns must therefore agree in names and types.
class TestModels : public QObject
{
    Q_OBJECT

private slots:
    void displayDataDefaults();
    void rowFlags_data();
    void rowFlags();
    void displayDataChangesAndDebugForm();
    void otherDataForms_data();
    void otherDataForms();
    void rowStateSignals();
    void modelInsertRemoveSelection();
    void moveRows_data();
    void moveRows();
    void setDataCases();
    void qmlAccessors();
    void resetDeletesOldRows();
    void listObjectRecordChanges();
    void listObjectDeviceAccess();
    void listModelOperations();
    void listProxyHidesNames();
    void proxyFilter_data();
    void proxyFilter();
    void proxySorting();
    void proxySortingFollowsChanges();
    void proxyRefilterInOnePass();
    void proxySearch_data();
    void proxySearch();
    void proxyListChangedAfterSet();
    void proxySortFollowsChangesAtScale_data();
    void proxySortFollowsChangesAtScale();
    void proxySelection();
    void proxySelectionToldAfterMapping_data();
    void proxySelectionToldAfterMapping();
    void proxySelectionInOneStep_data();
    void proxySelectionInOneStep();
    void proxySelectionAtScale();
};

void TestModels::displayDataDefaults()
{
    const KyModelDisplayData data;
    QVERIFY(data.isNull());
    // Null and empty are separate flags: a default row is null, yet not empty.
    QVERIFY(!data.isEmpty());
    QVERIFY(data.isCompatible());
    QCOMPARE(data.displayString(), QStringLiteral("error"));
    QCOMPARE(data.databaseId(), -1);
    QCOMPARE(data.indexInDevice(), -1);
    QVERIFY(data.deviceSerialNumber().isEmpty());
    // With a serial number in the sixth place the number before it is the slot on the instrument.
    // Here 3 becomes the index in the device and the database id stays -1.
    const KyModelDisplayData slot(false, true, true, "slot", 3, "KS123", {});
    QCOMPARE(slot.databaseId(), -1);
    QCOMPARE(slot.indexInDevice(), 3);
    QVERIFY(slot.lists().isEmpty());

    // Travels in queued signals by name.
    QVERIFY(QMetaType::type("KyModelDisplayData") != QMetaType::UnknownType);
    // A queued connection looks its argument types up by name, so the list type needs a
    // registration of its own beside the element type.
    QVERIFY(QMetaType::type("QList<KyModelDisplayData>") != QMetaType::UnknownType);
}

void TestModels::rowFlags_data()
{
    QTest::addColumn<KyModelDisplayData>("data");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("local");
    QTest::addColumn<bool>("onDevice");
    QTest::newRow("default is null") << KyModelDisplayData() << false << false << false;
    QTest::newRow("library item") << KyModelDisplayData(false, false, true, "a", 4, QStringList(),
                                                        QVariantMap())
                                  << true << true << false;
    // An empty slot is not valid, but its serial number still places it on an instrument.
    QTest::newRow("empty slot") << KyModelDisplayData(false, true, true, "", 2, "KS1", {}) << false << false
                                << true;
    // Incompatibility takes away validity only; the database id 4 still makes the row local.
    QTest::newRow("incompatible") << KyModelDisplayData(false, false, false, "a", 4, QStringList(),
                                                        QVariantMap())
                                  << false << true << false;
    // The 3 is a slot index here, so there is no database id to make the row local, and the empty
    // serial number names no instrument.
    QTest::newRow("slot without serial")
        << KyModelDisplayData(false, false, true, "a", 3, "", {}) << true << false << false;
}

void TestModels::rowFlags()
{
    QFETCH(KyModelDisplayData, data);
    QFETCH(bool, valid);
    QFETCH(bool, local);
    QFETCH(bool, onDevice);
    KyListObject object(data, nullptr);
    QCOMPARE(object.isValid(), valid);
    QCOMPARE(object.isLocal(), local);
    QCOMPARE(object.isOnDevice(), onDevice);
    // A display description alone is not a record, whatever its flags say.
    QVERIFY(!object.hasData());
}

void TestModels::displayDataChangesAndDebugForm()
{
    ListModel model;
    fill(model, {row("a", {"x", "y"})});
    KyListObject *object = model.objectAt(0);
    QSignalSpy changed(object, &KyAbstractModelObject_NoTemplate::displayDataChanged);
    // Replacing the row with an equal description keeps the object's state untouched.
    KyModelDisplayData same = object->displayData();
    QVERIFY(same == row("a", {"x", "y"}));
    // The order of the lists counts in the comparison, not just which lists there are.
    QVERIFY(!(same == row("a", {"y", "x"})));
    // The other data takes part in equality too. The insertion goes into a copy and must leave the
    // row it came from as it was.
    KyModelDisplayData withOther = same;
    withOther.otherData().insert("k", 1);
    QVERIFY(!(withOther == same));

    QString text;
    // The temporary QDebug is destroyed at the end of the statement, so the text is complete when
    // compared. The expected string ends in a space.
    QDebug(&text) << row("a", {"x"});
    QCOMPARE(text, QStringLiteral("KyModelDisplayData(isNull:false, isEmpty:false, isCompatible:true, "
                                  "displayString:\"a\", databaseId:1, lists:(\"x\"), indexInDevice:-1, "
                                  "deviceSerialNumber:\"\", otherData:QMap()) "));
    // Copying, comparing and printing the description must not make the row announce a change.
    QCOMPARE(changed.count(), 0);
}

// Workers set the known values by field, tests and older callers by name: both forms must
// read the same, and a value of the wrong type must read as missing, as it did in a map.
void TestModels::otherDataForms_data()
{
    using Other = KyModelDisplayData::OtherData;
    // The read column is what comes back by name, and typed is what comes back by field when -7 is
    // given as the default. A field of -1 marks a key that is not tested by field, and its typed
    // value is not used.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("read");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("typed");
    QTest::newRow("number") << "size" << QVariant(5000) << QVariant(5000) << int(Other::Size) << 5000;
    // A flag is kept as a number, so true reads back by name as 1.
    QTest::newRow("flag") << "isFromCommunity" << QVariant(true) << QVariant(1) << int(Other::IsFromCommunity)
                          << 1;
    // Text that holds a number is converted: the string "1" reads back as the number 1 in both
    // forms.
    QTest::newRow("number as text") << "userID" << QVariant("1") << QVariant(1) << int(Other::UserID) << 1;
    // Text that is no number is still kept and read by name, while the read by field falls back to
    // the default, -7.
    QTest::newRow("not a number") << "id" << QVariant("abc") << QVariant("abc") << int(Other::Id) << -7;
    // A key stored with an invalid value counts as present, although a read by field gives the
    // default.
    QTest::newRow("no value") << "instrVersion" << QVariant() << QVariant() << int(Other::InstrVersion) << -7;
    QTest::newRow("category") << "category" << QVariant("bass") << QVariant("bass") << -1 << 0;
    QTest::newRow("other name") << "instruments" << QVariant(3) << QVariant(3) << -1 << 0;
}

void TestModels::otherDataForms()
{
    using Other = KyModelDisplayData::OtherData;
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QVariant, read);
    QFETCH(int, field);
    QFETCH(int, typed);
    // Starting with a size of 1 makes the first data row overwrite a present key with 5000, while
    // the other rows add a key beside it.
    Other other{{"size", 1}};
    other.insert(key, value);
    QCOMPARE(other.contains(key), true);
    QCOMPARE(other.value(key), read);
    QCOMPARE(other.toMap().value(key), read);
    if (field >= 0) {
        // The default -7 is none of the stored values, so a missing field can't be mistaken for a
        // stored 0 or 1.
        QCOMPARE(other.value(Other::Field(field), -7), typed);
    }
    if (key == "category") {
        QCOMPARE(other.category(), QStringLiteral("bass"));
    }
    // Built from its map form, the data is the same.
    QVERIFY(Other(other.toMap()) == other);
    // One entry is removed even for the key that was stored without a value.
    QCOMPARE(other.remove(key), 1);
    QVERIFY(!other.contains(key));
    QVERIFY(!other.value(key).isValid());
    if (field >= 0) {
        QCOMPARE(other.value(Other::Field(field), -7), -7);
    }
    // A field set by a worker reads as its name, and the same data by name compares equal.
    Other byField;
    byField.set(Other::UserID, 1);
    byField.setCategory("strings");
    QVERIFY(byField == Other({{"userID", 1}, {"category", "strings"}}));
    QVERIFY(byField != Other({{"userID", 2}, {"category", "strings"}}));
    QCOMPARE(byField.value("userID").toInt(), 1);
    // Setting the user's id must not make the separate key "id" appear.
    QVERIFY(!byField.contains("id"));
}

void TestModels::rowStateSignals()
{
    // Without a record or a description the row starts out null.
    KyListObject object(nullptr);
    QVERIFY(object.isNull());
    QSignalSpy loading(&object, &KyAbstractModelObject_NoTemplate::isLoadingChanged);
    // The repeated call sets the value already there and must stay silent.
    object.setIsLoading(true);
    object.setIsLoading(true);
    QCOMPARE(loading.count(), 1);
    QSignalSpy logs(&object, &KyAbstractModelObject_NoTemplate::updateLogsChanged);
    object.setUpdateLogs("v2");
    object.setUpdateLogs("v2");
    QCOMPARE(logs.count(), 1);

    auto list = KyListPtr::create("Drums", KyList::Custom);
    QSignalSpy hasData(&object, &KyAbstractModelObject_NoTemplate::hasDataChanged);
    QSignalSpy display(&object, &KyAbstractModelObject_NoTemplate::displayDataChanged);
    // The row takes its text and its flags from the record, so one call turns a null row into a
    // valid one named "Drums" and announces each change once.
    object.setData(list);
    QVERIFY(object.hasData());
    QCOMPARE(object.displayString(), QStringLiteral("Drums"));
    QVERIFY(object.isValid());
    QCOMPARE(hasData.count(), 1);
    QCOMPARE(display.count(), 1);
    // The same record again is no change, so the count stays at 1.
    object.setData(list);
    QCOMPARE(hasData.count(), 1);
    // A null record takes the row back to its null state, which is announced as a second change.
    object.setData(KyListPtr());
    QVERIFY(!object.hasData());
    QVERIFY(object.isNull());
    QCOMPARE(hasData.count(), 2);
}

void TestModels::modelInsertRemoveSelection()
{
    ListModel model;
    // The tester must exist before the first change, since it checks the model's signals as they
    // come. In this mode a mismatch fails the running test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList order;
    // The signals write into one list, which makes their relative order testable and not just
    // their number. A selection of one row is noted by its row, another size as -1.
    connect(&model, &KyAbstractListModel_NoTemplate::rowsChanged, this, [&order]() { order << "rows"; });
    connect(&model, &KyAbstractListModel_NoTemplate::selectionChanged, this, [&order](QList<int> s) {
        order << QStringLiteral("selection %1").arg(s.size() == 1 ? s.first() : -1);
    });
    connect(&model, &KyAbstractListModel_NoTemplate::nbUpdatesAvailableChanged, this,
            [&order]() { order << "updates"; });
    QVERIFY(model.insertRows(0, 1));
    QCOMPARE(order, (QStringList{"rows", "selection 0", "updates"}));
    // insertRows() makes rows without a record; the role answers with a null pointer until
    // setData() gives them one.
    QVERIFY(model.index(0).data(Qt::UserRole).value<KyListConstPtr>().isNull());

    QVERIFY(model.insertRows(1, 2));
    // New rows become the selection and replace the old one: row 0 was selected before, and after
    // two rows go in at 1 the selection is 1 and 2.
    QCOMPARE(model.selection(), (QList<int>{1, 2}));
    // With three rows, an insert may start at 0 to 3. Row 4 would leave a gap and is refused,
    // whereas inserting no rows at 3 succeeds.
    QVERIFY(!model.insertRows(-1, 1));
    QVERIFY(!model.insertRows(4, 1));
    QVERIFY(model.insertRows(3, 0));

    QSignalSpy selection(&model, &KyAbstractListModel_NoTemplate::selectionChanged);
    // Going from rows 1 and 2 to row 2 alone is one change. Selecting row 2 again, or adding it
    // when it is already there, must not be told.
    model.select(2);
    model.select(2);
    model.addToSelection(2);
    QCOMPARE(selection.count(), 1);
    model.addToSelection(0);
    QVERIFY(model.isSelected(0));
    // Row 7 doesn't exist and isn't selected, so the count stays at 2, reached by adding row 0.
    model.removeFromSelection(7);
    QCOMPARE(selection.count(), 2);
    // Removing any row clears the whole selection.
    QVERIFY(model.removeRows(1, 1));
    QVERIFY(model.selection().isEmpty());
    // A range that runs past the end is refused whole and not cut down to the rows that exist, so
    // two rows remain.
    QVERIFY(!model.removeRows(1, 5));
    QVERIFY(!model.removeRows(-1, 1));
    QCOMPARE(model.rows(), 2);

    // A row counts once even when both new and updatable.
    model.objectAt(0)->setIsNew(true);
    model.objectAt(0)->setIsUpdatable(true);
    model.objectAt(1)->setIsUpdated(true);
    // Row 0 is both new and updatable, row 1 is updated: two rows, though three flags are set.
    QCOMPARE(model.nbUpdatesAvailable(), 2);
}

void TestModels::moveRows_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("destination");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QList<int>>("selectionBefore");
    QTest::addColumn<QList<int>>("selectionAfter");
    // The destination is the row the block finally occupies, unlike in Qt's convention of naming
    // the row to insert before. Moving up, it is the place of the block's first row: rows 3 and 4
    // moved to 1 give 0 3 4 1 2.
    QTest::newRow("two up") << 3 << 2 << 1 << true << "0 3 4 1 2" << QList<int>{4, 1} << QList<int>{2, 3};
    // Moving down, the destination is the place of the block's last row: rows 0 and 1 moved to 3
    // end at 2 and 3. In Qt's convention this would be 4. The selected items 0, 2 and 4 then sit
    // at 2, 0 and 4, and the selection keeps its order.
    QTest::newRow("two down") << 0 << 2 << 3 << true << "2 3 0 1 4" << QList<int>{0, 2, 4}
                              << QList<int>{2, 0, 4};
    QTest::newRow("one up keeps the item selected")
        << 4 << 1 << 1 << true << "0 4 1 2 3" << QList<int>{4} << QList<int>{1};
    // The last row is reached with 4, not 5. Item 1 lands there and item 4 slides up to 3, so the
    // selection 1, 4 becomes 4, 3.
    QTest::newRow("to the last row") << 1 << 1 << 4 << true << "0 2 3 4 1" << QList<int>{1, 4}
                                     << QList<int>{4, 3};
    // A move to the block's own place succeeds and changes nothing.
    QTest::newRow("onto itself") << 2 << 1 << 2 << true << "0 1 2 3 4" << QList<int>{2} << QList<int>{2};
    // Rows 1 to 3 can't be moved to a place inside themselves, so the move is refused.
    QTest::newRow("inside the moved block")
        << 1 << 3 << 2 << false << "0 1 2 3 4" << QList<int>{2} << QList<int>{2};
    QTest::newRow("beyond the end") << 3 << 3 << 0 << false << "0 1 2 3 4" << QList<int>{} << QList<int>{};
    QTest::newRow("negative destination")
        << 1 << 1 << -1 << false << "0 1 2 3 4" << QList<int>{} << QList<int>{};
    QTest::newRow("down past the end") << 3 << 1 << 5 << false << "0 1 2 3 4" << QList<int>{} << QList<int>{};
}

void TestModels::moveRows()
{
    QFETCH(int, source);
    QFETCH(int, count);
    QFETCH(int, destination);
    QFETCH(bool, result);
    QFETCH(QString, order);
    QFETCH(QList<int>, selectionBefore);
    QFETCH(QList<int>, selectionAfter);

    ListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fill(model, {row("0"), row("1"), row("2"), row("3"), row("4")});
    // Replaces the selection that filling the model left behind.
    model.setSelection(selectionBefore);
    // Only the data row "down past the end" gets here: its source range fits, 3 + 1 <= 5, but row
    // 5 does not exist. The condition must match exactly, because ignoreMessage() fails the test
    // when the message does not come.
    if (!result && destination > 4 && source + count <= 5) {
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("beginMoveRows failed.*"));
    }
    QCOMPARE(model.moveRows(QModelIndex(), source, count, QModelIndex(), destination), result);
    QCOMPARE(names(model).join(' '), order);
    // The selection follows the items it designated.
    QCOMPARE(model.selection(), selectionAfter);
}

void TestModels::setDataCases()
{
    ListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fill(model, {row("a"), row("b")});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // Other roles than the edit role are refused, and so is an index for a row that isn't there;
    // neither may announce a change.
    QVERIFY(!model.setData(model.index(0), QVariant::fromValue(row("z")), Qt::DisplayRole));
    QVERIFY(!model.setData(model.index(5, 0), QVariant::fromValue(row("z")), Qt::EditRole));
    QCOMPARE(changed.count(), 0);

    // A value of an unrelated type still answers true and announces the row.
    QVERIFY(model.setData(model.index(0), 42, Qt::EditRole));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(names(model), (QStringList{"a", "b"}));

    // A display data replaces the row object; the old one is deleted at once.
    QPointer<KyListObject> old = model.objectAt(0);
    // The QPointer tells of the deletion without any event loop turn in between, so a deferred
    // delete would fail here.
    QVERIFY(model.setData(model.index(0), QVariant::fromValue(row("c")), Qt::EditRole));
    QVERIFY(old.isNull());
    QCOMPARE(names(model), (QStringList{"c", "b"}));

    // A record reaches the row object, which stops loading.
    KyListObject *object = model.objectAt(1);
    // Set by hand so that the record's arrival can be seen to clear it.
    object->setIsLoading(true);
    auto list = KyListPtr::create("Live", KyList::Custom);
    QVERIFY(model.setData(model.index(1), QVariant::fromValue(list), Qt::EditRole));
    // A record is put into the existing row object, whereas a display description replaces that
    // object. Pointers to the row object survive the first case and not the second.
    QCOMPARE(model.objectAt(1), object);
    QVERIFY(!object->isLoading());
    QCOMPARE(model.index(1).data(Qt::UserRole).value<KyListConstPtr>(), KyListConstPtr(list));
    QCOMPARE(model.index(1).data(Qt::UserRole + 1).value<KyListObject *>(), object);

    // A row object takes the place; setting the row's own object again leaves it intact.
    auto *replacement = new KyListObject(row("r"), nullptr);
    QVERIFY(model.setData(model.index(1), QVariant::fromValue(replacement), Qt::EditRole));
    QCOMPARE(model.objectAt(1), replacement);
    // The model becomes the parent and thereby the owner of the object, so it must come from the
    // heap and the caller must not delete it.
    QCOMPARE(replacement->parent(), &model);
    // Old and new object are the same here. Deleting the old one as in an ordinary replacement
    // would leave the row with a dangling pointer.
    QVERIFY(model.setData(model.index(1), QVariant::fromValue(replacement), Qt::EditRole));
    QCOMPARE(model.objectAt(1), replacement);
    QCOMPARE(model.index(1).data().toString(), QStringLiteral("r"));
    QCOMPARE(model.roleNames().value(Qt::UserRole + 1), QByteArray("data"));
}

void TestModels::qmlAccessors()
{
    ListModel model;
    fill(model, {row("0"), row("1"), row("2"), row("3"), row("4"), row("5"), row("6"), row("7"), row("8"),
                 row("9")});
    // A range whose end lies before its start gives nothing, and gives no warning.
    QCOMPARE(model.getDataForQml(5, 3).size(), 0);
    // Both ends belong to the range: 2 to 4 is three rows.
    QCOMPARE(model.getDataForQml(2, 4).size(), 3);
    // The upper bound in the message is the row count and is itself out of range. The request from
    // 0 to 10 is refused whole, not cut to the ten rows there are.
    QTest::ignoreMessage(QtWarningMsg, "Indexes (0,10) out of bounds (0,10)");
    QCOMPARE(model.getDataForQml(0, 10).size(), 0);

    QCOMPARE(model.getRowFromIndexModel(QVariant::fromValue(model.index(7))), 7);
    // Three kinds of bad input end in -1, each with a warning of its own: an empty QVariant, one
    // holding something else than an index, and one holding an invalid index.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Index \\(QVariant\\) invalid :.*"));
    QCOMPARE(model.getRowFromIndexModel(QVariant()), -1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Index can't be converted to QModelIndex :.*"));
    QCOMPARE(model.getRowFromIndexModel(QVariant(QStringLiteral("x"))), -1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Index \\(QModelIndex\\) invalid :.*"));
    QCOMPARE(model.getRowFromIndexModel(QVariant::fromValue(QModelIndex())), -1);
    // An index can be valid and still not fit: row 11 exists in the bigger model, but this one has
    // ten rows.
    ListModel bigger;
    fill(bigger, {row("0"), row("1"), row("2"), row("3"), row("4"), row("5"), row("6"), row("7"), row("8"),
                  row("9"), row("10"), row("11")});
    QTest::ignoreMessage(QtWarningMsg, "Index (11) out of bounds (0,10)");
    QCOMPARE(model.getRowFromIndexModel(QVariant::fromValue(bigger.index(11))), -1);
}

void TestModels::resetDeletesOldRows()
{
    ListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.resetListModelFromLists(
        {KyListPtr::create("A", KyList::Custom), KyListPtr::create("B", KyList::Custom)});
    QPointer<KyListObject> first = model.objectAt(0);
    // Row 1 is gone after the reload to a single list, so a selection kept over the reset would
    // point past the end.
    model.select(1);
    QSignalSpy rows(&model, &KyAbstractListModel_NoTemplate::rowsChanged);
    model.resetListModelFromLists({KyListPtr::create("C", KyList::Custom)});
    QCOMPARE(names(model), QStringList{"C"});
    // The whole reload is told once, not once for the removal and again for the insertion.
    QCOMPARE(rows.count(), 1);
    QVERIFY(model.selection().isEmpty());
    QVERIFY(first.isNull());
    model.resetListModelFromLists({});
    QCOMPARE(model.rowCount(), 0);
    // The row objects are children of the model, so none may be left over. The tester was given no
    // parent and does not count.
    QCOMPARE(model.children().size(), 0);
}

void TestModels::listObjectRecordChanges()
{
    KyListObject object(KyListPtr::create("Favourites", KyList::Custom), nullptr);
    // With a record the answer is -1, without one it is 0.
    QCOMPARE(object.name_maxSize(), -1);
    QCOMPARE(KyListObject(nullptr).name_maxSize(), 0);

    QStringList signalsSeen;
    connect(&object, &KyListObject::nameChanged, this, [&]() { signalsSeen << "name"; });
    connect(&object, &KyListObject::typeChanged, this, [&]() { signalsSeen << "type"; });
    connect(&object, &KyListObject::deviceSerialNumberChanged, this, [&]() { signalsSeen << "serial"; });
    connect(&object, &KyListObject::deviceConnectedChanged, this, [&]() { signalsSeen << "connected"; });
    connect(&object, &KyListObject::deviceBusyChanged, this, [&]() { signalsSeen << "busy"; });
    connect(&object, &KyListObject::deviceTypeChanged, this, [&]() { signalsSeen << "deviceType"; });
    QSignalSpy hasData(&object, &KyAbstractModelObject_NoTemplate::hasDataChanged);

    // From a custom list to a device list: every property that may differ is announced.
    object.setData(deviceList("My S", "KS1"));
    // The exact list also fixes the order of the signals and rules out a repeated one.
    QCOMPARE(signalsSeen, (QStringList{"name", "type", "serial", "connected", "busy", "deviceType"}));
    QCOMPARE(object.displayString(), QStringLiteral("My S"));

    // The same instrument with only the busy flag changed.
    signalsSeen.clear();
    // This is a new record with equal values except for the flag, so the row has to compare
    // values; comparing pointers would announce everything again.
    auto busy = deviceList("My S", "KS1");
    busy->setBusy(true);
    object.setData(busy);
    QCOMPARE(signalsSeen, QStringList{"busy"});
    // The row had a record before both calls, yet each replacement by another record counts as a
    // change of its data.
    QCOMPARE(hasData.count(), 2);

    // Renaming to the current name says nothing.
    signalsSeen.clear();
    object.setName("My S");
    QVERIFY(signalsSeen.isEmpty());
    object.setName("Stage");
    QCOMPARE(signalsSeen, QStringList{"name"});
    QCOMPARE(object.displayString(), QStringLiteral("Stage"));
}

void TestModels::listObjectDeviceAccess()
{
    KyListObject custom(KyListPtr::create("Drums", KyList::Custom), nullptr);
    // ignoreMessage() covers one message, so it is set up again before each call that warns.
    QTest::ignoreMessage(QtWarningMsg,
                         "Trying to access deviceConnected for data type != Device : KyList::Custom");
    QCOMPARE(custom.deviceConnected(), false);
    QTest::ignoreMessage(QtWarningMsg,
                         "Trying to access deviceBusy for data type != Device : KyList::Custom");
    custom.setDeviceBusy(true);
    // Without a record: neutral values, no warning.
    KyListObject empty(nullptr);
    QCOMPARE(empty.deviceConnected(), false);
    QCOMPARE(empty.deviceType(), KyDevice::Type_Unknown);
    QCOMPARE(empty.deviceSerialNumber_maxSize(), 0);
    QVERIFY(empty.isNull());
    QVERIFY(!empty.isLocal());

    KyListObject device(deviceList("S", "KS9"), nullptr);
    QSignalSpy connected(&device, &KyListObject::deviceConnectedChanged);
    // The second call repeats the state already set, so one signal is expected for two calls.
    device.setDeviceConnected(true);
    device.setDeviceConnected(true);
    QCOMPARE(connected.count(), 1);
    QVERIFY(device.deviceConnected());
    QCOMPARE(device.deviceSerialNumber(), QStringLiteral("KS9"));
    QCOMPARE(device.deviceType(), KyDevice::Type_KyZidurS);
    // A list row is never local nor on an instrument.
    QVERIFY(!device.isLocal());
    QVERIFY(!device.isOnDevice());
}

void TestModels::listModelOperations()
{
    ListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.addList(KyListPtr::create("Drums", KyList::Custom));
    model.addList(deviceList("My S", "KS1"));
    // An added list becomes the selection, so after two additions row 1 is selected.
    QCOMPARE(model.selection(), QList<int>{1});
    QCOMPARE(model.getListsNames(), (QStringList{"Drums", "My S"}));

    // The same list again replaces the record in place, without touching the selection.
    auto drums = KyListPtr::create("Drums", KyList::Custom);
    model.addList(drums);
    QCOMPARE(model.rowCount(), 2);
    // The row now holds the new pointer and not merely an equal record. A custom list is
    // recognised by its name here.
    QCOMPARE(model.objectAt(0)->data(), drums);
    QCOMPARE(model.selection(), QList<int>{1});
    // The same instrument under another name updates its row.
    model.addList(deviceList("Renamed", "KS1"));
    // An instrument's list is recognised by its serial number, so a different name updates row 1
    // and adds no third row.
    QCOMPARE(model.getListsNames(), (QStringList{"Drums", "Renamed"}));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy renamed(model.objectAt(0), &KyListObject::nameChanged);
    // The name stays the same, so the row object keeps quiet, while the model still announces the
    // row once.
    model.renameList(drums, "Drums");
    QCOMPARE(renamed.count(), 0);
    QCOMPARE(changed.count(), 1);

    // An unknown serial number is passed over without a warning, unlike in the removals further
    // down.
    model.setDeviceListBusy("KS404", true);
    model.setDeviceListBusy("KS1", true);
    QVERIFY(model.getListFromSerialNumber("KS1")->deviceBusy());
    QVERIFY(model.containsList("Renamed"));
    // Names are compared with their case.
    QVERIFY(!model.containsList("renamed"));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("List not found in model from SN.*"));
    // Removing what isn't there warns and takes no row away. The two removals that do match then
    // leave the model empty.
    model.removeListFromSerialNumber("KS404");
    model.removeListFromSerialNumber("KS1");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("List not found in model.*"));
    model.removeList(KyListPtr::create("Live", KyList::Custom));
    model.removeList(drums);
    QCOMPARE(model.rowCount(), 0);
}

void TestModels::listProxyHidesNames()
{
    ListModel model;
    // One list of each of several types, to show that the proxy goes by type as well as by name.
    model.resetListModelFromLists({KyListPtr::create("All", KyList::All),
                                   KyListPtr::create("Favourites", KyList::Custom),
                                   KyListPtr::create("Live", KyList::Custom), deviceList("S", "KS1"),
                                   KyListPtr::create("Official", KyList::Official)});
    ListProxyModel proxy;
    proxy.setSourceModel(&model);
    // The filter holds the names to hide, not the ones to show. With it empty both custom lists
    // appear, while the all, device and official lists stay hidden either way.
    proxy.setFilter({"Favourites"});
    QCOMPARE(names(proxy), QStringList{"Live"});
    proxy.setFilter({});
    QCOMPARE(names(proxy), (QStringList{"Favourites", "Live"}));
}

void TestModels::proxyFilter_data()
{
    QTest::addColumn<int>("listType");
    QTest::addColumn<QString>("listName");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("shown");
    // The list name is matched exactly: "Grand piano" belongs to "drums" in small letters and is
    // left out.
    QTest::newRow("custom list, exact name") << int(KyList::Custom) << "Drums"
                                             << "" << QStringList{"Kit", "Snare"};
    // List and search both have to match, and the search ignores case.
    QTest::newRow("custom list and search") << int(KyList::Custom) << "Drums"
                                            << "SNA" << QStringList{"Snare"};
    // This list type lets every row through, including "Bass", which belongs to no list.
    QTest::newRow("all list") << int(KyList::All) << "All"
                              << "" << QStringList{"Kit", "Snare", "Grand piano", "Bass"};
    QTest::newRow("search without case") << int(KyList::All) << "All"
                                         << "PIA" << QStringList{"Grand piano"};
    QTest::newRow("device list") << int(KyList::Device) << "S"
                                 << "" << QStringList{"Kit", "Snare", "Grand piano", "Bass"};
    // The trash, shop and none types let no row through in this proxy, even with an empty search.
    QTest::newRow("trash") << int(KyList::Trash) << "Trash"
                           << "" << QStringList{};
    QTest::newRow("shop") << int(KyList::Shop) << "Shop"
                          << "" << QStringList{};
    QTest::newRow("none") << int(KyList::None) << "x"
                          << "" << QStringList{};
    // The -1 makes the test set no list at all, which filters nothing.
    QTest::newRow("no list") << -1 << ""
                             << "" << QStringList{"Kit", "Snare", "Grand piano", "Bass"};
}

void TestModels::proxyFilter()
{
    QFETCH(int, listType);
    QFETCH(QString, listName);
    QFETCH(QString, search);
    QFETCH(QStringList, shown);
    ListModel model;
    fill(model, {row("Kit", {"Drums", "Live"}), row("Snare", {"Drums"}), row("Grand piano", {"drums"}),
                 row("Bass", {})});
    KyProxyModel proxy;
    proxy.setSourceModel(&model);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    if (listType >= 0) {
        proxy.setFilteringList(KyListPtr::create(listName, KyList::Type(listType)));
    }
    proxy.setFilteringString(search);
    QCOMPARE(names(proxy), shown);
    QCOMPARE(proxy.rowCount(), shown.size());
}

void TestModels::proxySorting()
{
    ListModel model;
    // Digits compare as numbers, so 2 comes before 10, and the small t does not send "track 1"
    // behind the capitals.
    fill(model, {row("Track 10"), row("Track 2"), row("track 1"), row("Track 2")});
    model.objectAt(1)->setIsNew(true);
    KyProxyModel proxy;
    proxy.setSourceModel(&model);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy selection(&proxy, &KyProxyModel::selectionChanged);
    proxy.sortByRole("display");
    QCOMPARE(names(proxy), (QStringList{"track 1", "Track 2", "Track 2", "Track 10"}));
    // The sort changes no selection in the source, but it gives the selected rows new places in
    // the proxy, so the views are told once.
    QCOMPARE(selection.count(), 1);
    // Equal keys keep their source order.
    QCOMPARE(proxy.mapRowToSource(1), 1);
    QCOMPARE(proxy.mapRowToSource(2), 3);
    // A role name that doesn't exist still leaves the rows ordered by their text, now descending.
    proxy.sortByRole("noSuchRole", Qt::DescendingOrder);
    QCOMPARE(names(proxy), (QStringList{"Track 10", "Track 2", "Track 2", "track 1"}));
    // Row 9 is not shown, so it maps to -1.
    QCOMPARE(proxy.mapRowToSource(9), -1);
    // "Track 10" is row 0 in the source and is first in the descending order as well.
    QCOMPARE(proxy.mapRowFromSource(0), 0);
}

// A sort reads each row's key once: a row renamed, added, removed or moved after it must still
// land in its place.
void TestModels::proxySortingFollowsChanges()
{
    ListModel model;
    fill(model, {row("b"), row("d"), row("f")});
    KyProxyModel proxy;
    proxy.setSourceModel(&model);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.sortByRole("display");
    QCOMPARE(names(proxy), (QStringList{"b", "d", "f"}));
    // The source is now g d f. Sorting with the old key "b" would leave the row in front.
    model.setData(model.index(0), QVariant::fromValue(row("g")), Qt::EditRole);
    QCOMPARE(names(proxy), (QStringList{"d", "f", "g"}));
    // The source becomes g d f a e. The appended rows have to be read afresh and merged among the
    // others.
    fill(model, {row("a"), row("e")});
    QCOMPARE(names(proxy), (QStringList{"a", "d", "e", "f", "g"}));
    // Taking out d shifts the later rows up, so index 1 is now f, and it becomes c: the source is
    // g c a e. Keys kept by row number have to shift along.
    model.removeRows(1, 1);
    model.setData(model.index(1), QVariant::fromValue(row("c")), Qt::EditRole);
    QCOMPARE(names(proxy), (QStringList{"a", "c", "e", "g"}));
    // The move makes the source c a e g, and then its first row, c, becomes h. A key left at its
    // old row would belong to another name.
    QVERIFY(model.moveRows(QModelIndex(), 0, 1, QModelIndex(), 3));
    model.setData(model.index(0), QVariant::fromValue(row("h")), Qt::EditRole);
    QCOMPARE(names(proxy), (QStringList{"a", "e", "g", "h"}));
    proxy.sortByRole("display", Qt::DescendingOrder);
    QCOMPARE(names(proxy), (QStringList{"h", "g", "e", "a"}));
    // A reload keeps a row's key only while the row's text is the same.
    model.resetModelFromDisplayData({row("e"), row("b"), row("z"), row("h"), row("c")});
    QCOMPARE(names(proxy), (QStringList{"z", "h", "e", "c", "b"}));
    // The model shrinks from five rows to two, so nothing remembered for the rows beyond may
    // influence the new order.
    model.resetModelFromDisplayData({row("e"), row("b")});
    proxy.sortByRole("display");
    QCOMPARE(names(proxy), (QStringList{"b", "e"}));
}

// A search hides rows all through the list: the rows left and their order are those of a
// filter row by row, and the views are told of the new count once.
void TestModels::proxyRefilterInOnePass()
{
    ListModel model;
    QList<KyModelDisplayData> rows;
    // The names run downwards: source row r holds "Sound 39 - r", so the sort has to turn the
    // whole list around.
    for (int i = 39; i >= 0; --i) {
        rows << row(QStringLiteral("Sound %1").arg(i));
    }
    fill(model, rows);
    KyProxyModel proxy;
    proxy.setSourceModel(&model);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.sortByRole("display");
    // Source row 2 is "Sound 37".
    model.select(2);
    QSignalSpy count(&proxy, &KyProxyModel::rowsChanged);
    QSignalSpy selection(&proxy, &KyProxyModel::selectionChanged);
    proxy.setFilteringString("7");
    QCOMPARE(names(proxy), (QStringList{"Sound 7", "Sound 17", "Sound 27", "Sound 37"}));
    QCOMPARE(proxy.property("rows").toInt(), 4);
    // Hiding 36 rows scattered through the list is told as one change of the count.
    QCOMPARE(count.count(), 1);
    QCOMPARE(selection.count(), 1);
    // The selected "Sound 37" is the fourth and last match, so its shown row is 3 while the source
    // selection is untouched.
    QCOMPARE(proxy.selection(), QList<int>{3});
    proxy.setFilteringString(QString());
    QCOMPARE(proxy.rowCount(), 40);
    QCOMPARE(names(proxy).mid(0, 3), (QStringList{"Sound 0", "Sound 1", "Sound 2"}));
    QCOMPARE(count.count(), 2);
}

// A search finds what Qt's case-insensitive search finds, whatever the characters.
void TestModels::proxySearch_data()
{
    // The matches column is counted by hand, while the expected names come from QString's own
    // search. Comparing the two first keeps a mistake in the data from passing unnoticed.
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("matches");
    QTest::newRow("lower case") << "snare" << 1;
    QTest::newRow("upper case") << "SNA" << 1;
    QTest::newRow("digit") << "7" << 1;
    QTest::newRow("at the end") << "UM 2" << 2;
    // Finds the name with the sharp s as well as the one in capitals.
    QTest::newRow("before a non-ASCII letter") << "str" << 2;
    QTest::newRow("longer than every name") << "a search longer than any name" << 0;
    // Matches "Kick" and the name that starts with the Kelvin sign, U+212A, which folds to a plain
    // k. Searching for the sign itself finds the same two.
    QTest::newRow("Kelvin sign in a name folds to k") << "k" << 2;
    QTest::newRow("Kelvin sign searched") << QString(QChar(0x212A)) << 2;
    QTest::newRow("accented capital") << QString::fromUtf8("\xc3\x89") << 2;
    // Case folding here maps one character to one character, so the sharp s does not match the
    // double S in "STRASSE".
    QTest::newRow("sharp s is no ss") << QString::fromUtf8("\xc3\x9f") << 1;
}

void TestModels::proxySearch()
{
    QFETCH(QString, search);
    QFETCH(int, matches);
    // One literal below is split before its last "e" on purpose: e is a hex digit, and without the
    // split it would be read as part of the escape in front of it.
    const QStringList all{"Snare 7",
                          "Kick",
                          "Drum 2",
                          QString::fromUtf8("\xc3\x89lan"),
                          QString::fromUtf8("\xc3\xa9lan"),
                          QString(QChar(0x212A)) + "elvin",
                          QString::fromUtf8("Stra\xc3\x9f"
                                            "e"),
                          "STRASSE",
                          "drum 2",
                          "Bass"};
    ListModel model;
    QList<KyModelDisplayData> rows;
    QStringList expected;
    for (const QString &name : all) {
        rows << row(name);
        if (name.contains(search, Qt::CaseInsensitive)) {
            expected << name;
        }
    }
    // Checks the test data before the proxy is involved.
    QCOMPARE(expected.size(), matches);
    fill(model, rows);
    KyProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setFilteringString(search);
    QCOMPARE(names(proxy), expected);
}

// A list renamed or given another type after it was set filters by what it is now: in rows
// filtered on their own (edited, added) and in a whole pass.
void TestModels::proxyListChangedAfterSet()
{
    ListModel model;
    fill(model, {row("Kit", {"Drums"}), row("Snare", {"Drums"}), row("Piano", {"Keys"})});
    KyProxyModel proxy;
    proxy.setSourceModel(&model);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The test keeps this pointer and changes the list through it, without handing it to the proxy
    // again.
    const KyListPtr list = KyListPtr::create("Drums", KyList::Custom);
    proxy.setFilteringList(list);
    QCOMPARE(names(proxy), (QStringList{"Kit", "Snare"}));

    QVERIFY(list->setName("Keys"));
    // The list now asks for "Keys". Writing "Snare" again, with the same content, makes the proxy
    // filter that one row anew and drop it. "Kit" was not touched and stays, although it no longer
    // matches.
    model.setData(model.index(1), QVariant::fromValue(row("Snare", {"Drums"})), Qt::EditRole);
    QCOMPARE(names(proxy), QStringList{"Kit"});
    fill(model, {row("Organ", {"Keys"})});
    QCOMPARE(names(proxy), (QStringList{"Kit", "Organ"}));
    // A new search filters all rows again, so "Kit" goes at last, and "Piano", which has matched
    // since the renaming, appears.
    proxy.setFilteringString("an");
    QCOMPARE(names(proxy), (QStringList{"Piano", "Organ"}));

    QVERIFY(list->setType(KyList::Trash));
    // Emptying the search starts a new pass, which reads the list's present type; as trash it
    // shows nothing.
    proxy.setFilteringString(QString());
    QVERIFY(names(proxy).isEmpty());
    QVERIFY(list->setType(KyList::All));
    // The reload is enough for the changed type to take effect, with no call to the proxy.
    model.resetModelFromDisplayData({row("Bass"), row("Kit", {"Drums"})});
    QCOMPARE(names(proxy), (QStringList{"Bass", "Kit"}));
}

// Enough rows that a sort ranks them once and compares ranks afterwards: every change of the
// rows still leaves them where comparing the names puts them, both ways.
void TestModels::proxySortFollowsChangesAtScale_data()
{
    QTest::addColumn<QString>("change");
    // The text serves both as the name of the data row and as the value that picks the branch in
    // the test.
    for (const char *change : {"rename", "add", "remove", "move", "reload renamed", "reload fewer"}) {
        QTest::newRow(change) << change;
    }
}

void TestModels::proxySortFollowsChangesAtScale()
{
    QFETCH(QString, change);
    // Since 37 and 50 share no factor, 50 rows in a run use each number from 0 to 49 once and 80
    // rows repeat 30 of them. Rows 1 and 51 are both "Sound 37", while row 0 is "sound 0" and row
    // 50 "Sound 0".
    const auto named = [](int first, int count) {
        QList<KyModelDisplayData> rows;
        for (int i = first; i < first + count; ++i) {
            // Repeated names, natural numbers and names differing in case only.
            rows << row(QStringLiteral("%1 %2").arg(i % 7 ? "Sound" : "sound").arg(i * 37 % 50));
        }
        return rows;
    };
    ListModel model;
    fill(model, named(0, 80));
    KyProxyModel proxy;
    proxy.setSourceModel(&model);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.sortByRole("display");
    QCOMPARE(names(proxy), sortedNames(model, Qt::AscendingOrder));
    // No name contains an x, so this hides every row and brings them back. The order has to
    // survive that without a new call to sort.
    proxy.setFilteringString("x");
    proxy.setFilteringString(QString());
    QCOMPARE(names(proxy), sortedNames(model, Qt::AscendingOrder));

    if (change == "rename") {
        // One row has to travel to the end and the other to the front, beyond the range of the
        // names ranked so far.
        model.setData(model.index(5), QVariant::fromValue(row("Sound 999")), Qt::EditRole);
        model.setData(model.index(60), QVariant::fromValue(row("A first")), Qt::EditRole);
    } else if (change == "add") {
        // "Sound 25" and "Sound 7" equal names already present and must land behind them, since
        // they come later in the source; "Aardvark" goes to the front.
        fill(model, {row("Sound 25"), row("Aardvark"), row("Sound 7")});
    } else if (change == "remove") {
        // Takes out rows 3 to 6, so the rows behind them move up by four.
        QVERIFY(model.removeRows(3, 4));
    } else if (change == "move") {
        QVERIFY(model.moveRows(QModelIndex(), 0, 2, QModelIndex(), 40));
        // After the move, row 0 is the former row 2. Renaming it shows whether the remembered
        // order followed the move.
        model.setData(model.index(0), QVariant::fromValue(row("Zebra")), Qt::EditRole);
    } else if (change == "reload renamed") {
        QList<KyModelDisplayData> rows = named(0, 80);
        // The count stays at 80 and three rows get another text, at the start, in the middle and
        // at the end. The other rows keep theirs.
        rows[0] = row("Sound 999");
        rows[41] = row("Sound 1");
        rows[79] = row("A first");
        model.resetModelFromDisplayData(rows);
    } else {
        // Starts ten names later and is twenty rows shorter, so both the texts at given rows and
        // the row count change.
        model.resetModelFromDisplayData(named(10, 60));
    }
    // The expected order is worked out from the model as it is now, independently of anything the
    // proxy remembers.
    QCOMPARE(names(proxy), sortedNames(model, Qt::AscendingOrder));
    proxy.sortByRole("display", Qt::DescendingOrder);
    QCOMPARE(names(proxy), sortedNames(model, Qt::DescendingOrder));
    proxy.setFilteringString("1");
    // filter() minds the case and the proxy's search does not, which makes no difference for a
    // digit.
    QStringList shown = sortedNames(model, Qt::DescendingOrder).filter("1");
    QCOMPARE(names(proxy), shown);
}

void TestModels::proxySelection()
{
    ListModel model;
    // Without sort or filter, shown and source rows are the same at first. "s3" and "s4" lack the
    // list, and the last two rows are not valid.
    fill(model, {row("s0", {"L"}), row("s1", {"L"}), row("s2", {"L"}), row("s3"), row("s4"), row("s5", {"L"}),
                 row("s6", {"L"}), row("s7", {"L"}), row("empty", {"L"}, false, true),
                 row("incompatible", {"L"}, false, false, false)});
    KyProxyModel proxy;
    proxy.setSourceModel(&model);

    // Plain click, then a modifier click: the anchor is gone, so a range click starts afresh.
    proxy.select(2);
    QCOMPARE(proxy.anchorRow(), 2);
    proxy.addToSelection(5);
    QCOMPARE(proxy.anchorRow(), -1);
    // With no anchor there is nothing to stretch from, so the click selects row 7 alone and makes
    // it the anchor.
    proxy.selectContinuous(7);
    QCOMPARE(proxy.selection(), QList<int>{7});
    QCOMPARE(proxy.anchorRow(), 7);
    // The range runs up from the anchor 7 to 4, is listed in ascending order, and leaves the
    // anchor where it was.
    proxy.selectContinuous(4);
    QCOMPARE(model.selection(), (QList<int>{4, 5, 6, 7}));
    QCOMPARE(proxy.selectedItems().size(), 4);

    // A range click on the anchor itself does nothing at all.
    QSignalSpy changed(&proxy, &KyProxyModel::selectionChanged);
    proxy.selectContinuous(7);
    QCOMPARE(changed.count(), 0);

    // A filter hides source rows 3 and 4: the no-proxy range still takes them.
    proxy.setFilteringList(KyListPtr::create("L", KyList::Custom));
    // The list filter goes by membership only: the empty and the incompatible row stay visible.
    QCOMPARE(names(proxy), (QStringList{"s0", "s1", "s2", "s5", "s6", "s7", "empty", "incompatible"}));
    proxy.select(2);
    // Shown row 3 is "s5", source row 5, and the anchor is source row 2. The range is taken in the
    // source, 2 to 5, and the two hidden rows have no place in the proxy's own selection.
    proxy.selectContinuousNoProxy(3);
    QCOMPARE(model.selection(), (QList<int>{2, 3, 4, 5}));
    QCOMPARE(proxy.selection(), (QList<int>{2, 3}));
    QVERIFY(proxy.isSelected(3));
    // Shown row 4 is "s6". Source row 4 is selected, so mixing up the two countings would answer
    // true.
    QVERIFY(!proxy.isSelected(4));

    proxy.removeFromSelection(2);
    QCOMPARE(proxy.anchorRow(), -1);

    proxy.selectAllValid();
    // The hidden rows 3 and 4, the empty row 8 and the incompatible row 9 are left out.
    QCOMPARE(model.selection(), (QList<int>{0, 1, 2, 5, 6, 7}));
    QCOMPARE(proxy.getDataForQml(0).value<KyListObject *>(), model.objectAt(0));
    QVERIFY(!proxy.getDataForQml(99).isValid());

    // The same search text twice filters once but tells the views twice.
    changed.clear();
    proxy.setFilteringString("s");
    proxy.setFilteringString("s");
    QCOMPARE(changed.count(), 2);
}

// The views read the selection in shown rows when they are told of a change: what they read
// last must be what the proxy holds once a row is added (the source selects it before the proxy
// maps it) or a selected row moves with the sort.
void TestModels::proxySelectionToldAfterMapping_data()
{
    QTest::addColumn<bool>("addRow");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<QString>("selectedName");
    QTest::newRow("row added, sorted first") << true << QList<int>{0} << "a";
    QTest::newRow("selected row renamed, sorted last") << false << QList<int>{2} << "z";
}

void TestModels::proxySelectionToldAfterMapping()
{
    QFETCH(bool, addRow);
    QFETCH(QList<int>, shown);
    QFETCH(QString, selectedName);
    ListModel model;
    // Sorted already, so shown and source rows agree until the change.
    fill(model, {row("b"), row("d"), row("f")});
    KyProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.sortByRole("display");
    proxy.select(0);
    QList<int> told;
    QStringList toldNames;
    // Reads the proxy from inside the signal, as a view does. A later signal overwrites what an
    // earlier one left, so the last state told is what gets checked.
    connect(&proxy, &KyProxyModel::selectionChanged, this, [&] {
        told = proxy.selection();
        toldNames.clear();
        for (const QVariant &item : proxy.selectedItems())
            toldNames << item.value<KyAbstractModelObject_NoTemplate *>()->displayString();
    });
    // Filling inserts a row without a name, which is selected at once, and then names it "a",
    // which moves it to the front. In the other case the selected "b" becomes "z" and goes from
    // shown row 0 to 2.
    if (addRow)
        fill(model, {row("a")});
    else
        model.setData(model.index(0), QVariant::fromValue(row("z")), Qt::EditRole);
    QCOMPARE(proxy.selection(), shown);
    // The selection may be right by now and still have been told too early; this comparison
    // catches that.
    QCOMPARE(told, shown);
    QCOMPARE(toldNames, QStringList{selectedName});
}

// The gestures that select many rows at once (Ctrl+A, Shift+click in a list, Shift+click on an
// instrument's keys) change the selection in one step: the source and the proxy each tell it once,
// whatever the filter, the sort and the invalid rows, and each row answers for itself.
void TestModels::proxySelectionInOneStep_data()
{
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("target");
    QTest::addColumn<QList<int>>("sourceSelection");
    QTest::addColumn<QList<int>>("shownSelection");
    // Sorted by name, the rows show a(3) b(1) c(6) d(4) e(0) f(7) g(5) h(2), as source rows; under the
    // list L, a(3) b(1) c(6) d(4) e(0) g(5). a is empty and g not compatible.
    QTest::newRow("all, invalid rows left out")
        << false << "all" << -1 << -1 << QList<int>{1, 6, 4, 0, 7, 2} << QList<int>{1, 2, 3, 4, 5, 7};
    // The list hides h and f, and a is empty and g incompatible, which leaves b, c, d and e.
    QTest::newRow("all, filtered") << true << "all" << -1 << -1 << QList<int>{1, 6, 4, 0}
                                   << QList<int>{1, 2, 3, 4};
    // Unlike selecting all, a range takes the rows that are not valid too: a at its start and g at
    // its end.
    QTest::newRow("range down, invalid rows within")
        << false << "range" << 0 << 6 << QList<int>{3, 1, 6, 4, 0, 7, 5} << QList<int>{0, 1, 2, 3, 4, 5, 6};
    // The rows are listed from top to bottom even though the anchor is at the lower end.
    QTest::newRow("range up") << false << "range" << 5 << 1 << QList<int>{1, 6, 4, 0, 7}
                              << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("range, filtered") << true << "range" << 1 << 5 << QList<int>{1, 6, 4, 0, 5}
                                     << QList<int>{1, 2, 3, 4, 5};
    // The keys show the slots in source order, hidden rows among them.
    QTest::newRow("source range down, filtered")
        << true << "source range" << 4 << 2 << QList<int>{0, 1, 2, 3, 4, 5, 6}
        << QList<int>{4, 1, 0, 3, 5, 2};
    // Shown row 2 is c, source row 6, and shown row 4 is e, source row 0, so the range covers
    // source rows 0 to 6 from either end. In that order they show at 4, 1, 0, 3, 5 and 2; source
    // row 2, h, is hidden and missing there.
    QTest::newRow("source range up, filtered")
        << true << "source range" << 2 << 4 << QList<int>{0, 1, 2, 3, 4, 5, 6}
        << QList<int>{4, 1, 0, 3, 5, 2};
}

void TestModels::proxySelectionInOneStep()
{
    QFETCH(bool, filtered);
    QFETCH(QString, gesture);
    QFETCH(int, anchor);
    QFETCH(int, target);
    QFETCH(QList<int>, sourceSelection);
    QFETCH(QList<int>, shownSelection);

    ListModel model;
    fill(model, {row("e", {"L"}), row("b", {"L"}), row("h"), row("a", {"L"}, false, true), row("d", {"L"}),
                 row("g", {"L"}, false, false, false), row("c", {"L"}), row("f")});
    QAbstractItemModelTester modelTester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    KyProxyModel proxy;
    proxy.setSourceModel(&model);
    QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.sortByRole("display");
    if (filtered)
        proxy.setFilteringList(KyListPtr::create("L", KyList::Custom));
    // Set before the spies exist, so the anchor's own selection is not counted.
    if (anchor >= 0)
        proxy.select(anchor);

    QSignalSpy sourceTold(&model, &KyAbstractListModel_NoTemplate::selectionChanged);
    QSignalSpy shownTold(&proxy, &KyProxyModel::selectionChanged);
    if (gesture == "all")
        proxy.selectAllValid();
    else if (gesture == "range")
        proxy.selectContinuous(target);
    else
        proxy.selectContinuousNoProxy(target);
    QCOMPARE(sourceTold.count(), 1);
    // The source's signal carries source rows, in the order the gesture lists them.
    QCOMPARE(sourceTold.first().first().value<QList<int>>(), sourceSelection);
    QCOMPARE(shownTold.count(), 1);
    QCOMPARE(model.selection(), sourceSelection);
    QCOMPARE(proxy.selection(), shownSelection);
    // Asks row by row as well, since a view may ask for one row and not for the list.
    for (int row = 0; row < proxy.rowCount(); ++row)
        QCOMPARE(proxy.isSelected(row), shownSelection.contains(row));
    for (int row = 0; row < model.rowCount(); ++row)
        QCOMPARE(model.isSelected(row), sourceSelection.contains(row));
    // A row the proxy does not show is no selected row of it.
    QVERIFY(!proxy.isSelected(proxy.rowCount()));
    QVERIFY(!proxy.isSelected(-1));
    // The same gesture again changes nothing in the source, and the views hear of it once.
    sourceTold.clear();
    shownTold.clear();
    if (gesture == "all")
        proxy.selectAllValid();
    else if (gesture == "range")
        proxy.selectContinuous(target);
    else
        proxy.selectContinuousNoProxy(target);
    QCOMPARE(sourceTold.count(), 0);
    // The proxy tells the views even though nothing changed. Here the target differs from the
    // anchor; a range click on the anchor itself stays silent.
    QCOMPARE(shownTold.count(), 1);
    QCOMPARE(model.selection(), sourceSelection);
}

// A library of years: 20,000 rows selected whole and by a range across them, then rows added to and
// taken from the selection one by one, each told once.
void TestModels::proxySelectionAtScale()
{
    constexpr int Rows = 20000;
    ListModel model;
    QList<KyModelDisplayData> rows;
    rows.reserve(Rows);
    // The names count down from "Song 20000", so the sort reverses the list. Source rows 7, 1007
    // and so on up to 19007 are empty, which makes 20 of them.
    for (int i = 0; i < Rows; ++i)
        rows << row(QStringLiteral("Song %1").arg(Rows - i), {}, false, i % 1000 == 7);
    model.resetModelFromDisplayData(rows);
    KyProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.sortByRole("display");
    QSignalSpy sourceTold(&model, &KyAbstractListModel_NoTemplate::selectionChanged);
    QSignalSpy shownTold(&proxy, &KyProxyModel::selectionChanged);

    proxy.selectAllValid();
    QCOMPARE(sourceTold.count(), 1);
    QCOMPARE(shownTold.count(), 1);
    // 20000 less the 20 empty rows gives 19980.
    QCOMPARE(model.selection().size(), Rows - Rows / 1000);
    QVERIFY(!model.isSelected(7));
    QVERIFY(model.isSelected(8));
    QCOMPARE(proxy.selection().size(), Rows - Rows / 1000);

    proxy.select(10);
    proxy.selectContinuous(Rows - 10);
    // One signal came from selecting all, one from the click on 10 and one from the range.
    QCOMPARE(sourceTold.count(), 3);
    QCOMPARE(shownTold.count(), 3);
    // Shown rows 10 to 19990 are 19981 rows, which is 20000 less 19; the empty rows within the
    // range count.
    QCOMPARE(proxy.selection().size(), Rows - 19);
    QVERIFY(proxy.isSelected(10) && proxy.isSelected(Rows - 10) && !proxy.isSelected(9));

    // Shown row 10000 lies inside the range and row 5 outside it, so one row goes, one comes and
    // the size stays the same.
    proxy.removeFromSelection(Rows / 2);
    proxy.addToSelection(5);
    QCOMPARE(sourceTold.count(), 5);
    QCOMPARE(shownTold.count(), 5);
    QVERIFY(!proxy.isSelected(Rows / 2));
    QVERIFY(proxy.isSelected(5));
    QCOMPARE(proxy.selection().size(), Rows - 19);
    // The whole selection as the gestures that use it take it.
    QCOMPARE(proxy.selectedItems().size(), Rows - 19);
}

QTEST_MAIN(TestModels)
#include "tst_app_models.moc"
