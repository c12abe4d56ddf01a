/*
 * Data-driven Qt tests that ask KyPictureCheck three things: which format a file name gives, what
 * is wrong with bytes judged against a stated format, and what is wrong with bytes that come
 * without a name. Rows make their pictures in memory, real ones through QImage and oversized ones
 * through declaredPng, which writes a large size into the header but little pixel data. In the two
 * tests on bytes an empty expected text means no problem may be reported; otherwise the report has
 * to begin with that text, so a row may give only the start of a message.
 */
#include "CraftedPictures.h"
#include "KyPictureCheck.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

namespace {

// The buffer writes straight into the returned array. A format Qt has no writer for leaves it
// empty, so the JPEG rows need Qt's JPEG plugin.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray picture(int width, int height, const char *format)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels; filling it makes each run encode the same picture.
    image.fill(Qt::red);
    return encoded(image, format);
}

// The content goes in verbatim, so it must already be valid XML. The xlink prefix is declared here
// because imageElement uses it by default; undeclared, a namespace-aware reader would call those
// rows malformed.
QByteArray svgWith(const QByteArray &inside)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "width=\"100\" height=\"100\">" +
           inside + "</svg>";
}

// The reference is not escaped: base 64, percent-encoded text and the plain paths used below hold
// no quote, ampersand or angle bracket that would break the attribute.
QByteArray imageElement(const QByteArray &href, const char *attribute = "xlink:href")
{
    return QByteArray("<image width=\"10\" height=\"10\" ") + attribute + "=\"" + href + "\"/>";
}

} // namespace

class TestPictureCheck : public QObject
{
    Q_OBJECT

private slots:
    void formats_data()
    {
        QTest::addColumn<QString>("name");
        // Formats travel as int, which test columns take without registering the enum as a
        // meta-type.
        QTest::addColumn<int>("format");
        QTest::newRow("png") << "a/b.png" << int(KyPictureCheck::Format_Png);
        QTest::newRow("upper case") << "B.PNG" << int(KyPictureCheck::Format_Png);
        QTest::newRow("jpg") << "x.jpg" << int(KyPictureCheck::Format_Jpeg);
        QTest::newRow("jpeg") << "x.jpeg" << int(KyPictureCheck::Format_Jpeg);
        QTest::newRow("svg") << "x.svg" << int(KyPictureCheck::Format_Svg);
        QTest::newRow("svgz") << "x.svgz" << int(KyPictureCheck::Format_Unknown);
        QTest::newRow("gif") << "x.gif" << int(KyPictureCheck::Format_Unknown);
        // With no dot the whole name is a base name, not an extension.
        QTest::newRow("none") << "png" << int(KyPictureCheck::Format_Unknown);
    }
    void formats()
    {
        QFETCH(QString, name);
        QFETCH(int, format);
        QCOMPARE(int(KyPictureCheck::formatOfName(name)), format);
    }

    // Each picture against the format its name gives: empty when usable, else the start of why.
    void pictures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("problem");
        const int png = KyPictureCheck::Format_Png;
        const int jpeg = KyPictureCheck::Format_Jpeg;
        const int svg = KyPictureCheck::Format_Svg;
        QTest::newRow("PNG") << picture(40, 30, "PNG") << png << "";
        // The bound is inclusive: 4096 passes and 4097 does not. Only 16 rows of data follow the
        // header, so this also shows that missing pixel data is not reported.
        QTest::newRow("PNG at the bound") << CraftedPictures::declaredPng(4096, 4096) << png << "";
        // Each side is bounded on its own: 4097 x 10 is only 40,970 pixels, far fewer than the
        // 16,777,216 accepted above.
        QTest::newRow("PNG too wide")
            << CraftedPictures::declaredPng(4097, 10) << png << "declares 4097 x 10 pixels";
        QTest::newRow("PNG too high")
            << CraftedPictures::declaredPng(10, 4097) << png << "declares 10 x 4097 pixels";
        // Cheap to build: 16 rows of 1 + 3 * 23000 bytes, about 1.1 MB before compression, where
        // decoding at 4 bytes a pixel would take over 2 GB.
        QTest::newRow("PNG of 23000 x 23000")
            << CraftedPictures::declaredPng(23000, 23000) << png << "declares 23000 x 23000";
        QTest::newRow("JPEG") << picture(40, 30, "JPEG") << jpeg << "";
        QTest::newRow("JPEG named .png") << picture(40, 30, "JPEG") << png << "not a PNG picture";
        QTest::newRow("PNG named .jpg") << picture(40, 30, "PNG") << jpeg << "not a JPEG picture";
        QTest::newRow("PNG named .svg") << picture(40, 30, "PNG") << svg << "not an SVG picture";
        QTest::newRow("SVG named .png") << svgWith("") << png << "not a PNG picture";
        QTest::newRow("empty") << QByteArray() << png << "not a PNG picture";
        QTest::newRow("unknown kind")
            << picture(4, 4, "PNG") << int(KyPictureCheck::Format_Unknown) << "not a kind of picture";
        QTest::newRow("SVG") << svgWith("<rect width=\"10\" height=\"10\"/>") << svg << "";
        // Vector pictures are drawn at the size the views ask, whatever they declare.
        QTest::newRow("SVG declaring 23000 x 23000")
            << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"23000\" height=\"23000\"/>")
            << svg << "";
        // The four bytes are the start of a gzip header; their length is given because the last
        // one is zero. A zlib stream follows rather than a gzip body, so the answer has to come
        // from the leading bytes.
        QTest::newRow("SVG compressed") << qCompress(svgWith("")).mid(4).prepend("\x1f\x8b\x08\x00", 4) << svg
                                        << "a compressed SVG picture";
        QTest::newRow("SVG not well formed") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"><g>")
                                             << svg << "not a well-formed SVG picture";
        // The root element decides; an svg element deeper inside does not count.
        QTest::newRow("XML of another kind")
            << QByteArray("<?xml version=\"1.0\"?><html><svg/></html>") << svg << "not an SVG picture";
        QTest::newRow("SVG holding a PNG")
            << svgWith(imageElement("data:image/png;base64," + picture(20, 20, "PNG").toBase64())) << svg
            << "";
        QTest::newRow("SVG holding a JPEG, plain href")
            << svgWith(imageElement("data:image/jpeg;base64," + picture(20, 20, "JPEG").toBase64(), "href"))
            << svg << "";
        QTest::newRow("SVG holding a PNG of 23000 x 23000")
            << svgWith(imageElement("data:image/png;base64," +
                                    CraftedPictures::declaredPng(23000, 23000).toBase64()))
            << svg << "holds a picture: declares 23000 x 23000 pixels";
        // The size is reported, not a mismatch: an embedded picture is judged by the bytes it
        // holds, not by the media type written before them.
        QTest::newRow("SVG holding a PNG named as a JPEG")
            << svgWith(imageElement("data:image/jpeg;base64," +
                                    CraftedPictures::declaredPng(23000, 23000).toBase64()))
            << svg << "holds a picture: declares 23000 x 23000 pixels";
        QTest::newRow("SVG holding a GIF")
            << svgWith(imageElement("data:image/gif;base64," + QByteArray("GIF89a").toBase64())) << svg
            << "holds a picture that is neither PNG nor JPEG";
        QTest::newRow("SVG holding an SVG")
            << svgWith(imageElement("data:image/svg+xml;base64," + svgWith("").toBase64())) << svg
            << "holds a picture that is neither PNG nor JPEG";
        // The 2 x 2 PNG itself would pass; its encoding alone is refused.
        QTest::newRow("SVG holding a picture not in base 64")
            << svgWith(imageElement("data:image/png," + picture(2, 2, "PNG").toPercentEncoding())) << svg
            << "holds a picture it does not encode in base 64";
        QTest::newRow("SVG naming a file")
            << svgWith(imageElement("/home/user/huge.png")) << svg << "refers to a picture outside it";
        // Reading this device would never end, so the reference must be refused without being
        // opened.
        QTest::newRow("SVG naming a file URL")
            << svgWith(imageElement("file:///dev/zero")) << svg << "refers to a picture outside it";
        QTest::newRow("SVG naming a web address")
            << svgWith(imageElement("http://example.org/x.png")) << svg << "refers to a picture outside it";
    }
    void pictures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, format);
        QFETCH(QString, problem);
        const QString found = KyPictureCheck::problemOf(bytes, KyPictureCheck::Format(format));
        // The empty case needs its own branch, since every string starts with an empty one and
        // startsWith would then accept any problem.
        if (problem.isEmpty())
            QVERIFY2(found.isEmpty(), qPrintable(found));
        else
            QVERIFY2(found.startsWith(problem), qPrintable(found));
        // A raster picture is judged on its header alone, as the views' check does it.
        if (format != KyPictureCheck::Format_Svg) {
            QBuffer buffer(&bytes);
            QVERIFY(buffer.open(QIODevice::ReadOnly));
            // The whole message must match, not just its start, so both entry points have to word
            // a problem alike.
            QCOMPARE(KyPictureCheck::headerProblem(&buffer, KyPictureCheck::Format(format)), found);
        }
    }

    // Bytes without a name, as the web service answers: judged in the format they hold; what holds
    // no picture is left alone.
    void anyFormat_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        QTest::newRow("JSON") << QByteArray("{\"data\": []}") << "";
        QTest::newRow("PNG") << picture(40, 30, "PNG") << "";
        QTest::newRow("JPEG") << picture(40, 30, "JPEG") << "";
        // BMP is none of the formats known by name, yet no problem is reported: here an empty
        // answer does not mean the bytes are a usable picture.
        QTest::newRow("BMP") << picture(40, 30, "BMP") << "";
        QTest::newRow("PNG of 16384 x 16384")
            << CraftedPictures::declaredPng(16384, 16384) << "declares 16384 x 16384 pixels";
        QTest::newRow("SVG") << svgWith("") << "";
        QTest::newRow("SVG naming a file")
            << svgWith(imageElement("/dev/zero")) << "refers to a picture outside it";
    }
    void anyFormat()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        const QString found = KyPictureCheck::problemOfAny(bytes);
        if (problem.isEmpty())
            QVERIFY2(found.isEmpty(), qPrintable(found));
        else
            QVERIFY2(found.startsWith(problem), qPrintable(found));
    }
};

// QImage works without a GUI application, so the test needs no display.
QTEST_GUILESS_MAIN(TestPictureCheck)
#include "tst_picturecheck.moc"
