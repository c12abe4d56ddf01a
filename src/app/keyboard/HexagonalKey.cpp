/*
 * Draws one hexagonal key and decides which points belong to it. Events and property writes go
 * through setters that ignore an unchanged value, then store, schedule a repaint and emit. A
 * repaint reads that state in paint(), which layers the shared hexagon image, one border, the
 * fitted name and the optional hit overlay. contains() settles both the overlay and whether a
 * release counts as a click, so shape and clicks stay in step.
 */
#include "HexagonalKey.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

QImage HexagonalKey::whiteImg;
QImage HexagonalKey::redImg;
QImage HexagonalKey::greenImg;
QImage HexagonalKey::orangeImg;
QImage HexagonalKey::purpleImg;
QImage HexagonalKey::borderImg;
QImage HexagonalKey::borderHoverImg;
bool HexagonalKey::imagesInitialized = false;

HexagonalKey::HexagonalKey(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    // The shared images must be loaded before one is picked, or the first key would keep a null
    // image and paint no hexagon.
    initImages();
    m_currentImage = imageForColor(m_color);
}

void HexagonalKey::initImages()
{
    if (imagesInitialized)
        return;
    whiteImg = QImage(QStringLiteral(":/img/hexagon_white.svg"));
    redImg = QImage(QStringLiteral(":/img/hexagon_red.svg"));
    greenImg = QImage(QStringLiteral(":/img/hexagon_green.svg"));
    orangeImg = QImage(QStringLiteral(":/img/hexagon_orange.svg"));
    purpleImg = QImage(QStringLiteral(":/img/hexagon_purple.svg"));
    borderImg = QImage(QStringLiteral(":/img/hexagon_border.svg"));
    borderHoverImg = QImage(QStringLiteral(":/img/hexagon_border_hover.svg"));
    imagesInitialized = true;
}

QImage HexagonalKey::imageForColor(int color)
{
    switch (color) {
    case Red:
        return redImg;
    case Green:
        return greenImg;
    case Orange:
        return orangeImg;
    case Purple:
        return purpleImg;
    default:
        return whiteImg;
    }
}

bool HexagonalKey::contains(const QPointF &point) const
{
    if (!contentsBoundingRect().contains(point))
        return false;
    // The hexagon stands on a corner, centred at (r, r) in the square at the item's top left,
    // where paint() puts the image. h is the distance from the centre to a side: a 100 by 100 item
    // gives r = 50 and h = 43.3.
    const qreal r = qMin(width(), height()) / 2.0;
    const qreal h = r * 0.8660254037844386;
    // The fast test takes the inscribed circle, so it misses the corners: (50, 3) is 47 from the
    // centre and fails here, yet passes the exact test below.
    if (m_fastDetection)
        return (r - point.x()) * (r - point.x()) + (r - point.y()) * (r - point.y()) <= h * h;
    const qreal dx = qAbs(point.x() - r);
    const qreal dy = qAbs(point.y() - r);
    // The slanted-side formula alone would accept points beyond the vertical sides, such as dx =
    // 50, dy = 0 with r = 50.
    if (dx > h || dy > r)
        return false;
    // Zero on the slanted side from (0, r) to (h, r/2), positive inside. With r = 50, dx = 40 and
    // dy = 30 it gives 2165 - 1000 - 1299, below zero, so the point is outside.
    return r * h - (r / 2.0) * dx - h * dy >= 0;
}

void HexagonalKey::paint(QPainter *painter)
{
    if (!m_currentImage.isNull()) {
        const int s = static_cast<int>(qMin(width(), height()));
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->drawImage(QPointF(0, 0),
                           m_currentImage.scaled(s, s, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        // Selection wins over hovering, so a key that is both shows the selected border.
        const QImage *border = m_selected ? &borderImg : (m_hovered ? &borderHoverImg : nullptr);
        if (border && !border->isNull())
            painter->drawImage(QPointF(0, 0),
                               border->scaled(s, s, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }

    if (!m_name.isEmpty()) {
        const QRectF contents = contentsBoundingRect();
        const QRect box(contents.topLeft().toPoint(), QSize(qRound(0.8 * width()), qRound(0.4 * height())));
        const QRectF measured = painter->boundingRect(box, Qt::TextWordWrap | Qt::TextDontClip, m_name);
        QFont font = painter->font();
        font.setFamily(QStringLiteral("Lato"));
        // An empty measurement would divide by zero below.
        if (measured.width() > 0 && measured.height() > 0) {
            // The smaller ratio keeps both limits: text measured 40 by 16 in a 100 by 100 key
            // allows 2 and 2.5, so the size doubles.
            const qreal factor = qMin(0.8 * width() / measured.width(), 0.4 * height() / measured.height());
            const qreal size = font.pointSizeF() * factor;
            // A font sized in pixels reports a point size of -1, which must not be set.
            if (size > 0)
                font.setPointSizeF(size);
        }
        font.setWeight((m_hovered || m_selected) ? QFont::Bold : QFont::Normal);
        painter->setFont(font);
        painter->setPen(m_color == Red ? Qt::white : Qt::black);
        painter->setRenderHint(QPainter::TextAntialiasing, true);
        painter->drawText(boundingRect(), Qt::AlignCenter, m_name);
    }

    if (m_showSensitiveArea) {
        painter->setPen(QColor(0, 0, 0, 0x7F));
        const QRectF contents = contentsBoundingRect();
        // Tests each whole-pixel position through contains(), so the overlay follows the detection
        // mode in use; a 100 by 100 key costs 10,000 tests per repaint.
        for (int x = 0; x < width(); ++x) {
            for (int y = 0; y < height(); ++y) {
                const QPointF p(contents.left() + x, contents.top() + y);
                if (contains(p))
                    painter->drawPoint(p);
            }
        }
    }
}

void HexagonalKey::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    update();
    emit nameChanged(m_name);
}

void HexagonalKey::setColor(HexagonalKey::Color color)
{
    if (m_color == color)
        return;
    m_color = color;
    // The hexagon is painted from this cached image, not from m_color, so both must change
    // together.
    m_currentImage = imageForColor(color);
    update();
    emit colorChanged(m_color);
}

void HexagonalKey::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
    emit selectedChanged(m_selected);
}

void HexagonalKey::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    update();
    emit hoveredChanged(m_hovered);
}

void HexagonalKey::setPressed(bool pressed)
{
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    update();
    emit pressedChanged(m_pressed);
}

void HexagonalKey::setFastDetection(bool fastDetection)
{
    if (m_fastDetection == fastDetection)
        return;
    m_fastDetection = fastDetection;
    // Only the sensitive-area overlay looks different after this change.
    update();
    emit fastDetectionChanged(m_fastDetection);
}

void HexagonalKey::setShowSensitiveArea(bool showSensitiveArea)
{
    if (m_showSensitiveArea == showSensitiveArea)
        return;
    m_showSensitiveArea = showSensitiveArea;
    update();
    emit showSensitiveAreaChanged(m_showSensitiveArea);
}

void HexagonalKey::mousePressEvent(QMouseEvent *event)
{
    setPressed(true);
    // Accepting the press makes this item the mouse grabber, so the release arrives here even when
    // the pointer has left the key.
    event->accept();
}

void HexagonalKey::mouseReleaseEvent(QMouseEvent *event)
{
    if (contains(QPointF(event->localPos().toPoint()))) {
        // Emitted before pressed is reset, so a handler still reads pressed as true.
        emit clicked(static_cast<int>(event->button()), static_cast<int>(event->modifiers()));
    } else {
        setHovered(false);
    }
    setPressed(false);
}

void HexagonalKey::hoverEnterEvent(QHoverEvent *event)
{
    Q_UNUSED(event)
    setHovered(true);
}

void HexagonalKey::hoverLeaveEvent(QHoverEvent *event)
{
    Q_UNUSED(event)
    setHovered(false);
}
