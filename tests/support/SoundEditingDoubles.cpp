/*
 * Turns a sound file into the objects the editing views bind to, and logs the calls those views
 * make instead of carrying them out. Loading parses the whole file first, then replaces the
 * preset, layer and note wrappers of an earlier load, and signals the change once they are all in
 * place. The manager's slots format their arguments into one string and hand it to a single
 * recorder, so a test compares plain text, and none of them edits the loaded sound. The
 * registration has to run before QML that imports these types is loaded.
 */
#include "SoundEditingDoubles.h"

#include "KyLayerObject.h"
#include "KyNoteObject.h"
#include "KyPresetObject.h"
#include "KySampleObject.h"
#include "KySound.h"

#include <QFile>
#include <QtQml>

void registerSoundEditingDoubles()
{
    // QML needs this type only to read enumeration values such as MainManagerType.Mirror; an
    // attempt to create one fails with this text as the error.
    qmlRegisterUncreatableType<MainManagerTypeDouble>("CppClasses", 1, 0, "MainManagerType",
                                                      QStringLiteral("enumerations only"));
    qmlRegisterType<KySoundObjectDouble>("SoundTestDoubles", 1, 0, "KySoundObjectDouble");
}

KySoundObjectDouble::KySoundObjectDouble(QObject *parent)
    : QObject(parent)
{}

bool KySoundObjectDouble::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const auto sound = KySound::fromBinary(file.readAll());
    if (!sound)
        return false;
    // Both failure returns come before any member changes, so a file that can't be opened or
    // parsed leaves the previous sound and its objects in use, and sends no signal.
    m_sound = sound;
    // Deleted later rather than at once: bindings may still point at these objects until the
    // signals at the end make them read the new lists.
    for (QObject *o : qAsConst(m_presets))
        o->deleteLater();
    for (QObject *o : qAsConst(m_layers))
        o->deleteLater();
    for (QObject *o : qAsConst(m_mappingL))
        o->deleteLater();
    for (QObject *o : qAsConst(m_mappingS))
        o->deleteLater();
    m_presets.clear();
    m_layers.clear();
    m_mappingL.clear();
    m_mappingS.clear();
    const auto info = sound->getInfo();
    const auto presets = info ? info->getPresetArray() : QSharedPointer<KyArray<KyPreset>>();
    // A null array ends the loop at once, so a sound without info gives no presets. Each wrapper
    // gets this object as parent, which frees it at the latest when the double is destroyed.
    for (int i = 0; presets && i < presets->count(); ++i)
        m_presets.append(new KyPresetObject(presets->at(i), this));
    const auto layers = sound->getLayerArray();
    for (int i = 0; layers && i < layers->count(); ++i)
        m_layers.append(new KyLayerObject(layers->at(i), this));
    const auto mapL = sound->getMappingL();
    for (int i = 0; mapL && i < mapL->count(); ++i)
        m_mappingL.append(new KyNoteObject(mapL->at(i), this));
    const auto mapS = sound->getMappingS();
    for (int i = 0; mapS && i < mapS->count(); ++i)
        m_mappingS.append(new KyNoteObject(mapS->at(i), this));
    // Without info, the octave and activeNoteOff keep the values they had before the load.
    if (info) {
        m_octave = info->getOctave();
        m_activeNoteOff = info->getActiveNoteOff();
    }
    // Sent after all lists are filled, so a handler of one signal that reads another list sees the
    // same sound.
    emit presetsChanged();
    emit layersChanged();
    emit mappingLChanged();
    emit mappingSChanged();
    emit octaveChanged();
    return true;
}

void KySoundObjectDouble::setOctave(int value)
{
    // An equal value sends nothing, which keeps a view that writes back what it reads from
    // looping. The other setters follow the same rule.
    if (value != m_octave) {
        m_octave = value;
        emit octaveChanged();
    }
}

void KySoundObjectDouble::setInstrType(int value)
{
    if (value != m_instrType) {
        m_instrType = value;
        emit instrTypeChanged();
    }
}

void KySoundObjectDouble::setUserID(int value)
{
    if (value != m_userID) {
        m_userID = value;
        emit userIDChanged();
    }
}

void KySoundObjectDouble::setHasSamplesDownloaded(bool value)
{
    if (value != m_hasSamplesDownloaded) {
        m_hasSamplesDownloaded = value;
        emit hasSamplesDownloadedChanged();
    }
}

QVariant KySoundObjectDouble::mappingLFromNote(int note) const
{
    for (QObject *o : m_mappingL) {
        // The unchecked cast holds because load() puts nothing but KyNoteObject in this list. If
        // two entries have the same note, the first one is returned.
        if (static_cast<KyNoteObject *>(o)->note() == note)
            return QVariant::fromValue(o);
    }
    // An invalid QVariant reaches QML as undefined, which a view can test for.
    return QVariant();
}

QVariant KySoundObjectDouble::mappingLAt(int i) const
{
    // With 3 entries, 0 to 2 give an object, while -1 and 3 give an invalid QVariant instead of
    // reaching at() out of range.
    return i >= 0 && i < m_mappingL.size() ? QVariant::fromValue(m_mappingL.at(i)) : QVariant();
}

QVariant KySoundObjectDouble::mappingSAt(int i) const
{
    return i >= 0 && i < m_mappingS.size() ? QVariant::fromValue(m_mappingS.at(i)) : QVariant();
}

void SoundManagerDouble::record(const QString &call)
{
    // Calls stay in the order made, repeats included.
    m_calls << call;
    emit callsChanged();
}

void SoundManagerDouble::clearCalls()
{
    m_calls.clear();
    emit callsChanged();
}

void SoundManagerDouble::setHasCopiedSample(bool value)
{
    if (value != m_hasCopiedSample) {
        m_hasCopiedSample = value;
        emit hasCopiedSampleChanged();
    }
}

void SoundManagerDouble::setShowAdvancedEditionData(bool value)
{
    if (value != m_showAdvanced) {
        m_showAdvanced = value;
        emit showAdvancedEditionDataChanged(value);
    }
}

void SoundManagerDouble::copyPreset(QObject *preset)
{
    // A null preset is recorded with an empty name, as copyPreset().
    record(QStringLiteral("copyPreset(%1)").arg(preset ? preset->property("name").toString() : QString()));
    // The flag stays true after the first copy, and clearCalls() doesn't reset it, so later copies
    // send callsChanged alone.
    if (!m_hasCopiedPreset) {
        m_hasCopiedPreset = true;
        emit hasCopiedPresetChanged(true);
    }
}

void SoundManagerDouble::editSoundPastePreset(int presetIndex)
{
    record(QStringLiteral("editSoundPastePreset(%1)").arg(presetIndex));
}

void SoundManagerDouble::exportSoundPreset(QObject *preset)
{
    record(QStringLiteral("exportSoundPreset(%1)")
               .arg(preset ? preset->property("name").toString() : QString()));
}

void SoundManagerDouble::importSoundPreset(int presetIndex)
{
    record(QStringLiteral("importSoundPreset(%1)").arg(presetIndex));
}

void SoundManagerDouble::getEditionSoundSamples()
{
    record(QStringLiteral("getEditionSoundSamples()"));
}

void SoundManagerDouble::editSoundAddLayer()
{
    record(QStringLiteral("editSoundAddLayer()"));
}

void SoundManagerDouble::editSoundRemoveLayer(int layerIndex)
{
    record(QStringLiteral("editSoundRemoveLayer(%1)").arg(layerIndex));
}

void SoundManagerDouble::editSoundAddSamples(int layerIndex, int keyboardType)
{
    record(QStringLiteral("editSoundAddSamples(%1,%2)").arg(layerIndex).arg(keyboardType));
}

void SoundManagerDouble::editSoundAddSamplesFromFiles(int layerIndex, const QList<QUrl> &urls,
                                                      int keyboardType, int location, int refNote)
{
    QStringList names;
    // Only the file name is kept, so the record doesn't depend on the directory: /tmp/a.wav and
    // /tmp/b.wav are logged as [a.wav b.wav].
    for (const QUrl &url : urls)
        names << url.fileName();
    record(QStringLiteral("editSoundAddSamplesFromFiles(%1,[%2],%3,%4,%5)")
               .arg(layerIndex)
               .arg(names.join(QLatin1Char(' ')))
               .arg(keyboardType)
               .arg(location)
               .arg(refNote));
}

void SoundManagerDouble::editSoundPasteSample(int layerIndex, int keyboardType, int location)
{
    record(QStringLiteral("editSoundPasteSample(%1,%2,%3)").arg(layerIndex).arg(keyboardType).arg(location));
}

void SoundManagerDouble::editSoundMoveSample(int layerIndex, int source, int dest, int keyboardType)
{
    record(QStringLiteral("editSoundMoveSample(%1,%2,%3,%4)")
               .arg(layerIndex)
               .arg(source)
               .arg(dest)
               .arg(keyboardType));
}

void SoundManagerDouble::editSoundRemoveSample(int layerIndex, int sampleIndex)
{
    record(QStringLiteral("editSoundRemoveSample(%1,%2)").arg(layerIndex).arg(sampleIndex));
}

void SoundManagerDouble::copySample(QObject *sample, const QString &noteName, const QString &noteCategoryName,
                                    bool noteNoteOff)
{
    // The sample itself isn't logged and hasCopiedSample isn't set; a test that needs it true
    // calls setHasCopiedSample().
    Q_UNUSED(sample)
    record(
        QStringLiteral("copySample(%1,%2,%3)")
            .arg(noteName, noteCategoryName, noteNoteOff ? QStringLiteral("true") : QStringLiteral("false")));
}
