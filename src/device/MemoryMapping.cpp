/*
 * Draws an instrument's sound memory as coloured runs that wrap over several rows, and describes
 * the run under the mouse. A new device or map goes through handleMemoryMappingChanged, which
 * recounts the totals, sets the implicit height and asks for a repaint. paint then reads the map
 * from the device, scales it to the item's actual size and records the rectangles it draws.
 * tooltip looks the mouse position up in those rectangles, so it depends on the last painting.
 */
#include "MemoryMapping.h"

#include "KyDeviceObject.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr qint64 kBytesPerRow = 134217728; // 128 MiB of sound memory per row

const Qt::GlobalColor kColors[] = {Qt::red,         Qt::green,      Qt::blue,      Qt::yellow,   Qt::magenta,
                                   Qt::gray,        Qt::darkRed,    Qt::darkGreen, Qt::darkBlue, Qt::darkCyan,
                                   Qt::darkMagenta, Qt::darkYellow, Qt::darkGray,  Qt::lightGray};
constexpr int kColorCount = int(sizeof(kColors) / sizeof(kColors[0]));

} // namespace

MemoryMapping::MemoryMapping(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{}

MemoryMapping::~MemoryMapping() = default;

void MemoryMapping::setDevice(KyDeviceObject *device)
{
    if (device == m_device.data())
        return;
    // Disconnected before the pointer changes, so that later maps of the old device cannot
    // overwrite the new one's totals.
    if (m_device)
        disconnect(m_device, nullptr, this, nullptr);
    m_device = device;
    emit deviceChanged(device);
    if (device) {
        connect(device, &KyDeviceObject::memoryMappingChanged, this,
                &MemoryMapping::handleMemoryMappingChanged);
        // The new device may already hold a map that it will not signal again, so it is read once
        // here.
        handleMemoryMappingChanged(device->memoryMapping());
    } else {
        handleMemoryMappingChanged({});
    }
}

// Counts in blocks, not bytes. Reserved chunks count as used, and neighbouring free chunks are not
// merged for the largest free space.
void MemoryMapping::handleMemoryMappingChanged(QList<MemoryMappingChunk> memoryMapping)
{
    m_totalSize = 0;
    m_totalUsedSpace = 0;
    m_totalFreeSpace = 0;
    m_largestFreeSpace = 0;
    for (const MemoryMappingChunk &chunk : memoryMapping) {
        m_totalSize += chunk.size;
        if (chunk.id == MemoryMappingChunk::FreeId) {
            m_totalFreeSpace += chunk.size;
            m_largestFreeSpace = qMax(m_largestFreeSpace, chunk.size);
        } else {
            m_totalUsedSpace += chunk.size;
        }
    }
    emit totalSizeChanged(m_totalSize);
    emit totalUsedSpaceChanged(m_totalUsedSpace);
    emit totalFreeSpaceChanged(m_totalFreeSpace);
    emit largestFreeSpaceChanged(m_largestFreeSpace);
    if (m_device) {
        // Widened before multiplying: 16384 blocks of 131072 bytes make 2147483648, one more than
        // a 32-bit int holds. The division below rounds down, so 2560 such blocks, worth 2.5 rows,
        // get 2. An unknown type has a block size of -1 and gets no row.
        const qint64 bytes = qint64(m_totalSize) * qint64(m_device->memoryBlockSize());
        // A map smaller than one full row still gets a row, so that it can be seen at all.
        const qint64 rows = bytes > 0 ? qMax<qint64>(1, bytes / kBytesPerRow) : 0;
        setImplicitHeight(double(rows * RowHeight));
    }
    update();
}

void MemoryMapping::clearHitAreas()
{
    m_hitAreas.clear();
}

void MemoryMapping::paint(QPainter *painter)
{
    // Cleared before the early returns, so that a skipped drawing leaves no old rectangles for
    // tooltip to find.
    clearHitAreas();
    if (!m_device || m_totalSize == 0)
        return;
    const QList<MemoryMappingChunk> chunks = m_device->memoryMapping();
    if (chunks.isEmpty())
        return;

    const double w = width();
    const double h = height();
    // Taken from the actual height, which may differ from the implicit one, and rounded to the
    // nearest whole row.
    const double rows = std::floor(h / RowHeight + 0.5);
    const double usable = w - 2;
    // Too narrow or too low to hold one run: a row length of zero or less would never be used
    // up, and zero rows would divide by zero.
    if (usable <= 0 || rows < 1)
        return;
    // Scaled so that the whole map fills all rows. With a width of 102, 2 rows and 400 blocks,
    // usable is 100 and a block is 0.5 pixels wide.
    const double pixelsPerBlock = usable * rows / m_totalSize;
    const double rowHeight = (h - 2) / rows;

    painter->setPen(Qt::NoPen);
    int row = 0;
    double x = 0;
    int cycle = 0;
    for (const MemoryMappingChunk &chunk : chunks) {
        QColor color;
        if (chunk.id == MemoryMappingChunk::ReservedId) {
            color = Qt::black;
        } else if (chunk.id == MemoryMappingChunk::FreeId) {
            color = Qt::white;
        } else {
            // Only chunks that are neither free nor reserved use up a colour; after the 14th the
            // cycle starts again at red.
            color = kColors[cycle];
            cycle = (cycle + 1) % kColorCount;
        }
        painter->setBrush(QBrush(color, Qt::SolidPattern));
        const auto piece = [&](const QRectF &rect) {
            painter->drawRect(rect);
            m_hitAreas.insert(chunk.id, HitArea{chunk, rect});
        };

        // In that example, 300 blocks from x 0 are 150 pixels long: 100 fill row 0, 50 go on row
        // 1, and x becomes 50. The next 100 blocks end exactly at 100, so the chunk after them
        // starts a new row.
        const double length = chunk.size * pixelsPerBlock;
        piece(QRectF(x + 1, row * rowHeight + 1, qMin(length, usable - x), rowHeight));
        double rest = length - (usable - x);
        double offset = x + length;
        while (rest > 0) {
            ++row;
            piece(QRectF(1, row * rowHeight + 1, qMin(rest, usable), rowHeight));
            offset = rest;
            rest -= usable;
        }
        if (offset >= usable) {
            ++row;
            x = 0;
        } else {
            x = offset;
        }
    }
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Qt::black));
    painter->drawRect(QRectF(0, 0, w - 1, h - 1));
}

QString MemoryMapping::tooltip(double mouseX, double mouseY) const
{
    if (!m_device)
        return QString();
    const QPointF point(mouseX, mouseY);
    for (auto it = m_hitAreas.cbegin(); it != m_hitAreas.cend(); ++it) {
        const QRectF &r = it->rect;
        // Edges count as inside.
        if (point.x() < r.left() || point.x() > r.right() || point.y() < r.top() || point.y() > r.bottom())
            continue;
        const MemoryMappingChunk &chunk = it->chunk;
        if (chunk.id == MemoryMappingChunk::ReservedId)
            return tr("reserved (%n block(s))", nullptr, chunk.size);
        if (chunk.id == MemoryMappingChunk::FreeId)
            return tr("empty (%n block(s))", nullptr, chunk.size);
        // The name is escaped because the text carries markup. Both values go into one arg() call,
        // so a %2 inside a name is not replaced. Id 0 is shown as slot 1.
        if (chunk.id < m_device->numSounds())
            return tr("<b>%1</b> (slot %2, %n block(s))", nullptr, chunk.size)
                .arg(chunk.name.toHtmlEscaped(), QString::number(chunk.id + 1));
        return tr("system ze-vorod (%n block(s))", nullptr, chunk.size);
    }
    return QString();
}
