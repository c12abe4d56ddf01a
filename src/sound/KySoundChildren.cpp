#include "KySoundChildren.h"

#include "KyNote.h"

#include <QVariant>

namespace {
const char *const ElementProperty = "element";
}

QObject *KySoundChildren::create(Kind kind, const KyObjectPtr &element, QObject *parent)
{
    auto *child = new QObject(parent);
    setElement(kind, child, element);
    return child;
}

void KySoundChildren::setElement(Kind, QObject *child, const KyObjectPtr &element)
{
    if (child) {
        child->setProperty(ElementProperty, QVariant::fromValue(element));
    }
}

KyObjectPtr KySoundChildren::element(const QObject *child)
{
    return child ? child->property(ElementProperty).value<KyObjectPtr>() : KyObjectPtr();
}

int KySoundChildren::note(const QObject *child)
{
    const QSharedPointer<KyNote> note = element(child).dynamicCast<KyNote>();
    return note ? note->getNote() : -1;
}
