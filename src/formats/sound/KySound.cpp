/*
 * Builds a sound out of an info object, layers of samples, two note mappings and metadata, and
 * answers questions about the whole. Instrument fields are stored in the info child but can be
 * reached through the sound, both by accessor and by key. size() walks layers and samples to work
 * out the byte size once the samples are present, and isEmpty() rests on that result. Children may
 * be null, so the methods check each one before use.
 */
#include "KySound.h"

#include "KyLogging.h"

#include <QCoreApplication>
#include <QDateTime>

KY_CHILD_ACCESSOR_IMPL(KySound, KySoundInfo, Info)
KY_CHILD_ACCESSOR_IMPL(KySound, KyArray<KyLayer>, LayerArray)
KY_CHILD_ACCESSOR_IMPL(KySound, KyArray<KyNote>, MappingL)
KY_CHILD_ACCESSOR_IMPL(KySound, KyArray<KyNote>, MappingS)
KY_CHILD_ACCESSOR_IMPL(KySound, KyArray<KyBinaryData>, Metadata)

std::atomic<int> KySound::m_currentGlobalID{
    static_cast<int>(QDateTime::currentDateTimeUtc().toSecsSinceEpoch())};

// Defines the key constant and the forwarding accessors of one field together. For Name it yields
// KySound::KeyName with the text "Name" and access that goes through getInfo.
#define KY_FORWARD_SOUND_INFO(Type, Name, Fallback)                                                          \
    const QString KySound::Key##Name = QStringLiteral(#Name);                                                \
    KY_FORWARDED_FIELD_IMPL(KySound, getInfo, Type, Name, Fallback)

// The same field list drives isInfoKey, so a field added to it gets its accessors and its key
// lookup together. Name stands outside the list and has to be handled separately in both places.
KY_FORWARDED_INSTRUMENT_FIELDS(KY_FORWARD_SOUND_INFO)
KY_FORWARD_SOUND_INFO(QString, Name, QString())

KySound::KySound()
    : KySound(WithoutInfo())
{
    setInfo(QSharedPointer<KySoundInfo>::create());
}

// Leaves Info unset for the caller to supply; the default constructor delegates here and then adds
// a new one.
KySound::KySound(WithoutInfo)
{
    // All four arrays are created up front because size() reports an error when one of them is
    // null.
    setLayerArray(QSharedPointer<KyArray<KyLayer>>::create(-1));
    setMappingL(QSharedPointer<KyArray<KyNote>>::create(-1));
    setMappingS(QSharedPointer<KyArray<KyNote>>::create(-1));
    setMetadata(QSharedPointer<KyArray<KyBinaryData>>::create(-1));
}

int KySound::currentGlobalID()
{
    // Returns the value before the increment, in one atomic step, so threads calling together get
    // different numbers: from 1000, two calls give 1000 and 1001.
    return m_currentGlobalID.fetch_add(1);
}

QSharedPointer<KyObject> KySound::clone() const
{
    return QSharedPointer<KySound>::create(*this);
}

bool KySound::isInfoKey(const QString &key)
{
    // The list expands to a chain of comparisons that runs straight into the last one, hence no
    // operator is written between them.
    return KY_FORWARDED_INSTRUMENT_FIELDS(KY_IS_FORWARDED_KEY) key == KeyName;
}

QSharedPointer<KyObject> KySound::getChild(const QString &key)
{
    if (isInfoKey(key)) {
        const auto info = getInfo();
        // With no info the lookup ends in null and does not fall back to the container. The const
        // overload must route keys the same way.
        return info ? info->getChild(key) : QSharedPointer<KyObject>();
    }
    return KyContainer::getChild(key);
}

QSharedPointer<const KyObject> KySound::getChild(const QString &key) const
{
    if (isInfoKey(key)) {
        const auto info = getInfo();
        return info ? info->getChild(key) : QSharedPointer<const KyObject>();
    }
    return KyContainer::getChild(key);
}

int KySound::size() const
{
    // Until the samples are downloaded their data can't be counted, so the stored size stands in.
    if (!m_hasSamplesDownloaded)
        return m_sizeWithSamples;
    const auto layers = getLayerArray();
    if (!layers) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Layer array null";
        return -1;
    }
    // The sums are 64-bit so that a total beyond the int range can still be detected below.
    qint64 samples = 0;
    qint64 sampleBytes = 0;
    for (int i = 0; i < layers->count(); ++i) {
        const auto layer = layers->at(i);
        if (!layer) {
            qCCritical(LOG_CAT_KY_OBJECT) << "Layer" << i << "null";
            return -1;
        }
        const auto sampleArray = layer->getSampleArray();
        if (!sampleArray) {
            qCCritical(LOG_CAT_KY_OBJECT) << "Sample array null";
            return -1;
        }
        for (int j = 0; j < sampleArray->count(); ++j) {
            const auto sample = sampleArray->at(j);
            if (!sample) {
                qCCritical(LOG_CAT_KY_OBJECT) << "Sample" << j << "null";
                return -1;
            }
            ++samples;
            sampleBytes += sample->getData().size();
        }
    }
    const auto mappingL = getMappingL();
    const auto mappingS = getMappingS();
    const auto metadata = getMetadata();
    if (!mappingL) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Mapping L array null";
        return -1;
    }
    if (!mappingS) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Mapping S array null";
        return -1;
    }
    if (!metadata) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Metadata array null";
        return -1;
    }
    // Each layer adds 2 bytes and each sample 90 plus its PCM; a mapping adds a fixed block if it
    // has any note. Two layers with three samples of 1000 bytes and no mappings give
    // HeaderBlockSize + 4 + 270 + 3000.
    const qint64 total = HeaderBlockSize + 2 * qint64(layers->count()) + 90 * samples + sampleBytes +
                         (mappingL->count() > 0 ? MappingLBlockSize : 0) +
                         (mappingS->count() > 0 ? MappingSBlockSize : 0);
    if (total > INT_MAX) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Sound size exceeds the format's range:" << total;
        return -1;
    }
    return static_cast<int>(total);
}

bool KySound::isEmpty() const
{
    // A size equal to the bare header counts as empty, and so does the -1 that size() returns on
    // error.
    return size() < HeaderBlockSize + 1;
}

void KySound::cleanMappingForSpecificKey(int key)
{
    const auto layers = getLayerArray();
    if (layers) {
        for (int i = 0; i < layers->count(); ++i) {
            const auto layer = layers->at(i);
            const auto samples = layer ? layer->getSampleArray() : QSharedPointer<KyArray<KySample>>();
            if (!samples)
                continue;
            for (int j = 0; j < samples->count(); ++j) {
                const auto sample = samples->at(j);
                // Another sample still starts on this key, so its mapping stays untouched. The
                // start note alone is compared, not the whole key range.
                if (sample && sample->getStartNote() == key)
                    return;
            }
        }
    }
    // The list copies shared pointers, not arrays, so the changes below reach the sound's own
    // notes.
    for (const auto &mapping : {getMappingL(), getMappingS()}) {
        if (!mapping)
            continue;
        for (int i = 0; i < mapping->count(); ++i) {
            const auto note = mapping->at(i);
            // The search goes on after a match, so duplicate entries for the key are all reset.
            // Entries keep their note number and stay in the array, which leaves the result of
            // size() unchanged.
            if (!note || note->getNote() != key)
                continue;
            note->setNoteGM(0);
            note->setIsExclusive(false);
            note->setExclusiveNote(0);
            note->setNoteOff(true);
            note->setName(QStringLiteral(""));
            note->setCategoryName(QStringLiteral(""));
        }
    }
}

KY_DEFINE_DEBUG_OPERATORS(KySound)

namespace {
// Sounds travel between the worker threads as shared pointers under these names.
void registerSoundMetaTypes()
{
    qRegisterMetaType<KySoundPtr>("KySoundPtr");
    qRegisterMetaType<KySoundConstPtr>("KySoundConstPtr");
}
} // namespace

// Qt runs the function when the QCoreApplication is constructed, so the types are registered
// before its event loop starts.
Q_COREAPP_STARTUP_FUNCTION(registerSoundMetaTypes)
