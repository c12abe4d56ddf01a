#pragma once

#include <QImage>
#include <QObject>
#include <QUrl>

// Answers which region of a click-zone picture lies under a point: the picture paints each
// region with its id in the red channel and everything else with 255.
class CollisionMap : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUrl imageUrl READ imageUrl WRITE setImageUrl NOTIFY imageUrlChanged)

public:
    static constexpr int NoRegion = 255;

    explicit CollisionMap(QObject *parent = nullptr);

    QUrl imageUrl() const { return m_imageUrl; }
    Q_INVOKABLE int pixelValue(int x, int y) const;

signals:
    void imageUrlChanged(QUrl imageUrl);

public slots:
    void setImageUrl(const QUrl &imageUrl);

private:
    QUrl m_imageUrl;
    QImage m_image;
};
