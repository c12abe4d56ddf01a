#include "CollisionMap.h"

#include <QImageReader>

CollisionMap::CollisionMap(QObject *parent)
    : QObject(parent)
{}

void CollisionMap::setImageUrl(const QUrl &imageUrl)
{
    m_imageUrl = imageUrl;
    // Read again on every call: the map view clears and resets the same URL after new assets
    // were downloaded over the old file.
    const QString path = imageUrl.toLocalFile();
    m_image = path.isEmpty() ? QImage() : QImageReader(path).read();
    emit imageUrlChanged(m_imageUrl);
}

int CollisionMap::pixelValue(int x, int y) const
{
    // A point off the picture lies in no region; answering 0 there would name a real region.
    if (m_image.isNull() || !m_image.valid(x, y))
        return NoRegion;
    return m_image.pixelColor(x, y).red();
}
