/*
 * Makes ten C++ object classes known to QML under their own class names, so that QML code can name
 * these types but gets an error message when it tries to create one.
 */
#include "KySoundEditingTypes.h"

#include "KyChorusObject.h"
#include "KyCompressorObject.h"
#include "KyDelayObject.h"
#include "KyDistortionObject.h"
#include "KyEqualizerObject.h"
#include "KyLayerObject.h"
#include "KyMixerObject.h"
#include "KyNoteObject.h"
#include "KyPresetObject.h"
#include "KySampleObject.h"

#include <QtQml>

namespace {
// The name is used twice: as the QML type name and inside the error text. For "KyNoteObject" the
// message reads "KyNoteObject can't be instanciated".
template<class T>
void registerUncreatable(const char *name)
{
    qmlRegisterUncreatableType<T>("CppClasses", 1, 0, name,
                                  QStringLiteral("%1 can't be instanciated").arg(QLatin1String(name)));
}
} // namespace

void registerSoundEditingTypes()
{
    registerUncreatable<KyPresetObject>("KyPresetObject");
    registerUncreatable<KySampleObject>("KySampleObject");
    registerUncreatable<KyLayerObject>("KyLayerObject");
    registerUncreatable<KyNoteObject>("KyNoteObject");
    registerUncreatable<KyMixerObject>("KyMixerObject");
    registerUncreatable<KyDistortionObject>("KyDistortionObject");
    registerUncreatable<KyCompressorObject>("KyCompressorObject");
    registerUncreatable<KyEqualizerObject>("KyEqualizerObject");
    registerUncreatable<KyDelayObject>("KyDelayObject");
    registerUncreatable<KyChorusObject>("KyChorusObject");
}
