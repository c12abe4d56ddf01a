/*
 * Wraps a KyLoop for QML and keeps one preset object in step with it. The preset is reached
 * through the loop's instrument. Setting another loop refills that preset object and does not
 * replace it, so the pointer preset() hands out stays the same.
 */
#include "KyLoopObject.h"

#include "KyMusicInstrument.h"
#include "KyPresetObject.h"
#include "KyValue.h"

namespace {

QSharedPointer<KyPreset> presetOf(const QSharedPointer<KyLoop> &loop)
{
    if (!loop || !loop->getInstrument()) {
        return {};
    }
    return loop->getInstrument()->getPreset();
}

// Display data of a track or a loop: only its null and empty marks say anything.
KyModelDisplayData partDisplayData(bool isNull, bool isEmpty)
{
    return KyModelDisplayData(isNull, isEmpty, true, QString(), -1, QStringList(), -1, QString(), {});
}

} // namespace

KyLoopObject::KyLoopObject(const QSharedPointer<KyLoop> &loop, QObject *parent)
    : KyAbstractModelObject<KyLoop>(loop, parent)
{
    updateDisplayData();
    // Built even without a loop, from a null preset, so setData() can use m_preset without a
    // check.
    m_preset = new KyPresetObject(presetOf(loop), this);
}

int KyLoopObject::nameForDevice_maxSize() const
{
    if (!data()) {
        return 0;
    }
    const auto value = data()->getChild(KyLoop::KeyNameForDevice).dynamicCast<KyValue>();
    return value ? value->getMaxSize() : 0;
}

QString KyLoopObject::nameForDevice() const
{
    return data() ? data()->getNameForDevice() : QString();
}

QVariant KyLoopObject::preset() const
{
    return QVariant::fromValue<QObject *>(m_preset);
}

void KyLoopObject::setData(const QSharedPointer<KyLoop> &loop)
{
    const QSharedPointer<KyLoop> held = data();
    if (loop == held) {
        return;
    }
    // Worked out before storeData() replaces the loop. Going to or from a null loop counts as a
    // change of name.
    const bool nameChanged = !loop || !held || loop->getNameForDevice() != held->getNameForDevice();
    m_preset->setData(presetOf(loop));
    storeData(loop);
    updateDisplayData();
    emit hasDataChanged();
    if (nameChanged) {
        emit nameForDeviceChanged(nameForDevice());
    }
}

void KyLoopObject::updateDisplayData()
{
    const QSharedPointer<KyLoop> loop = data();
    // A missing loop is both null and empty; a loop whose state is 0 is empty only.
    setDisplayData(partDisplayData(!loop, !loop || loop->getState() == 0));
}

void KyLoopObject::setNameForDevice(QString value)
{
    // Without a loop there is nowhere to keep the name, so the call is ignored and no signal is
    // sent.
    const QSharedPointer<KyLoop> loop = data();
    if (!loop || loop->getNameForDevice() == value) {
        return;
    }
    loop->setNameForDevice(value);
    emit nameForDeviceChanged(value);
}
