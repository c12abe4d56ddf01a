/*
 * Builds a velocity layer from parallel lists of IP records, SP records and sample data, where
 * entry i of each list describes the same sample. The bounds come from the first IP record and the
 * other records must repeat them. A mismatch or a failed sample yields a null pointer, never a
 * partial layer.
 */
#include "KyLayer.h"

#include "KyLogging.h"

KY_CHILD_ACCESSOR_IMPL(KyLayer, KyArray<KySample>, SampleArray)
KY_NUMERIC_ACCESSOR_IMPL(KyLayer, MinVelocity)
KY_NUMERIC_ACCESSOR_IMPL(KyLayer, MaxVelocity)

const KyField KyLayer::fields[] = {
    {&KyLayer::KeyMinVelocity, -1, 1, false, 1, 1, 127, KyField::Numeric},
    {&KyLayer::KeyMaxVelocity, -1, 1, false, 127, 1, 127, KyField::Numeric},
};
const int KyLayer::fieldCount = int(sizeof(fields) / sizeof(fields[0]));

// Both table rows have offset -1, so the table only creates the children. The empty array gives a
// new layer a sample list from the start.
KyLayer::KyLayer()
{
    KyFields::addChildren(*this, fields, fieldCount);
    setSampleArray(QSharedPointer<KyArray<KySample>>::create(-1));
}

QSharedPointer<KyObject> KyLayer::clone() const
{
    return QSharedPointer<KyLayer>::create(*this);
}

QSharedPointer<KyLayer> KyLayer::fromBinary(const QList<dsp_ip> &ips, const QVector<dsp_sp> &sps,
                                            const QList<QByteArray> &data)
{
    auto layer = QSharedPointer<KyLayer>::create();
    // No data is not an error: the layer keeps its default bounds 1 to 127 and an empty array,
    // whatever the other lists hold.
    if (data.isEmpty())
        return layer;
    // Makes `first()` and the indexed reads below valid.
    if (ips.size() != data.size() || sps.size() != data.size()) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Failed to generate KyLayer:\n"
                                      << "record counts differ:" << ips.size() << sps.size() << data.size();
        return QSharedPointer<KyLayer>();
    }
    const dsp_ip &first = ips.first();
    // The stored lower bound is one below the first velocity of the layer, while the upper one is
    // inclusive: bytes 63 and 100 mean 64 to 100.
    bool allSet = layer->setMinVelocity(first.bytes[0] + 1);
    allSet &= layer->setMaxVelocity(first.bytes[2]);
    if (!allSet)
        qCDebug(LOG_CAT_KY_OBJECT_FIELDS) << "KyLayer::fromBinary():\n"
                                          << "an attribute was not properly set";

    auto samples = QSharedPointer<KyArray<KySample>>::create(-1);
    for (int i = 0; i < data.size(); ++i) {
        const dsp_ip &ip = ips.at(i);
        // Compares the raw bytes, so a value corrected by a setter cannot hide a difference.
        if (ip.bytes[0] != first.bytes[0] || ip.bytes[2] != first.bytes[2]) {
            qCCritical(LOG_CAT_KY_OBJECT).nospace()
                << "Some samples in this layer don't have the same bounds :\n"
                << "min_vel 1: " << first.bytes[0] << "\n"
                << "max_vel 1: " << first.bytes[2] << "\n"
                << "min_vel 2: " << ip.bytes[0] << "\n"
                << "max_vel 2: " << ip.bytes[2] << "\n";
            return QSharedPointer<KyLayer>();
        }
        auto sample = KySample::fromBinary(ip, sps.at(i), data.at(i));
        if (!sample) {
            qCCritical(LOG_CAT_KY_OBJECT) << "Failed to generate KyLayer:\n"
                                          << "Sample" << i << "was not properly generated";
            return QSharedPointer<KyLayer>();
        }
        samples->append(sample);
    }
    // Installed once every sample has loaded, in input order.
    layer->setSampleArray(samples);
    return layer;
}

KY_DEFINE_DEBUG_OPERATORS(KyLayer)
