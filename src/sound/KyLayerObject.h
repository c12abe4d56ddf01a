#pragma once

#include "KyLayerObjectParams.h"

#include <QObjectList>
#include <QVariant>

class KySampleObject;

// The interface object of one velocity layer: its velocity bounds (from the generated
// base), one sample object per sample, and the sample that plays at a note.
class KyLayerObject : public KyLayerObjectParams
{
    Q_OBJECT
    Q_PROPERTY(QVariant samples READ samples NOTIFY samplesChanged)
    Q_PROPERTY(int nbSample READ nbSample NOTIFY nbSampleChanged)

public:
    KyLayerObject(const QSharedPointer<KyLayer> &layer, QObject *parent);
    ~KyLayerObject() override = default;

    void setData(const QSharedPointer<KyLayer> &layer) override;

    QVariant samples() const { return QVariant::fromValue(m_samples); }
    int nbSample() const { return m_samples.count(); }

    Q_INVOKABLE bool hasSampleAtNote(int note) const;
    Q_INVOKABLE int getSampleIndexAtNote(int note) const;
    KySampleObject *getSampleFromNote(int note) const;
    KySampleObject *sampleAt(int index) const;

public slots:
    void updateDisplayData() override;

signals:
    void samplesChanged(QObjectList samples);
    void nbSampleChanged(int nbSample);

private:
    void rebuildSamples(const QSharedPointer<KyLayer> &layer);

    QObjectList m_samples;
};
