#include "CollisionMap.h"
#include "CraftedPictures.h"
#include "LogRecorder.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using CraftedPictures::declaredPng;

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
        // Read on a worker thread: the region comes once the picture has been read.
        QTRY_COMPARE(map.pixelValue(point.x(), point.y()), value);
        QCOMPARE(map.pixelValue(point.x(), point.y()), value);
    }

    void urls()
    {
        CollisionMap map;
        QCOMPARE(map.pixelValue(1, 1), 255);
        QSignalSpy changed(&map, &CollisionMap::imageUrlChanged);
        const QUrl url = QUrl::fromLocalFile(path("zones.png"));
        map.setImageUrl(url);
        QTRY_COMPARE(map.pixelValue(1, 1), 1);
        map.setImageUrl(QUrl());
        QCOMPARE(map.pixelValue(1, 1), 255);
        map.setImageUrl(QUrl(path("zones.png"))); // a bare path, no scheme
        QTest::qWait(200);
        QCOMPARE(map.pixelValue(1, 1), 255);
        map.setImageUrl(url);
        map.setImageUrl(url); // read again each time
        QCOMPARE(changed.count(), 5);
        QCOMPARE(map.imageUrl(), url);
    }

    // Pictures that are not what the map can use: refused before anything is decoded, on a
    // worker thread (the call returns at once), and said in the log; no point lies in a region.
    // Within the bound the picture is read.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("PNG declaring 16384 x 16384")
            << declaredPng(16384, 16384) << "declares 16384 x 16384 pixels, over 4096 x 4096";
        QTest::newRow("PNG one pixel too wide") << declaredPng(4097, 1) << "declares 4097 x 1 pixels";
        QTest::newRow("SVG of that size named .png")
            << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16384\" height=\"16384\">"
                          "<rect width=\"16384\" height=\"16384\" fill=\"#010000\"/></svg>")
            << "not a PNG picture";
        QImage small(8, 8, QImage::Format_RGB32);
        small.fill(QColor(1, 0, 0));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && small.save(&buffer, "JPEG"));
        QTest::newRow("JPEG named .png") << jpeg << "not a PNG picture";
    }
    void refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QFile file(path("crafted.png"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        LogRecorder log;
        CollisionMap map;
        QElapsedTimer timer;
        timer.start();
        map.setImageUrl(QUrl::fromLocalFile(file.fileName()));
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        const auto refusals = [&log] {
            return log.matching(QtWarningMsg, QStringLiteral("crafted.png refused"));
        };
        QTRY_COMPARE(refusals().size(), 1);
        QVERIFY2(refusals().first().contains(reason), qPrintable(refusals().first()));
        for (const QPoint &point : {QPoint(0, 0), QPoint(1, 1), QPoint(4096, 0)})
            QCOMPARE(map.pixelValue(point.x(), point.y()), 255);

        // A picture at the bound is read.
        QImage edge(4096, 2, QImage::Format_RGB32);
        edge.fill(QColor(7, 0, 0));
        QVERIFY(edge.save(path("edge.png")));
        map.setImageUrl(QUrl::fromLocalFile(path("edge.png")));
        QTRY_COMPARE(map.pixelValue(4095, 1), 7);
    }

    // A reading that ends after another picture was asked for is dropped.
    void laterPictureWins()
    {
        CollisionMap map;
        map.setImageUrl(QUrl::fromLocalFile(path("zones.png")));
        map.setImageUrl(QUrl::fromLocalFile(path("indexed.png")));
        QTRY_COMPARE(map.pixelValue(0, 0), 3);
        QTest::qWait(200);
        QCOMPARE(map.pixelValue(0, 0), 3);
        QCOMPARE(map.pixelValue(10, 9), 255); // within zones.png, off indexed.png
    }

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestCollisionMap)
#include "tst_collisionmap.moc"
