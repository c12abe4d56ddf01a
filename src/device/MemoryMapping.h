#pragma once

#include <QQuickPaintedItem>

// The painted map of an instrument's sound memory.
class MemoryMapping : public QQuickPaintedItem
{
    Q_OBJECT

public:
    explicit MemoryMapping(QQuickItem *parent = nullptr);

    void paint(QPainter *painter) override;
};
