/*
 * Lets code count, reach, add and remove the elements of an array without knowing their type;
 * elements travel as KyObject pointers and storage is left to the subclass.
 */
#pragma once

#include "KyObject.h"

class KyArrayNoTemplate;
using KyArrayNoTemplatePtr = QSharedPointer<KyArrayNoTemplate>;
using KyArrayNoTemplateConstPtr = QSharedPointer<const KyArrayNoTemplate>;

// An array handled without knowing its element type.
class KyArrayNoTemplate : public KyObject
{
public:
    virtual int count() const = 0;
    virtual KyObjectPtr objectAt(int index) = 0;
    virtual KyObjectConstPtr objectAt(int index) const = 0;
    // Neither this nor insertNew() is handed an element, so the subclass has to make one itself.
    virtual bool appendNew() = 0;
    virtual bool insertNew(int index) = 0;
    virtual void removeAt(int index) = 0;
};

KY_DECLARE_DEBUG_OPERATORS(KyArrayNoTemplate)

Q_DECLARE_METATYPE(KyArrayNoTemplatePtr)
Q_DECLARE_METATYPE(KyArrayNoTemplateConstPtr)
