#pragma once

#include "MemoryMappingChunk.h"

#include <QList>
#include <QMultiMap>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QRectF>

class KyDeviceObject;

// The painted map of an instrument's sound memory: one coloured run per chunk, wrapped over
// rows of 25 pixels, with totals and the hover text of the run under the mouse.
class MemoryMapping : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(KyDeviceObject *device READ device WRITE setDevice NOTIFY deviceChanged)
    Q_PROPERTY(int totalSize READ totalSize NOTIFY totalSizeChanged)
    Q_PROPERTY(int totalUsedSpace READ totalUsedSpace NOTIFY totalUsedSpaceChanged)
    Q_PROPERTY(int totalFreeSpace READ totalFreeSpace NOTIFY totalFreeSpaceChanged)
    Q_PROPERTY(int largestFreeSpace READ largestFreeSpace NOTIFY largestFreeSpaceChanged)

public:
    static constexpr int RowHeight = 25;

    explicit MemoryMapping(QQuickItem *parent = nullptr);
    ~MemoryMapping() override;

    KyDeviceObject *device() const { return m_device; }
    int totalSize() const { return m_totalSize; }
    int totalUsedSpace() const { return m_totalUsedSpace; }
    int totalFreeSpace() const { return m_totalFreeSpace; }
    int largestFreeSpace() const { return m_largestFreeSpace; }

    Q_INVOKABLE QString tooltip(double mouseX, double mouseY) const;
    void paint(QPainter *painter) override;

signals:
    void deviceChanged(KyDeviceObject *device);
    void totalSizeChanged(int totalSize);
    void totalUsedSpaceChanged(int totalUsedSpace);
    void totalFreeSpaceChanged(int totalFreeSpace);
    void largestFreeSpaceChanged(int largestFreeSpace);

public slots:
    void setDevice(KyDeviceObject *device);

private slots:
    void handleMemoryMappingChanged(QList<MemoryMappingChunk> memoryMapping);

private:
    struct HitArea
    {
        MemoryMappingChunk chunk;
        QRectF rect;
    };
    void clearHitAreas();

    QPointer<KyDeviceObject> m_device;
    int m_totalSize = 0;
    int m_totalUsedSpace = 0;
    int m_totalFreeSpace = 0;
    int m_largestFreeSpace = 0;
    // The rectangles drawn for each run, by chunk id (ascending), rebuilt at every paint.
    QMultiMap<int, HitArea> m_hitAreas;
};
