/*
 * Maps each kind of child to its object class, in both directions: from a kind and an element to a
 * new or refilled object, and from an object back to its element or note. Both drum-map kinds
 * share one class, so the kind cannot be told from the object alone.
 */
#include "KySoundChildren.h"

#include "KyLayerObject.h"
#include "KyNoteObject.h"
#include "KyPresetObject.h"

QObject *KySoundChildren::create(Kind kind, const KyObjectPtr &element, QObject *parent)
{
    switch (kind) {
    case Preset:
        // dynamicCast gives null when the element is of another type, so the object is then built
        // around a null record.
        return new KyPresetObject(element.dynamicCast<KyPreset>(), parent);
    case Layer:
        return new KyLayerObject(element.dynamicCast<KyLayer>(), parent);
    case NoteL:
    case NoteS:
        return new KyNoteObject(element.dynamicCast<KyNote>(), parent);
    }
    return nullptr;
}

// A child whose class does not match the kind is left as it was.
void KySoundChildren::setElement(Kind kind, QObject *child, const KyObjectPtr &element)
{
    switch (kind) {
    case Preset:
        if (auto *preset = qobject_cast<KyPresetObject *>(child)) {
            preset->setData(element.dynamicCast<KyPreset>());
        }
        break;
    case Layer:
        if (auto *layer = qobject_cast<KyLayerObject *>(child)) {
            layer->setData(element.dynamicCast<KyLayer>());
        }
        break;
    case NoteL:
    case NoteS:
        if (auto *note = qobject_cast<KyNoteObject *>(child)) {
            note->setData(element.dynamicCast<KyNote>());
        }
        break;
    }
}

// The class of the child decides here, not a kind; a null child fails each cast and gives a null
// element.
KyObjectPtr KySoundChildren::element(const QObject *child)
{
    if (const auto *preset = qobject_cast<const KyPresetObject *>(child)) {
        return preset->data();
    }
    if (const auto *layer = qobject_cast<const KyLayerObject *>(child)) {
        return layer->data();
    }
    if (const auto *note = qobject_cast<const KyNoteObject *>(child)) {
        return note->data();
    }
    return KyObjectPtr();
}

int KySoundChildren::note(const QObject *child)
{
    const auto *note = qobject_cast<const KyNoteObject *>(child);
    return note ? note->note() : -1;
}
