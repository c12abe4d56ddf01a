/*
 * Drives the key item, its data object, the layout list and the collision picture directly from
 * C++, without a window or QML. Painting is checked by having a key paint into an in-memory image
 * and reading pixels back; clicks are checked by sending mouse events straight to the item and
 * watching its signals. Table-driven tests take their rows from the slot of the same name ending
 * in _data. Each test builds its own objects, so nothing is shared between tests except the type
 * registration done once before them.
 */
#include "CollisionMap.h"
#include "HexagonalKey.h"
#include "KeyData.h"
#include "KeyboardLayout.h"
#include "KeyboardTypes.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestHexagonalKey : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerKeyboardTypes(); }
    void contains_data();
    void contains();
    void paintsColourBorderAndName_data();
    void paintsColourBorderAndName();
    void nameScalesWithKey();
    void unchangedValuesEmitNothing();
    void releaseOutsideEndsPressWithoutClick();
    void releaseInsideClicks();
    void keyDataCopy();
    void layoutListAndCopy();
    void collisionMap();
};

// In a 50 by 50 item the hexagon stands on a vertex with radius 25, so its upright sides lie 25 ×
// 0.866 = 21.65 from the centre, at x = 3.35: 3.5 is in and 3 is out. Fast detection uses the
// circle touching those sides, also of radius 21.65, so the last two columns differ only near the
// vertices.
void TestHexagonalKey::contains_data()
{
    QTest::addColumn<qreal>("w");
    QTest::addColumn<qreal>("h");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("hexagon");
    QTest::addColumn<bool>("circle");

    QTest::newRow("top vertex") << 50.0 << 50.0 << QPointF(25, 0) << true << false;
    QTest::newRow("bottom vertex") << 50.0 << 50.0 << QPointF(25, 50) << true << false;
    QTest::newRow("left side inside") << 50.0 << 50.0 << QPointF(3.5, 25) << true << true;
    QTest::newRow("left side outside") << 50.0 << 50.0 << QPointF(3, 25) << false << false;
    // 23 from the centre, which is beyond the circle's 21.65 but still below the top vertex.
    QTest::newRow("near top, off circle") << 50.0 << 50.0 << QPointF(25, 2) << true << false;
    QTest::newRow("upper right, off circle") << 50.0 << 50.0 << QPointF(45, 13) << true << false;
    // Inside the bounding square, yet at x = 8 the slanted edge only starts at about y = 9.8.
    QTest::newRow("corner") << 50.0 << 50.0 << QPointF(8, 8) << false << false;
    QTest::newRow("centre") << 50.0 << 50.0 << QPointF(25, 25) << true << true;
    QTest::newRow("outside the item") << 50.0 << 50.0 << QPointF(-1, 25) << false << false;
    // A wide item keeps its key in the square at the left, so x = 75 is within the item but not on
    // the key.
    QTest::newRow("wide item, right half") << 100.0 << 50.0 << QPointF(75, 25) << false << false;
    QTest::newRow("wide item, hexagon square") << 100.0 << 50.0 << QPointF(25, 25) << true << true;
}

void TestHexagonalKey::contains()
{
    QFETCH(qreal, w);
    QFETCH(qreal, h);
    QFETCH(QPointF, point);
    QFETCH(bool, hexagon);
    QFETCH(bool, circle);

    HexagonalKey key;
    key.setSize(QSizeF(w, h));
    // The exact test must be the default. The same key is then switched over, so the change has to
    // take effect without a resize.
    QCOMPARE(key.contains(point), hexagon);
    key.setFastDetection(true);
    QCOMPARE(key.contains(point), circle);
}

// Resizes the key as a side effect. The image starts transparent, so whatever the key leaves
// unpainted keeps alpha 0, and the painter is ended before the image is handed on.
static QImage render(HexagonalKey &key, int size)
{
    key.setSize(QSizeF(size, size));
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    key.paint(&painter);
    painter.end();
    return image;
}

void TestHexagonalKey::paintsColourBorderAndName_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("text");

    QTest::newRow("white") << int(HexagonalKey::White) << QColor("#FFFFFF") << QColor(Qt::black);
    QTest::newRow("red") << int(HexagonalKey::Red) << QColor("#E41E2A") << QColor(Qt::white);
    QTest::newRow("green") << int(HexagonalKey::Green) << QColor("#009540") << QColor(Qt::black);
    QTest::newRow("orange") << int(HexagonalKey::Orange) << QColor("#F29100") << QColor(Qt::black);
    QTest::newRow("purple is 16") << int(HexagonalKey::Purple) << QColor("#FD6C6C") << QColor(Qt::black);
    // A number that is no known colour must fall back to a white fill with black text.
    QTest::newRow("unknown shows white") << 5 << QColor("#FFFFFF") << QColor(Qt::black);
}

// Compares each channel on its own and ignores alpha.
static bool near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

void TestHexagonalKey::paintsColourBorderAndName()
{
    QFETCH(int, color);
    QFETCH(QColor, fill);
    QFETCH(QColor, text);

    HexagonalKey key;
    key.setColor(static_cast<HexagonalKey::Color>(color));
    QImage plain = render(key, 100);
    // Corners stay transparent; the centre shows the fill (the shade is lightest there).
    QCOMPARE(qAlpha(plain.pixel(2, 2)), 0);
    QVERIFY2(near(plain.pixelColor(50, 50), fill, 12), qPrintable(plain.pixelColor(50, 50).name()));

    // A selected key gets a dark outline just inside its left side.
    key.setSelected(true);
    // At size 100 the left side lies at 50 - 43.3 = 6.7, so x = 10 is about three pixels inside
    // it.
    QImage selected = render(key, 100);
    QVERIFY(selected.pixelColor(10, 50).lightness() < 40);
    // The tolerance is wider than at the centre because the shade darkens towards the edge.
    QVERIFY(near(plain.pixelColor(10, 50), fill, 60));

    // The name is drawn in the contrasting colour over the centre.
    key.setSelected(false);
    key.setName(QStringLiteral("8"));
    QImage named = render(key, 100);
    int textPixels = 0;
    // Only pixels close to the text colour and clearly away from the fill count, so blended glyph
    // edges drop out. The low threshold below leaves room for different fonts.
    for (int x = 30; x < 70; ++x)
        for (int y = 30; y < 70; ++y)
            if (near(named.pixelColor(x, y), text, 40) && !near(named.pixelColor(x, y), fill, 40))
                ++textPixels;
    QVERIFY2(textPixels > 20, qPrintable(QString::number(textPixels)));
}

// Bounding box of the pixels that differ from the unnamed key.
static QRect textBox(const QImage &named, const QImage &plain)
{
    // Uniting a null rectangle with another gives the other, so the first differing pixel starts
    // the box. With no difference it stays empty, which the caller checks.
    QRect box;
    for (int x = 0; x < named.width(); ++x)
        for (int y = 0; y < named.height(); ++y)
            if (!near(named.pixelColor(x, y), plain.pixelColor(x, y), 30))
                box |= QRect(x, y, 1, 1);
    return box;
}

void TestHexagonalKey::nameScalesWithKey()
{
    HexagonalKey key;
    // The baselines have to be rendered before the name is set, as the box is found by difference.
    const QImage plainSmall = render(key, 50);
    const QImage plainLarge = render(key, 200);
    key.setName(QStringLiteral("c♯4"));
    const QRect small = textBox(render(key, 50), plainSmall);
    const QRect large = textBox(render(key, 200), plainLarge);
    QVERIFY(!small.isEmpty());
    // The side grows four times, from 50 to 200; asking for more than three leaves room for
    // rounding of glyph sizes.
    QVERIFY2(large.width() > 3 * small.width(),
             qPrintable(QStringLiteral("%1 %2").arg(small.width()).arg(large.width())));
    // The name may take 0.8 of the side in width (160) and 0.4 in height (80), with 4 pixels to
    // spare for smoothed edges.
    QVERIFY(large.width() <= 0.8 * 200 + 4);
    QVERIFY(large.height() <= 0.4 * 200 + 4);
}

void TestHexagonalKey::unchangedValuesEmitNothing()
{
    HexagonalKey key;
    QSignalSpy name(&key, &HexagonalKey::nameChanged);
    QSignalSpy color(&key, &HexagonalKey::colorChanged);
    QSignalSpy selected(&key, &HexagonalKey::selectedChanged);
    // These are the values a new key starts with, so the test also pins the defaults.
    key.setName(QString());
    key.setColor(HexagonalKey::White);
    key.setSelected(false);
    QCOMPARE(name.count() + color.count() + selected.count(), 0);
    key.setColor(HexagonalKey::Purple);
    QCOMPARE(color.count(), 1);
    QCOMPARE(color.at(0).at(0).value<HexagonalKey::Color>(), HexagonalKey::Purple);

    KeyData data;
    QSignalSpy id(&data, &KeyData::keyIdChanged);
    // A new KeyData has id -1, so setting it again must stay silent.
    data.seKeytId(-1);
    data.setEnabled(true);
    QCOMPARE(id.count(), 0);
    data.seKeytId(7);
    QCOMPARE(id.count(), 1);
}

// Delivers the event synchronously, so results can be checked on return. As Qt does, the held
// buttons include the left one during a press and no longer do on its release.
static void sendMouse(HexagonalKey &key, QEvent::Type type, QPointF pos)
{
    QMouseEvent event(type, pos, Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(&key, &event);
}

void TestHexagonalKey::releaseOutsideEndsPressWithoutClick()
{
    HexagonalKey key;
    key.setSize(QSizeF(50, 50));
    key.setAcceptedMouseButtons(Qt::LeftButton);
    QSignalSpy clicked(&key, &HexagonalKey::clicked);
    key.setHovered(true);
    sendMouse(key, QEvent::MouseButtonPress, QPointF(25, 25));
    QVERIFY(key.pressed());
    // (8, 8) is inside the item's square but off the hexagon: the shape, not the bounding box,
    // decides whether a release is a click. Pressed and hovered must be reset all the same.
    sendMouse(key, QEvent::MouseButtonRelease, QPointF(8, 8));
    QCOMPARE(clicked.count(), 0);
    QVERIFY(!key.pressed());
    QVERIFY(!key.hovered());
}

void TestHexagonalKey::releaseInsideClicks()
{
    HexagonalKey key;
    key.setSize(QSizeF(50, 50));
    key.setAcceptedMouseButtons(Qt::LeftButton);
    QSignalSpy clicked(&key, &HexagonalKey::clicked);
    sendMouse(key, QEvent::MouseButtonPress, QPointF(25, 25));
    // 22 from the centre, so on the hexagon though outside the fast circle; with exact detection
    // it still counts as a click.
    sendMouse(key, QEvent::MouseButtonRelease, QPointF(25, 3));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), int(Qt::LeftButton));
    QCOMPARE(clicked.at(0).at(1).toInt(), int(Qt::ControlModifier));
    QVERIFY(!key.pressed());
}

void TestHexagonalKey::keyDataCopy()
{
    KeyData data;
    data.seKeytId(12);
    data.setColor(HexagonalKey::Orange);
    data.setName(QStringLiteral("c"));
    data.setRow(3);
    data.setColumn(1);
    data.setOffset(2);
    data.setEnabled(false);
    data.setDiscrete(true);
    data.setDraggable(false);
    data.setUpdatable(true);
    // The copy has no parent, so the caller owns it and must delete it.
    QScopedPointer<KeyData> copy(data.getCopy());
    QVERIFY(!copy->parent());
    QCOMPARE(copy->keyId(), 12);
    QCOMPARE(copy->color(), HexagonalKey::Orange);
    QCOMPARE(copy->name(), QStringLiteral("c"));
    QCOMPARE(copy->row(), 3);
    QCOMPARE(copy->column(), 1);
    QCOMPARE(copy->offset(), 2);
    QCOMPARE(copy->enabled(), false);
    QCOMPARE(copy->discrete(), true);
    // The view flags are the page's business and start afresh in a copy.
    QCOMPARE(copy->draggable(), true);
    QCOMPARE(copy->updatable(), false);
}

void TestHexagonalKey::layoutListAndCopy()
{
    KeyboardLayout layout;
    QCOMPARE(layout.getKeyIndexFromId(0), -1);
    // The keys live on the stack, so the layout must never delete them. a and c share an id on
    // purpose: a lookup has to return the first match, index 0.
    KeyData a, b, c;
    a.seKeytId(4);
    b.seKeytId(9);
    c.seKeytId(4);
    QSignalSpy keys(&layout, &KeyboardLayout::keysChanged);
    layout.appendKey(nullptr);
    QCOMPARE(keys.count(), 0);
    layout.appendKey(&a);
    layout.appendKey(&b);
    layout.appendKey(&c);
    QCOMPARE(keys.count(), 3);
    QCOMPARE(layout.getKeyIndexFromId(4), 0);
    QCOMPARE(layout.getKeyIndexFromId(9), 1);
    QCOMPARE(layout.getKeyIndexFromId(5), -1);
    QCOMPARE(layout.keyAt(3), nullptr);
    QCOMPARE(layout.keyAt(-1), nullptr);
    layout.setRows(2);

    QScopedPointer<KeyboardLayout> copy(layout.getCopy());
    QVERIFY(!copy->parent());
    QCOMPARE(copy->rows(), 2);
    QCOMPARE(copy->keyCount(), 3);
    // The copy has keys of its own; changing its second key must leave b and the original's lookup
    // untouched.
    copy->keyAt(1)->seKeytId(100);
    copy->keyAt(1)->setName(QStringLiteral("changed"));
    QCOMPARE(b.keyId(), 9);
    QCOMPARE(b.name(), QString());
    QCOMPARE(layout.getKeyIndexFromId(100), -1);

    layout.clearKeys();
    QCOMPARE(layout.keyCount(), 0);
    QCOMPARE(a.keyId(), 4); // cleared, not deleted
}

void TestHexagonalKey::collisionMap()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QImage zones(4, 3, QImage::Format_ARGB32);
    zones.fill(QColor(255, 0, 0));
    // The value is the red channel, 12. Green, blue and alpha differ from it so that a mix-up
    // would show, and the unpremultiplied format keeps the 12 despite the low alpha.
    zones.setPixelColor(1, 1, QColor(12, 200, 30, 40));
    const QString path = dir.filePath(QStringLiteral("zones.png"));
    QVERIFY(zones.save(path));

    CollisionMap map;
    // 255 is the answer when there is no picture. The background has red 255 too, so only pixel
    // (1, 1) can show that the file was loaded.
    QCOMPARE(map.pixelValue(1, 1), 255);
    QSignalSpy changed(&map, &CollisionMap::imageUrlChanged);
    map.setImageUrl(QUrl::fromLocalFile(path));
    // The picture is read away from the window's thread.
    QTRY_COMPARE(map.pixelValue(1, 1), 12);
    QCOMPARE(map.pixelValue(0, 0), 255);
    // Off the picture there is no region.
    QCOMPARE(map.pixelValue(4, 0), 255);
    QCOMPARE(map.pixelValue(-1, 2), 255);

    map.setImageUrl(QUrl::fromLocalFile(path));
    // The same URL has now been set twice, and two signals are expected in all.
    QCOMPARE(changed.count(), 2);
    map.setImageUrl(QUrl(path)); // no scheme: not a local file
    // Checked without waiting: a URL that is not a local file must drop the old picture at once.
    QCOMPARE(map.pixelValue(1, 1), 255);
    map.setImageUrl(QUrl::fromLocalFile(path));
    // Clears the URL while the read started just above may still be running; the value must be 255
    // straight away.
    map.setImageUrl(QUrl());
    QCOMPARE(map.pixelValue(1, 1), 255);
}

QTEST_MAIN(TestHexagonalKey)
#include "tst_hexagonalkey.moc"
