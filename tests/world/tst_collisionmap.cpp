#include "CollisionMap.h"

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestCollisionMap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Region 1 on the left, region 2 on the right, a 255 border row at the top; one pixel
        // with red 12 under other channels and transparency.
        QImage rgb(20, 10, QImage::Format_ARGB32);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 20; ++x)
                rgb.setPixelColor(
                    x, y, y == 0 ? QColor(255, 0, 0) : (x < 10 ? QColor(1, 90, 90) : QColor(2, 0, 0)));
        }
        rgb.setPixelColor(5, 5, QColor(12, 200, 100, 128));
        QVERIFY(rgb.save(path("zones.png")));
        QImage indexed(4, 4, QImage::Format_Indexed8);
        indexed.setColorTable({qRgb(3, 0, 0), qRgb(255, 255, 255)});
        indexed.fill(0);
        indexed.setPixel(3, 3, 1);
        QVERIFY(indexed.save(path("indexed.png")));
    }

    void points_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("value");
        QTest::newRow("inside left") << "zones.png" << QPoint(1, 1) << 1;
        QTest::newRow("inside right") << "zones.png" << QPoint(10, 9) << 2;
        QTest::newRow("last column") << "zones.png" << QPoint(19, 5) << 2;
        QTest::newRow("border") << "zones.png" << QPoint(7, 0) << 255;
        QTest::newRow("red only") << "zones.png" << QPoint(5, 5) << 12;
        // Off the picture no region lies there: 255, never a region id such as 0.
        QTest::newRow("past width") << "zones.png" << QPoint(20, 5) << 255;
        QTest::newRow("negative") << "zones.png" << QPoint(-1, 5) << 255;
        QTest::newRow("past height") << "zones.png" << QPoint(0, 10) << 255;
        QTest::newRow("indexed") << "indexed.png" << QPoint(0, 0) << 3;
        QTest::newRow("indexed second colour") << "indexed.png" << QPoint(3, 3) << 255;
        QTest::newRow("missing file") << "none.png" << QPoint(0, 0) << 255;
    }
    void points()
    {
        QFETCH(QString, file);
        QFETCH(QPoint, point);
        QFETCH(int, value);
        CollisionMap map;
        map.setImageUrl(QUrl::fromLocalFile(path(file)));
        QCOMPARE(map.pixelValue(point.x(), point.y()), value);
    }

    void urls()
    {
        CollisionMap map;
        QCOMPARE(map.pixelValue(1, 1), 255);
        QSignalSpy changed(&map, &CollisionMap::imageUrlChanged);
        const QUrl url = QUrl::fromLocalFile(path("zones.png"));
        map.setImageUrl(url);
        QCOMPARE(map.pixelValue(1, 1), 1);
        map.setImageUrl(QUrl());
        QCOMPARE(map.pixelValue(1, 1), 255);
        map.setImageUrl(QUrl(path("zones.png"))); // a bare path, no scheme
        QCOMPARE(map.pixelValue(1, 1), 255);
        map.setImageUrl(url);
        map.setImageUrl(url); // read again each time
        QCOMPARE(changed.count(), 5);
        QCOMPARE(map.imageUrl(), url);
    }

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestCollisionMap)
#include "tst_collisionmap.moc"
