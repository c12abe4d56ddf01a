/*
 * Judges picture bytes before they are decoded, answering with a reason, or with an empty string
 * when nothing is wrong. For PNG and JPEG, headerProblem settles it: the bytes must fit the format
 * asked for and the declared size must pass sizeProblem. For SVG it looks at the opening bytes
 * alone, and problemOf goes on to svgProblem, which walks the document and sends its embedded
 * pictures through embeddedProblem back into headerProblem. No state is kept between calls.
 */
#include "KyPictureCheck.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QScopeGuard>
#include <QXmlStreamReader>

namespace {

// An empty name makes headerProblem refuse the format. SVG has already left that method before the
// name is asked for.
QByteArray readerFormat(KyPictureCheck::Format format)
{
    switch (format) {
    case KyPictureCheck::Format_Png:
        return QByteArrayLiteral("png");
    case KyPictureCheck::Format_Jpeg:
        return QByteArrayLiteral("jpeg");
    default:
        return QByteArray();
    }
}

QString notA(KyPictureCheck::Format format)
{
    switch (format) {
    case KyPictureCheck::Format_Png:
        return QStringLiteral("not a PNG picture");
    case KyPictureCheck::Format_Jpeg:
        return QStringLiteral("not a JPEG picture");
    default:
        return QStringLiteral("not an SVG picture");
    }
}

// Whether the bytes open as an XML document does: a mark, then space, then a tag. (Qt's own test
// looks for a few words in the first 16 bytes only.)
bool looksLikeXml(QIODevice *device)
{
    // peek leaves the device where it was, so it can still be read from the start. If space fills
    // the whole 1024 bytes, no tag is seen and the answer is false.
    const QByteArray head = device->peek(1024);
    // The UTF-8 byte order mark takes three bytes: with the mark, a newline and "<svg", the index
    // goes from 3 to 4 and finds the '<'.
    int at = head.startsWith("\xef\xbb\xbf") ? 3 : 0;
    while (at < head.size() &&
           (head.at(at) == ' ' || head.at(at) == '\t' || head.at(at) == '\r' || head.at(at) == '\n'))
        ++at;
    return at < head.size() && head.at(at) == '<';
}

} // namespace

KyPictureCheck::Format KyPictureCheck::formatOfName(const QString &path)
{
    // "Map.PNG" gives Format_Png, while "map.svg.txt" has the suffix "txt" and gives
    // Format_Unknown.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return Format_Png;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return Format_Jpeg;
    if (suffix == QLatin1String("svg"))
        return Format_Svg;
    return Format_Unknown;
}

QString KyPictureCheck::headerProblem(QIODevice *device, Format format, QSize *declared)
{
    // No size is read on this branch, so `declared` is left untouched.
    if (format == Format_Svg) {
        // QtSvg also reads compressed documents, whose inflated size nothing bounds.
        if (device->peek(2) == QByteArray("\x1f\x8b", 2))
            return QStringLiteral("a compressed SVG picture");
        return looksLikeXml(device) ? QString() : notA(format);
    }
    const QByteArray name = readerFormat(format);
    if (name.isEmpty())
        return QStringLiteral("not a kind of picture the map shows");
    // The header is read through: the picture is then read from where it began.
    const qint64 start = device->pos();
    // Declared before the reader, the guard runs after the reader is gone, on each return below. A
    // sequential device cannot seek and stays where the header reading left it.
    const auto rewind = qScopeGuard([device, start] {
        if (!device->isSequential())
            device->seek(start);
    });
    // Only the format the name gives: left to itself the reader takes any format the bytes hold.
    QImageReader reader(device, name);
    reader.setAutoDetectImageFormat(false);
    if (!reader.canRead())
        return notA(format);
    // A format that cannot tell its size gives an invalid QSize, which sizeProblem refuses.
    const QSize size = reader.size();
    if (declared)
        *declared = size;
    return sizeProblem(size);
}

QString KyPictureCheck::sizeProblem(const QSize &size)
{
    if (size.isEmpty())
        return QStringLiteral("a picture without a size");
    // The bound includes MaxSide itself: 4096 x 4096 passes, 4097 x 10 does not. A picture that
    // passes has at most 16,777,216 pixels, or 64 MiB at four bytes a pixel.
    if (size.width() > MaxSide || size.height() > MaxSide)
        return QStringLiteral("declares %1 x %2 pixels, over %3 x %3")
            .arg(size.width())
            .arg(size.height())
            .arg(MaxSide);
    return QString();
}

QString KyPictureCheck::problemOfAny(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format.isEmpty())
        return QString();
    // problemOf reads the bytes again from their start in a buffer of its own, and refuses a
    // gzip-compressed document there.
    if (format == "svg" || format == "svgz")
        return problemOf(bytes, Format_Svg);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    return sizeProblem(reader.size());
}

QString KyPictureCheck::fileProblem(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot be read: %1").arg(file.errorString());
    return headerProblem(&file, formatOfName(path));
}

QString KyPictureCheck::problemOf(const QByteArray &bytes, Format format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QString header = headerProblem(&buffer, format);
    // A raster picture is settled by its header; an SVG picture is parsed only once its opening
    // bytes have passed.
    if (!header.isEmpty() || format != Format_Svg)
        return header;
    return svgProblem(bytes);
}

QString KyPictureCheck::svgProblem(const QByteArray &bytes)
{
    QXmlStreamReader xml(bytes);
    bool root = true;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Only the first start tag is tested as the root. name() leaves out a namespace prefix, so
        // "svg:svg" passes too.
        if (root && xml.name() != QLatin1String("svg"))
            return QStringLiteral("not an SVG picture");
        root = false;
        if (xml.name() != QLatin1String("image"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        QString href =
            attributes.value(QLatin1String("http://www.w3.org/1999/xlink"), QLatin1String("href")).toString();
        // xlink:href wins when both forms are given. An image with neither keeps an empty address,
        // which embeddedProblem refuses.
        if (href.isEmpty())
            href = attributes.value(QLatin1String("href")).toString();
        const QString problem = embeddedProblem(href.trimmed());
        if (!problem.isEmpty())
            return problem;
    }
    // The loop also ends at a parse error, so without this test a document cut short after its
    // root tag would pass.
    if (xml.hasError())
        return QStringLiteral("not a well-formed SVG picture: %1").arg(xml.errorString());
    if (root)
        return QStringLiteral("not an SVG picture");
    return QString();
}

QString KyPictureCheck::embeddedProblem(const QString &href)
{
    // QtSvg would open any other address as a file of this computer.
    if (!href.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return QStringLiteral("refers to a picture outside it");
    // In "data:image/png;base64,iVBO" the part before the comma ends with ";base64" and the rest
    // is the encoded picture.
    const int comma = href.indexOf(QLatin1Char(','));
    if (comma < 0 || !href.left(comma).endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
        return QStringLiteral("holds a picture it does not encode in base 64");
    // QtSvg decodes the bytes as whatever format they hold.
    QBuffer buffer;
    buffer.setData(QByteArray::fromBase64(href.mid(comma + 1).toLatin1()));
    buffer.open(QIODevice::ReadOnly);
    // The leading bytes choose the format, whatever media type the address states. peek keeps the
    // buffer at its start for headerProblem.
    const QByteArray head = buffer.peek(8);
    const Format format = head.startsWith("\x89PNG")    ? Format_Png
                          : head.startsWith("\xff\xd8") ? Format_Jpeg
                                                        : Format_Unknown;
    if (format == Format_Unknown)
        return QStringLiteral("holds a picture that is neither PNG nor JPEG");
    const QString problem = headerProblem(&buffer, format);
    return problem.isEmpty() ? QString() : QStringLiteral("holds a picture: %1").arg(problem);
}
