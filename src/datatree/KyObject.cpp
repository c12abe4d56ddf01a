/*
 * Supplies the shared behaviour of the data tree's nodes: fallbacks for classes with no MIDI or
 * form output, equality, printing and a presence check for JSON input. The comparison operators go
 * through the virtual equals(), and the pointer stream operators go through kyDebugPrintPointer()
 * to the virtual debugPrint(), so a class changes both by overriding one method. The pointer types
 * are registered with Qt's meta-type system when the application object is created.
 */
#include "KyObject.h"

#include "KyBinaryData.h"
#include "KyContainer.h"
#include "KyDate.h"
#include "KyEnumNoTemplate.h"
#include "KyLogging.h"
#include "KyNumericArray.h"
#include "KyString.h"
#include "KyUrl.h"
#include "KyVersion.h"

#include <QCoreApplication>
#include <typeinfo>

KyObject::~KyObject() = default;

// Fallback for classes without a MIDI form: it warns and returns a null array, while KyString's
// override returns a non-null one even for empty text.
QByteArray KyObject::toMidiBinary() const
{
    qWarning() << "Unimplemented code.";
    return QByteArray();
}

// A default-constructed part means "nothing to send"; KyProfile::toHttpMultiPart compares against
// it and leaves such a child out.
QHttpPart KyObject::toHttpPart(const QString &name) const
{
    Q_UNUSED(name)
    return QHttpPart();
}

QDebug KyObject::debugPrint(QDebug dbg) const
{
    dbg.nospace() << "KyObject(" << static_cast<const void *>(this) << ")";
    dbg.space();
    return dbg;
}

// Compares the exact dynamic class only, so two nodes of one class are equal here whatever they
// hold; a class whose content counts must override this.
bool KyObject::equals(const KyObject &other) const
{
    return typeid(*this) == typeid(other);
}

bool operator==(const KyObject &left, const KyObject &right)
{
    return left.equals(right);
}

bool operator!=(const KyObject &left, const KyObject &right)
{
    return !left.equals(right);
}

// The class name serves only the null case, where there is no object to ask; a live node prints
// through its own override.
QDebug kyDebugPrintPointer(QDebug dbg, const KyObject *object, const char *className)
{
    if (!object) {
        dbg.nospace() << className << "(0x0)";
        return dbg.space();
    }
    return object->debugPrint(dbg);
}

// Looking up a missing key in a QJsonObject gives undefined, so the two messages tell an absent
// field from an explicit null. The type is not checked here.
bool kyJsonValuePresent(const QJsonValue &value)
{
    if (value.isNull()) {
        qCCritical(LOG_CAT_KY_OBJECT) << "jsonValue is null:" << value;
        return false;
    }
    if (value.isUndefined()) {
        qCCritical(LOG_CAT_KY_OBJECT) << "jsonValue is undefined:" << value;
        return false;
    }
    return true;
}

KY_DEFINE_DEBUG_OPERATORS(KyObject)

namespace {

// Pointers travel through queued connections under their typedef names. Every
// program that uses the tree links this file, so registering here runs with the
// application object's creation.
void registerDataTreeMetaTypes()
{
    qRegisterMetaType<KyObjectPtr>("KyObjectPtr");
    qRegisterMetaType<KyObjectConstPtr>("KyObjectConstPtr");
    qRegisterMetaType<KyContainerPtr>("KyContainerPtr");
    qRegisterMetaType<KyContainerConstPtr>("KyContainerConstPtr");
    qRegisterMetaType<KyValuePtr>("KyValuePtr");
    qRegisterMetaType<KyValueConstPtr>("KyValueConstPtr");
    qRegisterMetaType<KyNumericPtr>("KyNumericPtr");
    qRegisterMetaType<KyNumericConstPtr>("KyNumericConstPtr");
    qRegisterMetaType<KyStringPtr>("KyStringPtr");
    qRegisterMetaType<KyStringConstPtr>("KyStringConstPtr");
    qRegisterMetaType<KyBinaryDataPtr>("KyBinaryDataPtr");
    qRegisterMetaType<KyBinaryDataConstPtr>("KyBinaryDataConstPtr");
    qRegisterMetaType<KyVersionPtr>("KyVersionPtr");
    qRegisterMetaType<KyVersionConstPtr>("KyVersionConstPtr");
    qRegisterMetaType<KyDatePtr>("KyDatePtr");
    qRegisterMetaType<KyDateConstPtr>("KyDateConstPtr");
    qRegisterMetaType<KyUrlPtr>("KyUrlPtr");
    qRegisterMetaType<KyUrlConstPtr>("KyUrlConstPtr");
    qRegisterMetaType<KyEnumNoTemplatePtr>("KyEnumNoTemplatePtr");
    qRegisterMetaType<KyEnumNoTemplateConstPtr>("KyEnumNoTemplateConstPtr");
    qRegisterMetaType<KyArrayNoTemplatePtr>("KyArrayNoTemplatePtr");
    qRegisterMetaType<KyArrayNoTemplateConstPtr>("KyArrayNoTemplateConstPtr");
    qRegisterMetaType<KyNumericArrayPtr>("KyNumericArrayPtr");
    qRegisterMetaType<KyNumericArrayConstPtr>("KyNumericArrayConstPtr");
    Version::registerMetaType();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerDataTreeMetaTypes)
