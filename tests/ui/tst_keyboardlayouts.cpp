/*
 * Builds keyboard layouts through the QML layout table and checks notes, ids, colours, positions,
 * paging and the finished view. A small QML helper object, created once with the engine before the
 * first test, exposes the table and the paging script as functions. call() invokes them, layout()
 * takes ownership of the returned copy, and keysOf() flattens it into plain values that outlive
 * it. Most checks then look keys up by row and half-step position. The on-demand test uses a
 * separate engine, because the shared one has already generated layouts by then.
 */
#include "HexagonalKey.h"
#include "KeyData.h"
#include "KeyboardLayout.h"
#include "KeyboardTypes.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtTest>

#include <memory>

// The layout table and the slot paging evaluated by the QML engine, checked against the
// geometry of the instrument's grids rather than against the generator's own steps.
class TestKeyboardLayouts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void noteLayoutInvariants_data();
    void noteLayoutInvariants();
    void mirroredIsReflection_data();
    void mirroredIsReflection();
    void tellingRows();
    void fullKeyboard();
    void loops_data();
    void loops();
    void copiesAreIndependent();
    void generatedOnDemand();
    void paging_data();
    void paging();
    void keyboardViewGeometry();

private:
    // Returns null when the call fails or yields something other than a layout.
    std::unique_ptr<KeyboardLayout> layout(const QString &name);
    QVariant call(const char *function, const QVariantList &args);

    // A child of the test object, so it is destroyed with it, after m_helper has been deleted in
    // cleanupTestCase().
    QQmlEngine *m_engine = nullptr;
    QObject *m_helper = nullptr;
};

// A plain copy of one key's data. In paged layouts a negative id marks a page key instead of a
// slot.
struct Key
{
    int id;
    QString name;
    int color;
    int row;
    int column;
    int offset;
    // Position in half key spacings: a column counts two and the offset shifts the row by halves.
    // Offset 3 and column 1 give 5, and the keys touching it in the next row are at 4 and 6.
    int pos() const { return offset + 2 * column; }
};

// Copies every value, so the result stays valid when the layout is a temporary that dies at the
// end of the statement, as in keysOf(*layout(name)).
static QList<Key> keysOf(const KeyboardLayout &layout)
{
    QList<Key> keys;
    for (const KeyData *k : layout.keyList())
        keys.append({k->keyId(), k->name(), int(k->color()), k->row(), k->column(), k->offset()});
    return keys;
}

// Pitch class of a note name such as "e♭♭" or "f♯".
static int pitchClass(const QString &name)
{
    static const QHash<QChar, int> naturals{{'c', 0}, {'d', 2}, {'e', 4}, {'f', 5},
                                            {'g', 7}, {'a', 9}, {'b', 11}};
    // The name must not be empty. Each sharp adds one and each flat takes one away; other
    // characters add nothing.
    int pc = naturals.value(name.at(0), -100);
    for (int i = 1; i < name.size(); ++i)
        pc += name.at(i) == QChar(0x266F) ? 1 : name.at(i) == QChar(0x266D) ? -1 : 0;
    // The remainder of a negative number is negative in C++, hence the added 12: c♭ gives -1, then
    // 11. e♭♭ gives 2, the same as d.
    return ((pc % 12) + 12) % 12;
}

void TestKeyboardLayouts::initTestCase()
{
    // Must come before the component below, whose imports need the C++ types to be registered.
    registerKeyboardTypes();
    m_engine = new QQmlEngine(this);
    QQmlComponent component(m_engine);
    // The relative imports are resolved against the URL given at the end, so "Keyboards" is looked
    // up under qrc:/ although no file of that name has to exist for the helper itself.
    component.setData("import QtQuick 2.15\n"
                      "import \"Keyboards\"\n"
                      "import \"Keyboards/SlotPaging.js\" as Paging\n"
                      "QtObject {\n"
                      "  function layout(name) { return KeyboardLayouts[name]() }\n"
                      "  function paged(name, type, left, page, music) {\n"
                      "    return Paging.applyPaging(KeyboardLayouts[name](), type, left, page, music) }\n"
                      "  function layoutNames(type, mirror) { return Paging.layoutNames(type, mirror) }\n"
                      "}\n",
                      QUrl(QStringLiteral("qrc:/tst_keyboardlayouts.qml")));
    m_helper = component.create();
    QVERIFY2(m_helper, qPrintable(component.errorString()));
}

void TestKeyboardLayouts::cleanupTestCase()
{
    // The helper belongs to no parent, and it has to go while its engine is still alive.
    delete m_helper;
}

// Invokes a function of the QML helper with up to five arguments. QML functions take and return
// QVariant, so each argument is passed as one. A failed call logs a warning and returns an invalid
// QVariant.
QVariant TestKeyboardLayouts::call(const char *function, const QVariantList &args)
{
    QVariant result;
    QGenericArgument a[5];
    // Each argument refers to the element in args rather than holding a copy, so args must stay
    // alive and unchanged until the call returns. Unused places remain empty and end the argument
    // list.
    for (int i = 0; i < args.size() && i < 5; ++i)
        a[i] = Q_ARG(QVariant, args.at(i));
    const bool ok = QMetaObject::invokeMethod(m_helper, function, Q_RETURN_ARG(QVariant, result), a[0], a[1],
                                              a[2], a[3], a[4]);
    if (!ok)
        qWarning() << "call failed" << function;
    return result;
}

std::unique_ptr<KeyboardLayout> TestKeyboardLayouts::layout(const QString &name)
{
    auto *object = qvariant_cast<KeyboardLayout *>(call("layout", {name}));
    // Without this the QML engine could garbage-collect an object that the unique_ptr also
    // deletes.
    if (object)
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return std::unique_ptr<KeyboardLayout>(object);
}

void TestKeyboardLayouts::noteLayoutInvariants_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("sharpRight");
    QTest::addColumn<bool>("sModel");
    // Mirroring swaps the sharp and flat sides, so sharpRight flips with the suffix while row and
    // key counts stay the same. The right layouts have sharps on the right, the left ones on the
    // left.
    for (const QString &suffix : {QString(), QStringLiteral("Mirrored")}) {
        const bool mirrored = !suffix.isEmpty();
        QTest::newRow(qPrintable("right" + suffix))
            << "rightKeyboardLayout" + suffix << 17 << 58 << !mirrored << false;
        QTest::newRow(qPrintable("left" + suffix))
            << "leftKeyboardLayout" + suffix << 17 << 58 << mirrored << false;
        QTest::newRow(qPrintable("rightS" + suffix))
            << "rightKeyboardSLayout" + suffix << 10 << 26 << !mirrored << true;
        QTest::newRow(qPrintable("leftS" + suffix))
            << "leftKeyboardSLayout" + suffix << 10 << 26 << mirrored << true;
    }
}

void TestKeyboardLayouts::noteLayoutInvariants()
{
    QFETCH(QString, name);
    QFETCH(int, rows);
    QFETCH(int, count);
    QFETCH(bool, sharpRight);
    QFETCH(bool, sModel);

    auto l = layout(name);
    QVERIFY(l);
    QCOMPARE(l->rows(), rows);
    const QList<Key> keys = keysOf(*l);
    QCOMPARE(keys.size(), count);

    QSet<int> ids;
    QMap<QPair<int, int>, Key> byPosition; // (row, pos)
    int minPos = INT_MAX;
    // Not reset between rows: ids have to run on from the end of one row to the start of the next.
    int expectedId = 0;
    for (int r = 0; r < rows; ++r) {
        QList<Key> row;
        for (const Key &k : keys)
            if (k.row == r)
                row.append(k);
        // The checks below read row[0], so an empty row has to stop the test here.
        QVERIFY2(!row.isEmpty(), qPrintable(QString::number(r)));
        // Listed from left to right, columns from 0, one key spacing apart.
        for (int i = 0; i < row.size(); ++i) {
            QCOMPARE(row[i].column, i);
            QCOMPARE(row[i].offset, row[0].offset);
            byPosition.insert({r, row[i].pos()}, row[i]);
            minPos = qMin(minPos, row[i].pos());
        }
        // In rising pitch the row is consecutive semitones and the ids count on.
        QList<Key> rising = row;
        // With sharps on the left a row falls in pitch from left to right. The left layout's first
        // row reads d♯, d, d♭ with ids 2, 1, 0, so it is turned round before counting.
        if (!sharpRight)
            std::reverse(rising.begin(), rising.end());
        for (int i = 0; i < rising.size(); ++i) {
            QCOMPARE(rising[i].id, expectedId++);
            if (i > 0)
                QCOMPARE(pitchClass(rising[i].name), (pitchClass(rising[i - 1].name) + 1) % 12);
        }
        int naturals = 0;
        for (const Key &k : row) {
            // A name of one character has no accidental. Every row holds exactly one such key,
            // orange for c and green for the others, while keys with accidentals are white.
            const bool natural = k.name.size() == 1;
            naturals += natural;
            const int expectedColor =
                !natural ? HexagonalKey::White : (k.name == "c" ? HexagonalKey::Orange : HexagonalKey::Green);
            QCOMPARE(k.color, expectedColor);
            if (sModel)
                QVERIFY2(!k.name.contains(QStringLiteral("♭♭")) && !k.name.contains(QStringLiteral("♯♯")),
                         qPrintable(k.name));
        }
        QCOMPARE(naturals, 1);
    }
    // The grid starts at the left edge: some row has offset 0 and none is negative.
    QCOMPARE(minPos, 0);
    for (const Key &k : keys)
        ids.insert(k.id);
    // Counts over the whole list, so a repeated id shows up here.
    QCOMPARE(ids.size(), count);

    // Down a row, the sharp-side neighbour is a major third higher, the flat-side one a minor third.
    const int sharp = sharpRight ? 1 : -1;
    int neighbours = 0;
    for (const Key &k : keys) {
        if (byPosition.contains({k.row + 1, k.pos() + sharp})) {
            QCOMPARE(pitchClass(byPosition.value({k.row + 1, k.pos() + sharp}).name),
                     (pitchClass(k.name) + 4) % 12);
            ++neighbours;
        }
        if (byPosition.contains({k.row + 1, k.pos() - sharp})) {
            QCOMPARE(pitchClass(byPosition.value({k.row + 1, k.pos() - sharp}).name),
                     (pitchClass(k.name) + 3) % 12);
            ++neighbours;
        }
    }
    // Guards against an empty pass: if no positions matched, none of the comparisons above would
    // have run. Inner keys have two neighbours below, so the total must exceed the number of keys.
    QVERIFY(neighbours > count);
}

void TestKeyboardLayouts::mirroredIsReflection_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("right") << "rightKeyboardLayout";
    QTest::newRow("left") << "leftKeyboardLayout";
    QTest::newRow("rightS") << "rightKeyboardSLayout";
    QTest::newRow("leftS") << "leftKeyboardSLayout";
    QTest::newRow("loops") << "loopsLayout";
    QTest::newRow("loopsS") << "loopsSLayout";
}

void TestKeyboardLayouts::mirroredIsReflection()
{
    QFETCH(QString, name);
    const QList<Key> plain = keysOf(*layout(name));
    const QList<Key> mirrored = keysOf(*layout(name + "Mirrored"));
    QCOMPARE(mirrored.size(), plain.size());
    // A key keeps its id when mirrored, so the id is what pairs the two versions.
    QHash<int, Key> mirroredById;
    for (const Key &k : mirrored)
        mirroredById.insert(k.id, k);
    const bool loops = name.startsWith("loops");
    int maxPos = 0;
    for (const Key &k : plain)
        maxPos = qMax(maxPos, k.pos());
    for (const Key &k : plain) {
        QVERIFY(mirroredById.contains(k.id));
        const Key m = mirroredById.value(k.id);
        QCOMPARE(m.name, k.name);
        QCOMPARE(m.color, k.color);
        QCOMPARE(m.row, k.row);
        if (loops) {
            // Loop rows keep their offsets and read their keys the other way round.
            QCOMPARE(m.offset, k.offset);
            // Reversal happens within the row: in a row of three, column 0 becomes 3 - 1 - 0 = 2.
            // The name goes along with the key, so loop "1.1" then stands at the right end.
            int rowSize = 0;
            for (const Key &o : plain)
                rowSize += o.row == k.row;
            QCOMPARE(m.column, rowSize - 1 - k.column);
        } else {
            // Reflection across the whole grid, not row by row. If maxPos were 8, a key at
            // position 2 would move to 6.
            QCOMPARE(m.pos(), maxPos - k.pos());
        }
    }
}

// The invariants compare keys mostly with each other; these rows pin the absolute notes, ids and
// offsets, which a consistently shifted table would get wrong.
void TestKeyboardLayouts::tellingRows()
{
    auto row = [](const QList<Key> &keys, int r) {
        QList<Key> out;
        for (const Key &k : keys)
            if (k.row == r)
                out.append(k);
        return out;
    };
    auto names = [](const QList<Key> &keys) {
        QStringList out;
        for (const Key &k : keys)
            out << k.name;
        return out;
    };
    auto ids = [](const QList<Key> &keys) {
        QList<int> out;
        for (const Key &k : keys)
            out << k.id;
        return out;
    };

    const QList<Key> right = keysOf(*layout("rightKeyboardLayout"));
    QCOMPARE(names(row(right, 0)), QStringList({"c♭", "c", "c♯"}));
    QCOMPARE(ids(row(right, 0)), QList<int>({0, 1, 2}));
    QCOMPARE(row(right, 0)[1].color, int(HexagonalKey::Orange));
    QCOMPARE(row(right, 0)[0].offset, 3);
    QCOMPARE(names(row(right, 1)), QStringList({"e♭♭", "e♭", "e", "e♯"}));
    QCOMPARE(ids(row(right, 1)), QList<int>({3, 4, 5, 6}));
    QCOMPARE(row(right, 1)[2].color, int(HexagonalKey::Green));
    QCOMPARE(row(right, 1)[0].offset, 2);
    // Offsets do not simply alternate down the grid: rows 1 and 7 have 2, but row 15 has 0.
    QCOMPARE(row(right, 7)[0].offset, 2);
    QCOMPARE(ids(row(right, 15)), QList<int>({51, 52, 53, 54}));
    QCOMPARE(row(right, 15)[0].offset, 0);
    QCOMPARE(names(row(right, 16)), QStringList({"g♭", "g", "g♯"}));
    QCOMPARE(ids(row(right, 16)), QList<int>({55, 56, 57}));
    QCOMPARE(row(right, 16)[0].offset, 1);

    const QList<Key> left = keysOf(*layout("leftKeyboardLayout"));
    // The left layout lists its keys from left to right too, so the ids fall along the row.
    QCOMPARE(names(row(left, 0)), QStringList({"d♯", "d", "d♭"}));
    QCOMPARE(ids(row(left, 0)), QList<int>({2, 1, 0}));
    QCOMPARE(row(left, 0)[1].color, int(HexagonalKey::Green));
    QCOMPARE(row(left, 0)[0].offset, 1);
    QCOMPARE(row(left, 3)[1].name, QStringLiteral("c"));
    QCOMPARE(row(left, 3)[1].color, int(HexagonalKey::Orange));

    const QList<Key> rightS = keysOf(*layout("rightKeyboardSLayout"));
    QCOMPARE(names(row(rightS, 5)), QStringList({"f", "f♯"}));
    QCOMPARE(ids(row(rightS, 5)), QList<int>({13, 14}));
    QCOMPARE(row(rightS, 5)[0].color, int(HexagonalKey::Green));
    QCOMPARE(row(rightS, 5)[0].offset, 2);

    // An instrument without keys still gets a real layout object, with no rows, rather than null.
    auto empty = layout("emptyKeyboardLayout");
    QCOMPARE(empty->keyCount(), 0);
    QCOMPARE(empty->rows(), 0);
}

void TestKeyboardLayouts::fullKeyboard()
{
    auto l = layout("fullKeyboardLayout");
    QCOMPARE(l->rows(), 38);
    const QList<Key> keys = keysOf(*l);
    QCOMPARE(keys.size(), 127);
    QSet<int> ids;
    QMap<QPair<int, int>, Key> byPosition;
    static const QStringList pitchNames{"c", "c♯", "d", "e♭", "e", "f", "f♯", "g", "a♭", "a", "b♭", "b"};
    for (const Key &k : keys) {
        ids.insert(k.id);
        QVERIFY(k.id >= 1 && k.id <= 127);
        // Name and octave both follow from the id: 57 % 12 = 9 is a and 57 / 12 - 1 = 3, so a3. Id
        // 1 gives c♯-1 and id 127 gives g9.
        QCOMPARE(k.name, pitchNames.at(k.id % 12) + QString::number(k.id / 12 - 1));
        byPosition.insert({k.row, k.pos()}, k);
    }
    QCOMPARE(ids.size(), 127);
    // Neighbours on a row are a semitone apart; down-right a major third, down-left a minor third.
    for (const Key &k : keys) {
        // The three steps agree with each other: down-left (+3) and then one key right (+1) lands
        // on the down-right key (+4).
        if (byPosition.contains({k.row, k.pos() + 2}))
            QCOMPARE(byPosition.value({k.row, k.pos() + 2}).id, k.id + 1);
        if (byPosition.contains({k.row + 1, k.pos() + 1}))
            QCOMPARE(byPosition.value({k.row + 1, k.pos() + 1}).id, k.id + 4);
        if (byPosition.contains({k.row + 1, k.pos() - 1}))
            QCOMPARE(byPosition.value({k.row + 1, k.pos() - 1}).id, k.id + 3);
    }
    const Key first = keys.first();
    QCOMPARE(first.row, 0);
    QCOMPARE(first.name, QStringLiteral("c♯-1"));
    QCOMPARE(first.id, 1);
    // Unlike the note layouts, a row here may start at a column above 0. The first key is at
    // position 6 + 2 × 2 = 10.
    QCOMPARE(first.column, 2);
    QCOMPARE(first.offset, 6);
    QCOMPARE(keys.at(keys.size() - 2).name, QStringLiteral("f♯9"));
    QCOMPARE(keys.at(keys.size() - 2).column, 0);
    QCOMPARE(keys.last().name, QStringLiteral("g9"));
    QCOMPARE(keys.last().id, 127);
    QCOMPARE(keys.last().row, 37);
    QCOMPARE(keys.last().column, 1);
    QStringList row17;
    for (const Key &k : keys)
        if (k.row == 17) {
            row17 << k.name;
            QCOMPARE(k.offset, 3);
            // Naturals are not coloured in general here: in this row b3 is green, while a3 and c4
            // stay white.
            QCOMPARE(k.color, k.name == "b3" ? int(HexagonalKey::Green) : int(HexagonalKey::White));
        }
    QCOMPARE(row17, QStringList({"a3", "b♭3", "b3", "c4"}));
    // Offset 3 and column 0 put a3 at position 3, and its id is 57 as computed above.
    QCOMPARE(byPosition.value({17, 3}).id, 57);
}

void TestKeyboardLayouts::loops_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QList<int>>("offsets");
    // The shorter rows are shifted by half a spacing to sit between the keys of the longer ones:
    // three keys at 1, 3, 5 against four at 0, 2, 4, 6. In the S layout it is the rows of two that
    // are shifted.
    QTest::newRow("L") << "loopsLayout" << QList<int>{3, 4, 3, 4, 3, 4, 3} << QList<int>{1, 0, 1, 0, 1, 0, 1};
    QTest::newRow("S") << "loopsSLayout" << QList<int>{3, 2, 3, 2, 3, 2, 3}
                       << QList<int>{0, 1, 0, 1, 0, 1, 0};
}

void TestKeyboardLayouts::loops()
{
    QFETCH(QString, name);
    QFETCH(QList<int>, counts);
    QFETCH(QList<int>, offsets);
    auto l = layout(name);
    QCOMPARE(l->rows(), 7);
    const QList<Key> keys = keysOf(*l);
    int id = 0;
    for (int t = 0; t < 7; ++t) {
        for (int loop = 0; loop < counts[t]; ++loop) {
            // Keys are listed row by row, so the running id is also the list index. Names count
            // from 1: in the L layout id 3 is row 1, column 0, named "2.1".
            const Key &k = keys.at(id);
            QCOMPARE(k.id, id);
            QCOMPARE(k.row, t);
            QCOMPARE(k.column, loop);
            QCOMPARE(k.offset, offsets[t]);
            QCOMPARE(k.color, int(HexagonalKey::White));
            QCOMPARE(k.name, QStringLiteral("%1.%2").arg(t + 1).arg(loop + 1));
            ++id;
        }
    }
    // Catches surplus keys, which the loop would never reach.
    QCOMPARE(keys.size(), id);
}

void TestKeyboardLayouts::copiesAreIndependent()
{
    auto first = layout("rightKeyboardLayout");
    // Changes one copy in every way at hand, then empties it. If the table handed out its own keys
    // instead of copies, the second request would show the changes.
    first->keyAt(0)->seKeytId(999);
    first->keyAt(0)->setName(QStringLiteral("changed"));
    first->keyAt(0)->setColor(HexagonalKey::Red);
    first->clearKeys();
    auto second = layout("rightKeyboardLayout");
    QCOMPARE(second->keyCount(), 58);
    QCOMPARE(second->keyAt(0)->keyId(), 0);
    QCOMPARE(second->keyAt(0)->name(), QStringLiteral("c♭"));
    QCOMPARE(second->keyAt(0)->color(), HexagonalKey::White);
}

// The table generates a layout when it is first asked for, and only that one: a page that shows
// no instrument asks for the empty layout alone and must not pay for the others' keys.
void TestKeyboardLayouts::generatedOnDemand()
{
    // An engine of its own: the table is made afresh, with nothing asked of it yet.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\n"
                      "import \"Keyboards\"\n"
                      "QtObject {\n"
                      "  function table() { return KeyboardLayouts }\n"
                      "  function layout(name) { return KeyboardLayouts[name]() }\n"
                      "}\n",
                      QUrl(QStringLiteral("qrc:/tst_keyboardlayouts_demand.qml")));
    // Declared after the engine, so it is destroyed first.
    std::unique_ptr<QObject> helper(component.create());
    QVERIFY2(helper, qPrintable(component.errorString()));
    // The returned copy is owned by the caller. The checks below use it as a temporary, so it is
    // gone before the kept keys are counted.
    const auto ask = [&helper](const QString &name) {
        QVariant result;
        QMetaObject::invokeMethod(helper.get(), "layout", Q_RETURN_ARG(QVariant, result),
                                  Q_ARG(QVariant, name));
        auto *copy = qvariant_cast<KeyboardLayout *>(result);
        if (copy)
            QQmlEngine::setObjectOwnership(copy, QQmlEngine::CppOwnership);
        return std::unique_ptr<KeyboardLayout>(copy);
    };
    // Counts the KeyData objects anywhere below the table, which are the layouts it keeps; copies
    // have no parent and are not included. -1 means the table could not be reached, so that
    // failure cannot pass for zero keys.
    const auto keptKeys = [&helper]() {
        QVariant table;
        QMetaObject::invokeMethod(helper.get(), "table", Q_RETURN_ARG(QVariant, table));
        QObject *object = qvariant_cast<QObject *>(table);
        return object ? object->findChildren<KeyData *>().size() : -1;
    };

    QCOMPARE(ask(QStringLiteral("emptyKeyboardLayout"))->keyCount(), 0);
    // The empty layout must not set off the generation of any other.
    QCOMPARE(keptKeys(), 0);
    QCOMPARE(ask(QStringLiteral("rightKeyboardLayout"))->keyCount(), 58);
    QCOMPARE(keptKeys(), 58);
    // Asked again, it is copied from the one kept, not generated anew.
    QCOMPARE(ask(QStringLiteral("rightKeyboardLayout"))->keyCount(), 58);
    // Still 58: a second generation would have added another 58 keys.
    QCOMPARE(keptKeys(), 58);
}

void TestKeyboardLayouts::paging_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("left");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("music");
    QTest::addColumn<int>("firstSlot");
    QTest::addColumn<int>("lastSlot");
    QTest::addColumn<QStringList>("pageKeys"); // for layout ids N-1, N-2, N-3
    QTest::addColumn<QList<int>>("pageColors");

    // On a left keyboard with pages, three keys choose the page, so an S page holds 26 slots on
    // the right and 23 on the left, 49 together. Page index 1 thus starts at 49 on the right and
    // at 49 + 26 = 75 on the left. Musics use the left side alone, so page index 2 starts at 2 ×
    // 23 = 46.
    const QStringList pKeys{"P1", "P2", "P3"};
    QTest::newRow("S sounds P2, right")
        << "rightKeyboardSLayout" << 2 << false << 1 << false << 49 << 74 << QStringList() << QList<int>();
    QTest::newRow("S sounds P2, left")
        << "leftKeyboardSLayout" << 2 << true << 1 << false << 75 << 97 << pKeys << QList<int>{0, 1, 0};
    QTest::newRow("S musics P3") << "leftKeyboardSLayout" << 2 << true << 2 << true << 46 << 68 << pKeys
                                 << QList<int>{0, 0, 2};
    // A page of type 3 has 58 + 55 = 113 slots, so the left side of page index 2 starts at 2 × 113
    // + 58 = 284. The current page's key has colour 1 for sounds and 2 for musics; the other two
    // have 0.
    QTest::newRow("L sounds P3, left")
        << "leftKeyboardLayout" << 3 << true << 2 << false << 284 << 338 << pKeys << QList<int>{0, 0, 1};
    QTest::newRow("L musics P1") << "leftKeyboardLayout" << 3 << true << 0 << true << 0 << 54 << pKeys
                                 << QList<int>{2, 0, 0};
    // Type 1 has no page keys: the left side simply follows the 58 slots of the right one, and
    // musics start at 0.
    QTest::newRow("Pro sounds, right")
        << "rightKeyboardLayout" << 1 << false << 0 << false << 0 << 57 << QStringList() << QList<int>();
    QTest::newRow("Pro sounds, left")
        << "leftKeyboardLayout" << 1 << true << 0 << false << 58 << 115 << QStringList() << QList<int>();
    QTest::newRow("Pro musics") << "leftKeyboardLayout" << 1 << true << 0 << true << 0 << 57 << QStringList()
                                << QList<int>();
}

void TestKeyboardLayouts::paging()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(bool, left);
    QFETCH(int, page);
    QFETCH(bool, music);
    QFETCH(int, firstSlot);
    QFETCH(int, lastSlot);
    QFETCH(QStringList, pageKeys);
    QFETCH(QList<int>, pageColors);

    // The unpaged layout is the reference. Paging replaces ids, names and colours but keeps the
    // list order, so index i means the same key in both lists.
    const QList<Key> plain = keysOf(*layout(name));
    auto *object = qvariant_cast<KeyboardLayout *>(call("paged", {name, type, left, page, music}));
    QVERIFY(object);
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    std::unique_ptr<KeyboardLayout> paged(object);
    const QList<Key> keys = keysOf(*paged);
    QCOMPARE(keys.size(), plain.size());

    const int n = plain.size();
    QMap<int, Key> pageKeyByLayoutId;
    QList<int> slotIds;
    for (int i = 0; i < keys.size(); ++i) {
        if (keys[i].id < 0) {
            // Filed under the id the key had before paging, since the negative one no longer tells
            // where it sits.
            pageKeyByLayoutId.insert(plain[i].id, keys[i]);
            continue;
        }
        slotIds << keys[i].id;
        // Slots count from 0 but are shown from 1, so slot 49 reads "50".
        QCOMPARE(keys[i].name, QString::number(keys[i].id + 1));
        // The slot follows the layout id in the same order.
        QCOMPARE(
            keys[i].id - plain[i].id, slotIds.first() - [&] {
                for (int j = 0; j < keys.size(); ++j)
                    if (keys[j].id == slotIds.first())
                        return plain[j].id;
                return -1;
            }());
    }
    // After sorting, the ends are the lowest and highest slot. As the ids are a constant shift of
    // distinct layout ids, the right count between those ends leaves no gap.
    std::sort(slotIds.begin(), slotIds.end());
    QCOMPARE(slotIds.first(), firstSlot);
    QCOMPARE(slotIds.last(), lastSlot);
    QCOMPARE(slotIds.size(), lastSlot - firstSlot + 1);

    QCOMPARE(pageKeyByLayoutId.size(), pageKeys.size());
    for (int p = 0; p < pageKeys.size(); ++p) {
        // The page keys take the highest layout ids, counting down: with 26 keys, P1 is 25, P2 is
        // 24 and P3 is 23, with ids -1, -2 and -3.
        const Key k = pageKeyByLayoutId.value(n - 1 - p);
        QCOMPARE(k.name, pageKeys[p]);
        QCOMPARE(k.id, -(p + 1));
        QCOMPARE(k.color, pageColors[p]);
    }

    // Seen from the mirrored side the keyboards change places, so rightFirst turns false and the
    // mirrored layouts are named.
    const QVariantMap frontNames = call("layoutNames", {type, false}).toMap();
    const QVariantMap mirrorNames = call("layoutNames", {type, true}).toMap();
    QVERIFY(frontNames.value("rightFirst").toBool());
    QVERIFY(!mirrorNames.value("rightFirst").toBool());
    QCOMPARE(mirrorNames.value("left").toString(), frontNames.value("left").toString() + "Mirrored");
    // Only type 2 uses the S layouts; the match is case-sensitive, so "rightKeyboardLayout" does
    // not contain "SLayout".
    QCOMPARE(frontNames.value("right").toString().contains("SLayout"), type == 2);
}

void TestKeyboardLayouts::keyboardViewGeometry()
{
    QQmlComponent component(m_engine);
    // Two views of one layout with opposite vertical offsets, as a pair side by side would have,
    // and a third with no layout at all. They are given only a height, so their size must follow
    // from it.
    component.setData("import QtQuick 2.15\n"
                      "import \"Keyboards\"\n"
                      "Item {\n"
                      "  width: 1000; height: 719\n"
                      "  property alias upper: upper\n"
                      "  property alias lower: lower\n"
                      "  property alias none: none\n"
                      "  Keyboard { id: upper; height: parent.height; verticalOffset: -1;\n"
                      "             layout: KeyboardLayouts.rightKeyboardLayout() }\n"
                      "  Keyboard { id: lower; height: parent.height; verticalOffset: 1;\n"
                      "             layout: KeyboardLayouts.rightKeyboardLayout() }\n"
                      "  Keyboard { id: none; height: parent.height; layout: null }\n"
                      "}\n",
                      QUrl(QStringLiteral("qrc:/tst_keyboardview.qml")));
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *upper = root->property("upper").value<QQuickItem *>();
    auto *lower = root->property("lower").value<QQuickItem *>();
    auto *none = root->property("none").value<QQuickItem *>();

    auto keyItems = [](QQuickItem *view) {
        QList<QQuickItem *> keys;
        // The view may have child items that are not keys, so they are filtered by type. Both
        // views list their keys in the same order, which lets the loop below compare them by
        // index.
        for (QQuickItem *child : view->childItems())
            if (qobject_cast<HexagonalKey *>(child))
                keys << child;
        return keys;
    };
    const QList<QQuickItem *> upperKeys = keyItems(upper);
    const QList<QQuickItem *> lowerKeys = keyItems(lower);
    QCOMPARE(upperKeys.size(), 58);
    QCOMPARE(lowerKeys.size(), 58);
    QVERIFY(keyItems(none).isEmpty());
    QCOMPARE(none->implicitWidth(), 0.0);

    const qreal radius = upper->property("radius").toReal();
    QCOMPARE(lower->property("radius").toReal(), radius);
    // With 17 rows touching at 1.5 radii and the half-row shift, the height would be 26.75 radii,
    // making the radius about 26.9 for 719. The gaps between keys bring it below that.
    QVERIFY(radius > 20 && radius <= 25);
    const qreal ySpacing = upper->property("ySpacing").toReal();
    for (int i = 0; i < upperKeys.size(); ++i) {
        QCOMPARE(upperKeys[i]->width(), 2 * radius);
        QCOMPARE(upperKeys[i]->x(), lowerKeys[i]->x());
        // Offsets of -1 and 1 put the views half a row spacing apart. The tolerance covers
        // floating-point rounding.
        QVERIFY(qAbs(lowerKeys[i]->y() - upperKeys[i]->y() - ySpacing / 2) < 1e-6);
        // The grid fits the view (to within a pixel of rounding in the sizing rule).
        QVERIFY(upperKeys[i]->y() >= -1);
        QVERIFY(lowerKeys[i]->y() + lowerKeys[i]->height() <= 719 + 1);
    }
    QVERIFY(upper->implicitWidth() > 0);
    // Keys of neighbouring rows do not overlap: a row spacing is more than 1.5 radii.
    QVERIFY(ySpacing > 1.5 * radius);
}

QTEST_MAIN(TestKeyboardLayouts)
#include "tst_keyboardlayouts.moc"
