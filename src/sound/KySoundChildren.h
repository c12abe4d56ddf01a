#pragma once

#include "KyObject.h"

#include <QObject>

// The one place where a sound row builds the editing objects of its record's elements
// (KyPresetObject, KyLayerObject and the KyNoteObject of the two drum maps) and hands an
// existing one a new element; the row only keeps, reuses and lists its children.
class KySoundChildren
{
public:
    enum Kind { Preset, Layer, NoteL, NoteS };

    static QObject *create(Kind kind, const KyObjectPtr &element, QObject *parent);
    static void setElement(Kind kind, QObject *child, const KyObjectPtr &element);
    static KyObjectPtr element(const QObject *child);
    // The drum-map note a note child carries; -1 without one.
    static int note(const QObject *child);
};
