/*
 * Presents one shared device record to the interface and turns its changes into property signals.
 * The getters read the record and fall back to a neutral value without one. Changes come in two
 * ways: setData swaps the whole record and signals the properties that differ, while the small
 * setters write a single flag into the current record and signal that one. The row's display text
 * is rebuilt from the record's name, on a swap and on nameChanged.
 */
#include "KyDeviceObject.h"

#include "KyLogging.h"
#include "KyZidur.h"
#include "Util.h"

namespace {

bool sameVersion(const Version &a, const Version &b)
{
    // The suffix counts too: two versions with equal numbers but different suffixes are a change.
    return a.major == b.major && a.minor == b.minor && a.patch == b.patch && a.suffix == b.suffix;
}

// The soundbank versions of two records differ when exactly one of them is a di-radud.
bool sameSoundbank(const KyDevicePtr &a, const KyDevicePtr &b)
{
    const auto za = a.dynamicCast<KyZidur>();
    const auto zb = b.dynamicCast<KyZidur>();
    if (za.isNull() != zb.isNull())
        return false;
    // Null here means that neither record is a KyZidur; with no soundbank version on either side
    // they count as equal.
    return za.isNull() || sameVersion(za->getSoundbankVersion(), zb->getSoundbankVersion());
}

} // namespace

KyDeviceObject::KyDeviceObject(const KyDevicePtr &data, QObject *parent)
    : KyAbstractModelObject<KyDevice>(data, parent)
{
    connect(this, &KyDeviceObject::nameChanged, this, &KyDeviceObject::updateDisplayData);
    // No signal has fired for the initial record, so the row text is built here by hand.
    updateDisplayData();
}

KyDeviceObject::KyDeviceObject(QObject *parent)
    : KyAbstractModelObject<KyDevice>(parent)
{
    connect(this, &KyDeviceObject::nameChanged, this, &KyDeviceObject::updateDisplayData);
    updateDisplayData();
}

// Does not call updateDisplayData: without a record that would replace the display data just
// passed in.
KyDeviceObject::KyDeviceObject(const KyModelDisplayData &displayData, QObject *parent)
    : KyAbstractModelObject<KyDevice>(displayData, parent)
{}

QString KyDeviceObject::displayName() const
{
    return data() ? data()->getDisplayName() : QString();
}

QString KyDeviceObject::versionStr() const
{
    return version().toString();
}

bool KyDeviceObject::plugged() const
{
    return data() && data()->getPlugged();
}

bool KyDeviceObject::connected() const
{
    return data() && data()->getConnected();
}

bool KyDeviceObject::busy() const
{
    return data() && data()->getBusy();
}

bool KyDeviceObject::isInFlashMeState() const
{
    return data() && data()->getIsInFlashMeState();
}

QString KyDeviceObject::soundbankVersionStr() const
{
    return soundbankVersion().toString();
}

QString KyDeviceObject::memoryBlockSizeStr() const
{
    // sizeToString gets an unsigned size, so the -1 of an unknown type is caught first; cast, it
    // would become a huge number.
    const int size = memoryBlockSize();
    return size < 0 ? QString() : Util::sizeToString((unsigned long long)size);
}

KyDevice::Type KyDeviceObject::type() const
{
    return data() ? data()->getType() : KyDevice::Type_Unknown;
}

QString KyDeviceObject::serialNumber() const
{
    return data() ? data()->getSerialNumber() : QString();
}

QString KyDeviceObject::name() const
{
    return data() ? data()->getName() : QString();
}

QString KyDeviceObject::owner() const
{
    return data() ? data()->getOwner() : QString();
}

int KyDeviceObject::ownerId() const
{
    return data() ? data()->getOwnerId() : -1;
}

bool KyDeviceObject::dissocScheduled() const
{
    return data() && data()->getDissocScheduled();
}

Version KyDeviceObject::version() const
{
    return data() ? data()->getVersion() : Version();
}

Version KyDeviceObject::apiVersion() const
{
    return data() ? data()->getApiVersion() : Version();
}

Version KyDeviceObject::soundbankVersion() const
{
    if (!data())
        return Version();
    // Only a KyZidur record carries this version, hence the cast. A missing record returns quietly
    // above, whereas a record of another class is logged.
    const auto kyZidur = data().dynamicCast<KyZidur>();
    if (!kyZidur) {
        qCWarning(LOG_CAT_DEVICE) << "Can't cast data to KyZidur* :" << data();
        return Version();
    }
    return kyZidur->getSoundbankVersion();
}

// The map is stored before the signal, because MemoryMapping::paint reads it back from here and
// not from the signal's argument. An equal map is dropped, which saves listeners a recount and a
// repaint.
void KyDeviceObject::setMemoryMapping(const QList<MemoryMappingChunk> &memoryMapping)
{
    if (memoryMapping == m_memoryMapping)
        return;
    m_memoryMapping = memoryMapping;
    emit memoryMappingChanged(m_memoryMapping);
}

// Picks by the record's current type, so the results can change with typeChanged. For example,
// numMusics() gives 58 for a Pro, 69 for an S and 165 for an L.
int KyDeviceObject::perType(int pro, int s, int l) const
{
    switch (type()) {
    case KyDevice::Type_KyZidurPro:
        return pro;
    case KyDevice::Type_KyZidurS:
        return s;
    case KyDevice::Type_KyZidurL:
        return l;
    default:
        return -1;
    }
}

// In bytes: MemoryMapping multiplies it by a block count to get the size of the map.
int KyDeviceObject::memoryBlockSize() const
{
    return perType(131072, 262144, 262144);
}

// Also the border between sounds and system chunks in MemoryMapping::tooltip: on a Pro, ids from 0
// to 115 are sounds.
int KyDeviceObject::numSounds() const
{
    return perType(116, 511, 511);
}

int KyDeviceObject::numMusics() const
{
    return perType(58, 69, 165);
}

int KyDeviceObject::numButtonKeyboard() const
{
    return perType(58, 26, 58);
}

// Compares the records before the swap and signals after it, so that a listener calling a getter
// finds the new record in place. Handing in the same pointer again does nothing, even if the
// record's contents have changed; changes in place need the setters below.
void KyDeviceObject::setData(const KyDevicePtr &newData)
{
    const KyDevicePtr old = data();
    if (!old && !newData)
        return;
    if (old == newData)
        return;

    // With only one record present every property counts as changed.
    const bool both = old && newData;
    // The test of both comes first in these lines and short-circuits, so a null record is never
    // dereferenced.
    const bool typeDiff = !both || old->getType() != newData->getType();
    const bool serialDiff = !both || old->getSerialNumber() != newData->getSerialNumber();
    const bool nameDiff = !both || old->getName() != newData->getName();
    const bool ownerDiff = !both || old->getOwner() != newData->getOwner();
    const bool ownerIdDiff = !both || old->getOwnerId() != newData->getOwnerId();
    const bool dissocDiff = !both || old->getDissocScheduled() != newData->getDissocScheduled();
    const bool versionDiff = !both || !sameVersion(old->getVersion(), newData->getVersion());
    const bool apiDiff = !both || !sameVersion(old->getApiVersion(), newData->getApiVersion());
    const bool pluggedDiff = !both || old->getPlugged() != newData->getPlugged();
    const bool connectedDiff = !both || old->getConnected() != newData->getConnected();
    const bool busyDiff = !both || old->getBusy() != newData->getBusy();
    const bool flashMeDiff = !both || old->getIsInFlashMeState() != newData->getIsInFlashMeState();
    const bool soundbankDiff = !both || !sameSoundbank(old, newData);

    storeData(newData);
    updateDisplayData();
    emit hasDataChanged();

    // The arguments come from the getters, so dropping the record sends their fallbacks, such as
    // Type_Unknown and an owner id of -1.
    if (typeDiff)
        emit typeChanged(type());
    if (serialDiff)
        emit serialNumberChanged(serialNumber());
    if (nameDiff)
        emit nameChanged(name());
    // Sent once even when the serial number and the name change together.
    if (serialDiff || nameDiff)
        emit displayNameChanged(displayName());
    if (ownerDiff)
        emit ownerChanged(owner());
    if (ownerIdDiff)
        emit ownerIdChanged(ownerId());
    if (dissocDiff)
        emit dissocScheduledChanged(dissocScheduled());
    if (versionDiff)
        emit versionChanged(version());
    if (apiDiff)
        emit apiVersionChanged(apiVersion());
    if (pluggedDiff)
        emit pluggedChanged(plugged());
    if (connectedDiff)
        emit connectedChanged(connected());
    if (busyDiff)
        emit busyChanged(busy());
    if (flashMeDiff)
        emit isInFlashMeStateChanged(isInFlashMeState());
    if (soundbankDiff)
        emit soundbankVersionChanged(soundbankVersion());
}

void KyDeviceObject::updateDisplayData()
{
    // The row shows the owner's name for the instrument, not the serial number: an unnamed
    // instrument shows the list's own "no name" text.
    setDisplayData(KyModelDisplayData(!data(), false, true, data() ? data()->getName() : QString(), {}));
}

// Writes into the shared record itself, so other holders of the same KyDevicePtr see the new value
// too. Without a record, or with an unchanged value, no signal goes out. The setters below work
// the same way.
void KyDeviceObject::setPlugged(bool value)
{
    if (!data() || data()->getPlugged() == value)
        return;
    data()->setPlugged(value);
    emit pluggedChanged(value);
}

void KyDeviceObject::setConnected(bool value)
{
    if (!data() || data()->getConnected() == value)
        return;
    data()->setConnected(value);
    emit connectedChanged(value);
}

// The flag lives in the record: a later setData takes it from the new record and signals it if it
// differs.
void KyDeviceObject::setBusy(bool value)
{
    if (!data() || data()->getBusy() == value)
        return;
    data()->setBusy(value);
    emit busyChanged(value);
}

void KyDeviceObject::setIsInFlashMeState(bool value)
{
    if (!data() || data()->getIsInFlashMeState() == value)
        return;
    data()->setIsInFlashMeState(value);
    emit isInFlashMeStateChanged(value);
}
