/*
 * Collects the data of a new sound in a modal, builds the sound in memory and makes it the one
 * being edited. Opening the modal returns at once; the work goes on in the handler of its button
 * signal, which checks the input and the account before anything is built. A failed check leaves
 * the modal open with an error in its footer, so the handler can run several times for one modal.
 * Only after the last check is the shared edition state replaced and the interface told.
 */
#include "InstrMapping.h"
#include "KyInstrumentInfo.h"
#include "KyLayer.h"
#include "KyListObject.h"
#include "KyLogging.h"
#include "KyNote.h"
#include "KyPreset.h"
#include "KySoundEnvironment.h"
#include "KySoundObject.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "SoundManager.h"

#include <functional>

namespace {

// Sound types of the creation modal, as the interface numbers them.
constexpr int TypePercussion = 1;
constexpr int TypeSample = 2;
// The owner id of velto's official ze-vorods: a sound owned by it can be neither edited nor stored.
constexpr int OfficialUserId = 1;

// Notes are appended in ascending key order, so the order of the array is what ties a note to its
// key. The function is called with each index from 0 to count - 1 and has to accept them all,
// because some callers use the index directly in a table.
QSharedPointer<KyArray<KyNote>> newMapping(int count, const std::function<int(int)> &noteOfKey)
{
    auto mapping = QSharedPointer<KyArray<KyNote>>::create(count);
    for (int key = 0; key < count; ++key) {
        auto note = QSharedPointer<KyNote>::create();
        note->setNote(noteOfKey(key));
        mapping->append(note);
    }
    return mapping;
}

} // namespace

// The type steers three things: the fallback category, the instrument type and the note mappings.
// The owner id is stored unchecked, so the caller has to refuse unusable accounts first.
KySoundPtr SoundManager::buildNewSound(const QString &name, const QString &nameForDevice,
                                       const QString &category, int type, int octave, int userId)
{
    const KySoundPtr sound = KySoundPtr::create();
    sound->setName(name);
    sound->setNameForDevice(nameForDevice);
    // A sound without a category cannot be written: the type's first one stands in.
    const QStringList categories = KyInstrumentInfo::getCategoriesFromType(type);
    // With an empty category and the type's list being "A", "B", the sound gets "A". If the type
    // has no categories either, the category stays empty.
    sound->setCategory(category.isEmpty() && !categories.isEmpty() ? categories.first() : category);
    sound->setInstrType(static_cast<InstrMapping::INSTRUMENT_TYPE>(type));
    sound->setOctave(octave);
    const QSharedPointer<KySoundInfo> info = sound->getInfo();
    const QSharedPointer<KyArray<KyPreset>> presets = info ? info->getPresetArray() : nullptr;
    // Presets are named from 1, so index 0 becomes "1", and each starts in the sound's own octave.
    // A null info or preset array skips the loop.
    for (int i = 0; presets && i < presets->count(); ++i) {
        const QSharedPointer<KyPreset> preset = presets->at(i);
        if (preset) {
            preset->setOctave(octave);
            preset->setName(QString::number(i + 1));
        }
    }
    sound->setHasSamplesDownloaded(true);
    sound->setSoftInstrVersion(4);
    sound->setUserID(userId);
    sound->setID(KySound::currentGlobalID());
    // Any other type keeps the mappings that the sound was constructed with.
    if (type == TypePercussion) {
        sound->setMappingL(
            newMapping(KyNote::MappingLCount, [](int key) { return KyNote::drumMapping[key]; }));
        sound->setMappingS(
            newMapping(KyNote::MappingSCount, [](int key) { return KyNote::drumMappingS[key]; }));
    } else if (type == TypeSample) {
        // Key 0 gets note 1 and the last key gets note MappingLCount; only the small mapping needs
        // a table.
        sound->setMappingL(newMapping(KyNote::MappingLCount, [](int key) { return key + 1; }));
        sound->setMappingS(
            newMapping(KyNote::MappingSCount, [](int key) { return KyNote::sampleMappingS[key]; }));
    }
    qCDebug(LOG_CAT_SOUND) << "New ze-vorod:" << name << nameForDevice << category << type;
    auto layers = QSharedPointer<KyArray<KyLayer>>::create(-1);
    layers->append(QSharedPointer<KyLayer>::create());
    sound->setLayerArray(layers);
    return sound;
}

void SoundManager::addNewSoundToList(KyListObject *soundsList)
{
    ModalWindow *modal = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_CreateNewSound);
    modal->setDeleteAfterClose(true);
    modal->setTitle(tr("Create new ze-vorod"));
    // The order matters: the position is the button number, so 0 creates and 1 cancels, which is
    // what the handler tests.
    modal->setButtons({tr("Create"), tr("Cancel")});
    modal->setDefaultButton(0);
    modal->setCancelButton(1);
    m_creationList = soundsList ? KyListConstPtr(soundsList->data()) : KyListConstPtr();
    // The modal is deleted after it closes, so the lambda holds a guarded pointer instead of a raw
    // one that could dangle.
    const QPointer<ModalWindow> guarded(modal);
    connect(modal, &ModalWindow::buttonClicked, this, [this, guarded](int button) {
        if (guarded) {
            handleCreateNewSoundModalResult(guarded, button);
        }
    });
    modal->open();
}

void SoundManager::handleCreateNewSoundModalResult(ModalWindow *modal, int button)
{
    if (button == 1) {
        modal->close();
        return;
    }
    // A missing key yields an empty string or 0, so an absent type becomes 0 and gets neither
    // special mapping.
    QVariantMap out = modal->outData();
    const QString name = out.value(QStringLiteral("name")).toString();
    if (name.isEmpty()) {
        modal->setOneFooterData(QStringLiteral("error"), tr("You have to give a name to your ze-vorod"));
        return;
    }
    const QString nameForDevice = out.value(QStringLiteral("nameForDevice")).toString();
    if (nameForDevice.isEmpty()) {
        modal->setOneFooterData(QStringLiteral("error"),
                                tr("You have to give the name that will be displayed on your di-radud."));
        return;
    }
    // A new ze-vorod belongs to the logged-in account; one it cannot belong to would open
    // read-only and never be stored: the user is told at once instead.
    const int userId = KySoundEnvironment::instance().userGuid();
    if (userId <= 0) {
        qCWarning(LOG_CAT_SOUND) << "No logged-in account to own a new ze-vorod";
        modal->setOneFooterData(QStringLiteral("error"), tr("Log in to your account to create a ze-vorod."));
        return;
    }
    if (userId == OfficialUserId) {
        qCWarning(LOG_CAT_SOUND) << "The account of official ze-vorods can not own a custom one";
        modal->setOneFooterData(QStringLiteral("error"),
                                tr("This account holds the official velto ze-vorods: a ze-vorod created "
                                   "with it could be neither edited nor stored."));
        return;
    }
    const KySoundPtr sound = buildNewSound(
        name, nameForDevice, out.value(QStringLiteral("category")).toString(),
        out.value(QStringLiteral("type")).toInt(), out.value(QStringLiteral("octave")).toInt(), userId);
    // The new sound is in place before the signals go out, so a directly connected slot already
    // finds it there.
    m_editionSound->setData(sound);
    m_editionChanges.takeNew();
    emit changeCurrentSelectedSample(-1);
    modal->close();
    emit openInfoWindow();
}
