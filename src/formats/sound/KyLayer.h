#pragma once

#include "KyArray.h"
#include "KyContainer.h"
#include "KyFieldTable.h"
#include "KyInstrStructs.h"
#include "KySample.h"

#include <QDebug>
#include <QList>
#include <QSharedPointer>
#include <QVector>

// One velocity layer: the samples that sound for one range of key velocities.
// Its bounds travel in the IP record of each of its samples.
class KyLayer : public KyContainer
{
public:
    KyLayer();
    KyLayer(const KyLayer &other) = default;
    ~KyLayer() override = default;

    static QSharedPointer<KyLayer> fromBinary(const QList<dsp_ip> &ips, const QVector<dsp_sp> &sps,
                                              const QList<QByteArray> &data);

    QSharedPointer<KyObject> clone() const override;

    KY_CHILD_ACCESSOR(KyArray<KySample>, SampleArray)
    KY_NUMERIC_ACCESSOR(MinVelocity)
    KY_NUMERIC_ACCESSOR(MaxVelocity)

private:
    static const KyField fields[];
    static const int fieldCount;
};

KY_DECLARE_DEBUG_OPERATORS(KyLayer)
