/*
 * Edits the layers and samples of the edition sound: adding and removing layers, and adding,
 * pasting, moving and removing samples. The edit methods take a clone from editionCopy, change it,
 * install it with setData and then emit the index to select, in that order, so a refused edit
 * drops the clone. A sample is tied to the L and S maps through its start note, so placing or
 * moving one also updates the map entries with that note value. Files and pasted samples both go
 * through addSampleInSound, which finds the key and keeps the layer ordered by start note.
 */
#include "KyFileDialog.h"
#include "KyLayer.h"
#include "KyLogPath.h"
#include "KyLogging.h"
#include "KyNote.h"
#include "KySample.h"
#include "KySampleObject.h"
#include "KySoundObject.h"
#include "SoundManager.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>

namespace {

using NoteArray = KyArray<KyNote>;
using SampleArray = KyArray<KySample>;

QSharedPointer<SampleArray> samplesOf(const QSharedPointer<KyLayer> &layer)
{
    return layer ? layer->getSampleArray() : QSharedPointer<SampleArray>();
}

// The layer at that index, or null (logged) for an index outside the array: the arrays
// themselves would answer the last layer, or crash on a negative index.
QSharedPointer<KyLayer> layerAt(const KySoundPtr &sound, int layerIndex)
{
    // A null sound or a missing layer array counts as zero layers, so whatever index is given is
    // refused.
    const QSharedPointer<KyArray<KyLayer>> layers = sound ? sound->getLayerArray() : nullptr;
    const int count = layers ? layers->count() : 0;
    if (layerIndex < 0 || layerIndex >= count) {
        qCCritical(LOG_CAT_SOUND) << "Layer index out of bounds:" << layerIndex << "not in [ 0;" << count
                                  << "]";
        return QSharedPointer<KyLayer>();
    }
    return layers->at(layerIndex);
}

// Looks at start notes only: a sample spanning 36-40 occupies 36 here, not 38.
bool layerHasSampleAt(const QSharedPointer<KyLayer> &layer, int note)
{
    const QSharedPointer<SampleArray> samples = samplesOf(layer);
    if (!samples) {
        return false;
    }
    for (const QSharedPointer<KySample> &sample : samples->elements()) {
        if (sample && sample->getStartNote() == note) {
            return true;
        }
    }
    return false;
}

// A value can occur several times in a map and in both maps, so the function is applied to each
// matching entry. Without this the copies of one key would drift apart.
void forEachNoteWithValue(const KySoundPtr &sound, int value, const std::function<void(KyNote &)> &apply)
{
    for (const QSharedPointer<NoteArray> &map : {sound->getMappingL(), sound->getMappingS()}) {
        if (!map) {
            continue;
        }
        for (const QSharedPointer<KyNote> &note : map->elements()) {
            if (note && note->getNote() == value) {
                apply(*note);
            }
        }
    }
}

// Texts of a note are written as they are: a null text makes the whole map unwritable.
QString written(const QString &text)
{
    return text.isNull() ? QLatin1String("") : text;
}

// Returns a key to its unused state. The note value stays, since it identifies the entry.
void resetNote(KyNote &note)
{
    note.setName(written(QString()));
    note.setCategoryName(written(QString()));
    note.setNoteGM(0);
    note.setIsExclusive(false);
    note.setExclusiveNote(0);
    note.setNoteOff(true);
}

// Null for a keyboard type other than L and S, which callers treat as a sound without a map. The
// sound itself must not be null.
QSharedPointer<NoteArray> mapOfKeyboard(const KySoundPtr &sound, int keyboardType)
{
    if (keyboardType == SoundManager::EditKeyboard_L) {
        return sound->getMappingL();
    }
    if (keyboardType == SoundManager::EditKeyboard_S) {
        return sound->getMappingS();
    }
    return QSharedPointer<NoteArray>();
}

} // namespace

// Puts a sample into a layer of the given sound, which it changes directly; callers pass their
// clone. Returns the index of the sample in the layer, or -1 if the layer or the sample is
// missing. When a map is in use, the sample goes to the first free key from location on; if no key
// is free, or there is no map, it keeps the notes it came with.
int SoundManager::addSampleInSound(const KySoundPtr &sound, int layerIndex,
                                   const QSharedPointer<KySample> &sample, int keyboardType,
                                   const QString &noteName, const QString &noteCategoryName, bool noteNoteOff,
                                   int location)
{
    qCDebug(LOG_CAT_SOUND) << "Placing sample: layer" << layerIndex << "keyboard" << keyboardType
                           << "note name" << noteName << noteCategoryName << noteNoteOff << "location"
                           << location;
    const QSharedPointer<KyLayer> layer = layerAt(sound, layerIndex);
    if (!layer) {
        return -1;
    }
    if (!sample) {
        qCCritical(LOG_CAT_SOUND) << "KySample empty";
        return -1;
    }
    const QSharedPointer<SampleArray> samples = samplesOf(layer);
    if (!samples) {
        layer->setSampleArray(QSharedPointer<SampleArray>::create(-1));
    }
    const QSharedPointer<NoteArray> map = mapOfKeyboard(sound, keyboardType);
    const int n = map ? map->count() : 0;
    if (n > 0) {
        // A location of -1 starts the search at the first entry.
        const int start = location == -1 ? 0 : location;
        for (int step = 0; step < n; ++step) {
            int index = start + step;
            // The search wraps round: with 16 entries and location 14 it tries 14, 15, 0, 1 and so
            // on, up to entry 13.
            if (index >= n) {
                index -= n;
            }
            const QSharedPointer<KyNote> entry = index >= 0 && index < n ? map->at(index) : nullptr;
            // A key is taken when this layer has a sample starting on its value; samples in other
            // layers do not count, so layers can share a key.
            if (!entry || layerHasSampleAt(layer, entry->getNote())) {
                continue;
            }
            const int value = entry->getNote();
            // On a mapped keyboard the sample covers exactly one key, so start, end and unity note
            // are equal.
            sample->setUnityNote(value);
            sample->setStartNote(value);
            sample->setEndNote(value);
            // Only an unnamed key takes the name and settings of the sample. A named one may
            // already serve another layer, and its attributes stay.
            if (entry->getName().isEmpty()) {
                forEachNoteWithValue(sound, value, [&](KyNote &note) {
                    note.setName(written(noteName));
                    note.setCategoryName(written(noteCategoryName));
                    note.setNoteOff(noteNoteOff);
                });
            }
            break;
        }
    }
    // Read again because the layer may have received a new array above.
    const QSharedPointer<SampleArray> target = samplesOf(layer);
    const QVector<QSharedPointer<KySample>> &elements = target->elements();
    // Inserts before the first sample whose start is not lower, so an ordered layer stays ordered.
    // With starts 36, 38, 42, a new 38 goes to index 1 and a new 50 to index 3, the end.
    int position = elements.size();
    for (int i = 0; i < elements.size(); ++i) {
        if (elements.at(i) && elements.at(i)->getStartNote() >= sample->getStartNote()) {
            position = i;
            break;
        }
    }
    target->insert(position, sample);
    return position;
}

// Appends an empty layer and selects it. A sound without a layer array gets one first.
void SoundManager::editSoundAddLayer()
{
    const KySoundPtr copy = editionCopy("Add layer");
    if (!copy) {
        return;
    }
    QSharedPointer<KyArray<KyLayer>> layers = copy->getLayerArray();
    if (!layers) {
        layers = QSharedPointer<KyArray<KyLayer>>::create(-1);
        copy->setLayerArray(layers);
    }
    layers->append(QSharedPointer<KyLayer>::create());
    const int count = layers->count();
    m_editionSound->setData(copy);
    emit changeCurrentSelectedLayer(count - 1);
}

void SoundManager::editSoundRemoveLayer(int layerIndex)
{
    const KySoundPtr copy = editionCopy("Remove layer");
    const QSharedPointer<KyLayer> layer = copy ? layerAt(copy, layerIndex) : nullptr;
    if (!layer) {
        return;
    }
    const QSharedPointer<KyArray<KyLayer>> layers = copy->getLayerArray();
    // The shared pointer taken above keeps the removed layer alive, so its samples can still be
    // read. Removing it first means the mapping is cleaned on a sound that no longer contains it.
    layers->removeAt(layerIndex);
    const QSharedPointer<SampleArray> removed = samplesOf(layer);
    if (copy->getMappingL() && removed) {
        for (const QSharedPointer<KySample> &sample : removed->elements()) {
            if (sample) {
                copy->cleanMappingForSpecificKey(sample->getStartNote());
            }
        }
    }
    const int count = layers->count();
    m_editionSound->setData(copy);
    // The same index now shows the layer that followed. If the last one was removed, the one
    // before is selected: removing index 2 of three leaves a count of 2 and gives 1. Removing the
    // sole layer gives -1.
    emit changeCurrentSelectedLayer(layerIndex < count ? layerIndex : layerIndex - 1);
}

// Passes -1 for both location and reference note, so the files get the default range and, with a
// map, the first free keys.
void SoundManager::editSoundAddSamples(int layerIndex, int keyboardType)
{
    qCDebug(LOG_CAT_SOUND) << "Adding samples to" << m_editionSound->name() << "layer" << layerIndex;
    const QList<QUrl> urls = KyFileDialog::openFiles(
        tr("Add sample"), QStringLiteral("samples/lastImportDir"), tr("Sample (*.wav)"));
    if (urls.isEmpty()) {
        return;
    }
    editSoundAddSamplesFromFiles(layerIndex, urls, keyboardType, -1, -1);
}

// Adds several files to one clone and installs it once, so they arrive as a single change. A file
// that is not local, not a wav, or unreadable is logged and skipped without stopping the others.
void SoundManager::editSoundAddSamplesFromFiles(int layerIndex, QList<QUrl> urls, int keyboardType,
                                                int location, int refNote)
{
    qCDebug(LOG_CAT_SOUND) << "Adding" << urls.size() << "samples to" << m_editionSound->name() << "layer"
                           << layerIndex << "keyboard" << keyboardType << "location" << location << "note"
                           << refNote;
    const KySoundPtr copy = editionCopy("Add samples");
    if (!copy || !layerAt(copy, layerIndex)) {
        return;
    }
    int selected = -1;
    for (const QUrl &url : qAsConst(urls)) {
        if (!url.isLocalFile()) {
            qCCritical(LOG_CAT_SOUND) << "File not local :" << KyLogPath::of(url);
            continue;
        }
        const QFileInfo info(url.toLocalFile());
        if (info.suffix().toLower() != QLatin1String("wav")) {
            qCCritical(LOG_CAT_SOUND) << "File not a .wav :" << info.fileName();
            continue;
        }
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            qCCritical(LOG_CAT_SOUND) << "Failed to open file :" << KyLogPath::of(info.filePath());
            continue;
        }
        KySample::WavConvertionResults results;
        const QSharedPointer<KySample> sample = KySample::fromWav(&file, results);
        if (!sample) {
            qCCritical(LOG_CAT_SOUND) << "KySound generation from wav failed";
            continue;
        }
        // A reference note pins the sample to that single note. addSampleInSound may still replace
        // it with the value of a free key when a map is in use.
        if (refNote != -1) {
            sample->setUnityNote(refNote);
            sample->setStartNote(refNote);
            sample->setEndNote(refNote);
        } else if (location == -1) {
            // Default range from the octave of the sound: octave 2 gives unity 12 * 2 + 36 = 60
            // and end 60 + 43 = 103. From unity 84 on the end stays at 127, since 84 + 43 is
            // already 127.
            const int unity = 12 * copy->getOctave() + 36;
            sample->setUnityNote(unity);
            sample->setStartNote(1);
            sample->setEndNote(unity < 84 ? unity + 43 : 127);
        }
        // Files share the same location yet do not collide: the first takes its key, and the
        // search for the second then finds that key occupied and moves on. The last file's index
        // is the one selected below.
        selected = addSampleInSound(copy, layerIndex, sample, keyboardType, info.completeBaseName(),
                                    QString(), true, location);
    }
    m_editionSound->setData(copy);
    if (selected != -1) {
        emit changeCurrentSelectedSample(selected);
    }
}

// Pastes the remembered sample into a layer. If it cannot be placed, the clone is dropped and the
// edition sound stays as it was.
void SoundManager::editSoundPasteSample(int layerIndex, int keyboardType, int location)
{
    qCDebug(LOG_CAT_SOUND) << "Pasting sample: layer" << layerIndex << "keyboard" << keyboardType
                           << "location" << location;
    if (!m_editionSound->hasData() || !m_copiedSample) {
        return;
    }
    const KySoundPtr copy = editionCopy("Paste sample");
    // Cloned because addSampleInSound rewrites its notes; otherwise the remembered sample, and the
    // one it was copied from, would change too.
    const int index = addSampleInSound(copy, layerIndex, m_copiedSample->cloneAs<KySample>(), keyboardType,
                                       m_copiedNoteName, m_copiedNoteCategoryName, m_copiedNoteOff, location);
    if (index == -1) {
        return;
    }
    m_editionSound->setData(copy);
    emit changeCurrentSelectedSample(index);
}

// Remembers the sample's record with the name and settings of its key. Those belong to the map
// entry and not to the sample, so the caller has to supply them.
void SoundManager::copySample(KySampleObject *sample, QString noteName, QString noteCategoryName,
                              bool noteNoteOff)
{
    if (!sample) {
        qCWarning(LOG_CAT_SOUND) << "Sample null";
    } else if (!sample->hasData()) {
        qCWarning(LOG_CAT_SOUND) << "Sample has no data";
    } else {
        m_copiedSample = sample->data();
        m_copiedNoteName = noteName;
        m_copiedNoteCategoryName = noteCategoryName;
        m_copiedNoteOff = noteNoteOff;
        emit hasCopiedSampleChanged(true);
        return;
    }
    emit hasCopiedSampleChanged(false);
}

// Moves the samples of one key in a layer to another key, together with the key's name and
// settings. Both locations are indexes into the chosen map, not note values; the values s and d
// are read from the entries found there.
void SoundManager::editSoundMoveSample(int layerIndex, int sourceSampleLocation, int destSampleLocation,
                                       int keyboardType)
{
    qCDebug(LOG_CAT_SOUND) << "Moving sample: layer" << layerIndex << sourceSampleLocation << "->"
                           << destSampleLocation << "keyboard" << keyboardType;
    if (keyboardType != EditKeyboard_L && keyboardType != EditKeyboard_S) {
        qCCritical(LOG_CAT_SOUND) << "Trying to move sample in a ze-vorod without mapping";
        return;
    }
    const KySoundPtr copy = editionCopy("Move sample");
    const QSharedPointer<KyLayer> layer = copy ? layerAt(copy, layerIndex) : nullptr;
    if (!layer) {
        return;
    }
    const QSharedPointer<NoteArray> map = mapOfKeyboard(copy, keyboardType);
    const int n = map ? map->count() : 0;
    const QSharedPointer<KyNote> source =
        sourceSampleLocation >= 0 && sourceSampleLocation < n ? map->at(sourceSampleLocation) : nullptr;
    if (!source) {
        qCCritical(LOG_CAT_SOUND) << "Source note not found:" << sourceSampleLocation;
        return;
    }
    const QSharedPointer<KyNote> dest =
        destSampleLocation >= 0 && destSampleLocation < n ? map->at(destSampleLocation) : nullptr;
    if (!dest) {
        qCCritical(LOG_CAT_SOUND) << "Destination note not found:" << destSampleLocation;
        return;
    }
    const int s = source->getNote();
    const int d = dest->getNote();
    const QSharedPointer<SampleArray> samples = samplesOf(layer);
    int selected = -1;
    if (samples) {
        QVector<QSharedPointer<KySample>> ordered = samples->elements();
        for (const QSharedPointer<KySample> &sample : qAsConst(ordered)) {
            // A moved sample is reduced to the single note d, whatever range it had. The vector
            // shares its pointers with the clone's array, so the samples themselves change here.
            if (sample && sample->getStartNote() == s) {
                sample->setStartNote(d);
                sample->setEndNote(d);
                sample->setUnityNote(d);
            }
        }
        // Changing start notes can break the order within the layer, so the array is sorted and
        // refilled before the index to select is looked up.
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const QSharedPointer<KySample> &a, const QSharedPointer<KySample> &b) {
                             return (a ? a->getStartNote() : 0) < (b ? b->getStartNote() : 0);
                         });
        samples->clear();
        for (int i = 0; i < ordered.size(); ++i) {
            samples->append(ordered.at(i));
            if (ordered.at(i) && ordered.at(i)->getStartNote() == d) {
                selected = i;
            }
        }
    }
    // Only other layers need checking, because in this one the samples that started on s have just
    // moved. If another layer still uses s, that key keeps its attributes and both keys end up
    // with the same ones.
    bool sourceStillUsed = false;
    const QSharedPointer<KyArray<KyLayer>> layers = copy->getLayerArray();
    for (int l = 0; l < layers->count(); ++l) {
        if (l != layerIndex && layerHasSampleAt(layers->at(l), s)) {
            sourceStillUsed = true;
        }
    }
    // The source entry is read before any reset: it may itself carry the value s.
    KyNote attributes(*source);
    forEachNoteWithValue(copy, d, [&](KyNote &note) {
        note.setName(attributes.getName());
        note.setCategoryName(attributes.getCategoryName());
        note.setNoteGM(attributes.getNoteGM());
        note.setIsExclusive(attributes.getIsExclusive());
        note.setExclusiveNote(attributes.getExclusiveNote());
        note.setNoteOff(attributes.getNoteOff());
    });
    // Moving a key onto itself must not reset it: with s equal to d this would wipe the attributes
    // just written.
    if (!sourceStillUsed && s != d) {
        forEachNoteWithValue(copy, s, resetNote);
    }
    m_editionSound->setData(copy);
    if (selected != -1) {
        emit changeCurrentSelectedSample(selected);
    }
}

// Removes one sample and cleans the mapping for its start note if the sound has an L map. A bad
// layer or sample index is logged and leaves the edition sound unchanged.
void SoundManager::editSoundRemoveSample(int layerIndex, int sampleIndex)
{
    const KySoundPtr copy = editionCopy("Remove sample");
    const QSharedPointer<KyLayer> layer = copy ? layerAt(copy, layerIndex) : nullptr;
    const QSharedPointer<SampleArray> samples = samplesOf(layer);
    const int count = samples ? samples->count() : 0;
    if (!layer) {
        return;
    }
    if (sampleIndex < 0 || sampleIndex >= count) {
        qCCritical(LOG_CAT_SOUND) << "Sample index out of bounds:" << sampleIndex << "not in [ 0;" << count
                                  << "]";
        return;
    }
    // Fetched before the removal, because its start note is still needed for the mapping
    // afterwards.
    const QSharedPointer<KySample> sample = samples->at(sampleIndex);
    samples->removeAt(sampleIndex);
    if (copy->getMappingL() && sample) {
        copy->cleanMappingForSpecificKey(sample->getStartNote());
    }
    m_editionSound->setData(copy);
    // Selects the sample that moved into the freed index, or the previous one when the last was
    // removed: index 3 of four gives 2. An emptied layer gives -1, which stands for no selection.
    emit changeCurrentSelectedSample(sampleIndex < samples->count() ? sampleIndex : sampleIndex - 1);
}
