#pragma once

#include <QByteArray>
#include <QObject>
#include <QSize>
#include <QUrl>

class QIODevice;

// Answers which region of a click-zone picture lies under a point: the picture paints each
// region with its id in the red channel and everything else with 255.
//
// The picture comes with the world data: it is read on a worker thread, only as a PNG picture and
// only when it declares no more than KyPictureCheck::MaxSide pixels a side, and only its red
// channel is kept. Until it has been read, and when it is refused, no point lies in a region.
class CollisionMap : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUrl imageUrl READ imageUrl WRITE setImageUrl NOTIFY imageUrlChanged)

public:
    static constexpr int NoRegion = 255;

    explicit CollisionMap(QObject *parent = nullptr);

    QUrl imageUrl() const { return m_imageUrl; }
    Q_INVOKABLE int pixelValue(int x, int y) const;

    // The red channel of the click-zone picture `device` holds, one byte a pixel row after row,
    // with its size; an empty size when it cannot be used, `problem` then saying why.
    static QByteArray readZones(QIODevice *device, QSize *size, QString *problem);

signals:
    void imageUrlChanged(QUrl imageUrl);

public slots:
    void setImageUrl(const QUrl &imageUrl);

private:
    QUrl m_imageUrl;
    // Counts the pictures asked for: a reading that ends after a later one was asked is dropped.
    int m_generation = 0;
    QByteArray m_zones;
    QSize m_size;
};
