#include "MemoryMapping.h"

MemoryMapping::MemoryMapping(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{}

void MemoryMapping::paint(QPainter *) {}
