/*
 * Keeps a list of sample objects in step with a layer record and finds the one that covers a note.
 * When the record is swapped, setData reuses the objects if the sample count is unchanged and
 * otherwise rebuilds the list; it stores the new record and only then emits, so listeners find the
 * new state. Lookups ask the sample objects rather than the record, so list positions must match
 * array positions.
 */
#include "KyLayerObject.h"

#include "KySampleObject.h"

KyLayerObject::KyLayerObject(const QSharedPointer<KyLayer> &layer, QObject *parent)
    : KyLayerObjectParams(layer, parent)
{
    connect(this, &KyLayerObject::minVelocityChanged, this, &KyLayerObject::updateDisplayData);
    connect(this, &KyLayerObject::maxVelocityChanged, this, &KyLayerObject::updateDisplayData);
    // The connections only serve later changes, so the first label is set by a direct call.
    updateDisplayData();
    rebuildSamples(layer);
}

void KyLayerObject::rebuildSamples(const QSharedPointer<KyLayer> &layer)
{
    // A dropped sample object holds its whole sample data (up to some 16 MB) and may be
    // playing: stop it and let it go now rather than when the sound closes. QML may
    // still hold it until the event loop runs, hence deleteLater.
    for (QObject *object : qAsConst(m_samples)) {
        auto *sample = static_cast<KySampleObject *>(object);
        sample->stop();
        sample->deleteLater();
    }
    // The dropped objects exist until the event loop deletes them; emptying the list at once keeps
    // lookups from returning them.
    m_samples.clear();
    const auto array = layer ? layer->getSampleArray() : QSharedPointer<KyArray<KySample>>();
    if (!array)
        return;
    for (int i = 0; i < array->count(); ++i)
        m_samples.append(new KySampleObject(array->at(i), this));
}

void KyLayerObject::setData(const QSharedPointer<KyLayer> &layer)
{
    const QSharedPointer<KyLayer> old = data();
    // Pointers are compared, so handing in the same layer again does nothing, even if its content
    // was edited in place.
    if (layer == old)
        return;
    const QBitArray changed = changedParameters(old.data(), layer.data());
    // Both flags stay true when either layer is null or the counts differ, the cases that rebuild
    // the list.
    bool samplesChanged = true;
    bool countChanged = true;
    if (old && layer) {
        const auto oldArray = old->getSampleArray();
        const auto newArray = layer->getSampleArray();
        const int oldCount = oldArray ? oldArray->count() : 0;
        const int newCount = newArray ? newArray->count() : 0;
        if (oldCount == newCount) {
            samplesChanged = false;
            countChanged = false;
            for (int i = 0; i < newCount && i < m_samples.count(); ++i) {
                const auto sample = newArray->at(i);
                // Only positions holding another sample pointer are refreshed; the other sample
                // objects are left undisturbed.
                if (sample != oldArray->at(i)) {
                    static_cast<KySampleObject *>(m_samples.at(i))->setData(sample);
                    samplesChanged = true;
                }
            }
        } else {
            rebuildSamples(layer);
        }
    } else {
        rebuildSamples(layer);
    }
    storeData(layer);
    updateDisplayData();
    emit hasDataChanged();
    emitParameterChanges(changed);
    // The local flag hides the signal of the same name, hence `this->` in the emit.
    if (samplesChanged)
        emit this->samplesChanged(m_samples);
    if (countChanged)
        emit nbSampleChanged(m_samples.count());
}

void KyLayerObject::updateDisplayData()
{
    setDisplayData(KyModelDisplayData(false, false, true,
                                      QStringLiteral("%1 - %2").arg(minVelocity()).arg(maxVelocity()), {}));
}

bool KyLayerObject::hasSampleAtNote(int note) const
{
    return getSampleFromNote(note) != nullptr;
}

int KyLayerObject::getSampleIndexAtNote(int note) const
{
    for (int i = 0; i < m_samples.count(); ++i) {
        const auto *sample = static_cast<const KySampleObject *>(m_samples.at(i));
        // Both bounds are inclusive and the first match wins: with ranges 0-60 and 60-127, note 60
        // gives the earlier index.
        if (sample->startNote() <= note && note <= sample->endNote())
            return i;
    }
    return -1;
}

KySampleObject *KyLayerObject::getSampleFromNote(int note) const
{
    // A note without a sample arrives as -1, which sampleAt turns into null.
    return sampleAt(getSampleIndexAtNote(note));
}

KySampleObject *KyLayerObject::sampleAt(int index) const
{
    if (index < 0 || index >= m_samples.count())
        return nullptr;
    return static_cast<KySampleObject *>(m_samples.at(index));
}
