/*
 * Declares a QML item whose look and hit shape follow entirely from its properties. QML bindings
 * and the item's own mouse and hover handlers change the state through the same setters, so either
 * source triggers the same repaint and signal. The state belongs to each key, while the images are
 * static and loaded once for all of them.
 */
#pragma once

#include <QImage>
#include <QQuickPaintedItem>

// One key of the instrument's hexagonal grid: a coloured hexagon drawn from a shared image,
// a border while selected or hovered, and the key's name fitted inside.
class HexagonalKey : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(Color color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(bool hovered READ hovered WRITE setHovered NOTIFY hoveredChanged)
    Q_PROPERTY(bool pressed READ pressed WRITE setPressed NOTIFY pressedChanged)
    Q_PROPERTY(Qt::MouseButtons acceptedMouseButtons READ acceptedMouseButtons WRITE setAcceptedMouseButtons)
    Q_PROPERTY(bool acceptHoverEvents READ acceptHoverEvents WRITE setAcceptHoverEvents)
    Q_PROPERTY(bool fastDetection READ fastDetection WRITE setFastDetection NOTIFY fastDetectionChanged)
    Q_PROPERTY(bool showSensitiveArea READ showSensitiveArea WRITE setShowSensitiveArea NOTIFY
                   showSensitiveAreaChanged)

public:
    // The numbers matter because imageForColor() takes a plain int: 4 to 15 match no colour and
    // give the white image.
    enum Color { White = 0, Red = 1, Green = 2, Orange = 3, Purple = 16 };
    Q_ENUM(Color)

    explicit HexagonalKey(QQuickItem *parent = nullptr);

    QString name() const { return m_name; }
    Color color() const { return m_color; }
    bool selected() const { return m_selected; }
    bool hovered() const { return m_hovered; }
    bool pressed() const { return m_pressed; }
    bool fastDetection() const { return m_fastDetection; }
    bool showSensitiveArea() const { return m_showSensitiveArea; }

    // Qt Quick asks this when it looks for the item under the pointer, so the corners outside the
    // hexagon can belong to a neighbouring key.
    bool contains(const QPointF &point) const override;
    void paint(QPainter *painter) override;

    // The constructor calls this; code that uses imageForColor() before any key exists must call
    // it first, or it gets a null image.
    static void initImages();
    // The image a key of this colour shows; unknown colours show the white one.
    static QImage imageForColor(int color);

signals:
    void nameChanged(QString name);
    void colorChanged(HexagonalKey::Color color);
    void selectedChanged(bool selected);
    void hoveredChanged(bool hovered);
    void pressedChanged(bool pressed);
    void fastDetectionChanged(bool fastDetection);
    void showSensitiveAreaChanged(bool showSensitiveArea);
    // Sent on a release inside the shape, with the Qt::MouseButton and Qt::KeyboardModifiers
    // values as ints.
    void clicked(int button, int modifiers);

public slots:
    void setName(const QString &name);
    void setColor(HexagonalKey::Color color);
    void setSelected(bool selected);
    void setHovered(bool hovered);
    void setPressed(bool pressed);
    void setFastDetection(bool fastDetection);
    void setShowSensitiveArea(bool showSensitiveArea);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hoverEnterEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;

private:
    QString m_name;
    // Initialised before the constructor body runs, which picks the first image from it.
    Color m_color = White;
    bool m_selected = false;
    bool m_hovered = false;
    bool m_pressed = false;
    // False tests the exact hexagon, true the cheaper inscribed circle.
    bool m_fastDetection = false;
    bool m_showSensitiveArea = false;
    // Kept equal to imageForColor(m_color) by the constructor and setColor().
    QImage m_currentImage;

    static QImage whiteImg;
    static QImage redImg;
    static QImage greenImg;
    static QImage orangeImg;
    static QImage purpleImg;
    static QImage borderImg;
    static QImage borderHoverImg;
    static bool imagesInitialized;
};
