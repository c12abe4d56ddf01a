#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

class QIODevice;

// What a picture of the games world must be before anything decodes it. Qt's image reader takes
// whatever format the bytes hold and allocates the whole size a picture declares, however few
// bytes it comes in: a 2 MB PNG declaring 23,000 x 23,000 pixels takes 2 GB and half a minute. A
// picture is therefore taken only when its bytes are of the format its name gives, and a raster
// picture only when it declares no more pixels than the map can use.
class KyPictureCheck
{
public:
    // The largest side of a raster picture: the map is drawn at 1920 x 1080.
    static constexpr int MaxSide = 4096;

    enum Format { Format_Unknown = 0, Format_Png = 1, Format_Jpeg = 2, Format_Svg = 3 };

    // The format a file's name gives (".png", ".jpg" or ".jpeg", ".svg"), Format_Unknown for any
    // other name: the views read nothing else.
    static Format formatOfName(const QString &path);

    // Why the picture in `device` cannot be used as a picture of `format`, empty when it can. Reads
    // the header only: cheap enough for the window's thread. An SVG picture is only told apart from
    // the other formats here; what it holds is read by problemOf.
    static QString headerProblem(QIODevice *device, Format format, QSize *declared = nullptr);
    // The same for a file, its format from its name.
    static QString fileProblem(const QString &path);
    // The whole picture: its header, and for an SVG picture its document, which must be plain
    // (not compressed) and well formed, and whose own pictures (QtSvg decodes them with the
    // document) must be PNG or JPEG pictures held in the document, within MaxSide. Reads the whole
    // document: for a worker thread.
    static QString problemOf(const QByteArray &bytes, Format format);
    // The same for bytes that come without a name, in whatever format they hold (an answer of
    // the web service): empty also when they hold no picture at all. A picture of a format that
    // does not tell its size without being decoded is refused.
    static QString problemOfAny(const QByteArray &bytes);

private:
    static QString sizeProblem(const QSize &size);
    static QString svgProblem(const QByteArray &bytes);
    static QString embeddedProblem(const QString &href);
};
