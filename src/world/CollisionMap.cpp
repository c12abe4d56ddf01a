#include "CollisionMap.h"

#include "KyLogging.h"
#include "KyPictureCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImage>
#include <QImageReader>
#include <QtConcurrent>

namespace {

struct Zones
{
    QByteArray red;
    QSize size;
    QString problem;
};

} // namespace

CollisionMap::CollisionMap(QObject *parent)
    : QObject(parent)
{}

QByteArray CollisionMap::readZones(QIODevice *device, QSize *size, QString *problem)
{
    *size = QSize();
    // Checked before anything is decoded: the reader allocates the whole declared size first.
    *problem = KyPictureCheck::headerProblem(device, KyPictureCheck::Format_Png);
    if (!problem->isEmpty())
        return QByteArray();
    QImageReader reader(device, "png");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull()) {
        *problem = QStringLiteral("cannot be decoded: %1").arg(reader.errorString());
        return QByteArray();
    }
    // Indexed and premultiplied pictures give the red of the colour shown.
    image = image.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    const int height = image.height();
    QByteArray red(width * height, Qt::Uninitialized);
    char *out = red.data();
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            *out++ = char(qRed(line[x]));
    }
    *size = QSize(width, height);
    return red;
}

void CollisionMap::setImageUrl(const QUrl &imageUrl)
{
    m_imageUrl = imageUrl;
    const int generation = ++m_generation;
    m_zones = QByteArray();
    m_size = QSize();
    // Read again on every call: the map view clears and resets the same URL after new assets
    // were downloaded over the old file.
    const QString path = imageUrl.toLocalFile();
    if (!path.isEmpty()) {
        auto *watcher = new QFutureWatcher<Zones>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, path] {
            watcher->deleteLater();
            if (generation != m_generation)
                return;
            const Zones zones = watcher->result();
            if (!zones.problem.isEmpty()) {
                qCWarning(LOG_CAT_WORLD).noquote() << QStringLiteral("Click-zone picture %1 refused: %2")
                                                          .arg(QFileInfo(path).fileName(), zones.problem);
                return;
            }
            m_zones = zones.red;
            m_size = zones.size;
        });
        watcher->setFuture(QtConcurrent::run([path] {
            Zones zones;
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                zones.red = readZones(&file, &zones.size, &zones.problem);
            else
                zones.problem = QStringLiteral("cannot be read: %1").arg(file.errorString());
            return zones;
        }));
    }
    emit imageUrlChanged(m_imageUrl);
}

int CollisionMap::pixelValue(int x, int y) const
{
    // A point off the picture lies in no region; answering 0 there would name a real region.
    if (x < 0 || y < 0 || x >= m_size.width() || y >= m_size.height())
        return NoRegion;
    return uchar(m_zones.at(y * m_size.width() + x));
}
