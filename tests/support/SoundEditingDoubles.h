/*
 * Gives the editing views the properties, signals and slots they bind to, with values a test can
 * set from outside. The row double and the manager double share no state: a test loads a file into
 * the first, lets the view call the second, then reads the recorded calls. A recorded edit
 * therefore changes nothing in the row, and a test that needs the result of an edit has to bring
 * it about itself. Views follow changes through the notify signals, which the setters send only
 * for a new value.
 */
#pragma once

// Test doubles of the sound library's row object and manager, for the sound editing views
// until the real ones exist. The row double reads a real ze-vorod file and builds the real
// preset, layer and note objects from it; the manager double records the calls the views
// make, as "name(arguments)".

#include <QObject>
#include <QSharedPointer>
#include <QStringList>
#include <QUrl>
#include <QVariant>

// A declaration is enough here, because QSharedPointer stores its deleter where the pointer is
// created; users of this header need KySound.h only to look inside the sound.
class KySound;

// The enumerations the views read from "MainManagerType", with the shell's values, for
// tests that run without the shell.
class MainManagerTypeDouble : public QObject
{
    Q_OBJECT
public:
    enum KeyboardViewStyle { Front = 0, Mirror = 1 };
    // Q_ENUM puts the values in the meta-object, which is where QML looks them up once the type is
    // registered.
    Q_ENUM(KeyboardViewStyle)
    enum KeyboardType { KeyboardType_None = -1, KeyboardType_KyZidurL = 0, KeyboardType_KyZidurS = 1 };
    // KeyboardType_None has the same value, -1, as the default keyboardType of the manager's
    // slots.
    Q_ENUM(KeyboardType)
    enum QmlInstrType { QmlInstrType_Harmonic = 0, QmlInstrType_Percu = 1, QmlInstrType_Sample = 2 };
    Q_ENUM(QmlInstrType)
};

// Registers the doubles: "MainManagerType" in "CppClasses" 1.0, "KySoundObjectDouble" in
// "SoundTestDoubles" 1.0.
void registerSoundEditingDoubles();

// Holds one loaded sound and the QObject wrappers built over its parts. Before the first
// successful load the lists are empty and the scalar properties have the defaults given at the
// members, so a view can be shown without a file.
class KySoundObjectDouble : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant presets READ presets NOTIFY presetsChanged)
    Q_PROPERTY(QVariant layers READ layers NOTIFY layersChanged)
    Q_PROPERTY(QVariant mappingL READ mappingL NOTIFY mappingLChanged)
    Q_PROPERTY(int mappingLSize READ mappingLSize NOTIFY mappingLChanged)
    Q_PROPERTY(int octave READ octave WRITE setOctave NOTIFY octaveChanged)
    Q_PROPERTY(int instrType READ instrType WRITE setInstrType NOTIFY instrTypeChanged)
    Q_PROPERTY(int userID READ userID WRITE setUserID NOTIFY userIDChanged)
    Q_PROPERTY(bool activeNoteOff READ activeNoteOff CONSTANT)
    Q_PROPERTY(bool hasSamplesDownloaded READ hasSamplesDownloaded WRITE setHasSamplesDownloaded NOTIFY
                   hasSamplesDownloadedChanged)

public:
    explicit KySoundObjectDouble(QObject *parent = nullptr);

    // Reads a ze-vorod file (binary form) and builds the editing objects from it.
    Q_INVOKABLE bool load(const QString &path);

    // Null until a load succeeds.
    QSharedPointer<KySound> sound() const { return m_sound; }
    // The QVariant holds a copy of the list of pointers, not a live view of it. After another
    // load() that copy points at objects about to be deleted, so callers must read the property
    // again on presetsChanged. The layers and mappingL getters work the same way.
    QVariant presets() const { return QVariant::fromValue(m_presets); }
    QVariant layers() const { return QVariant::fromValue(m_layers); }
    QVariant mappingL() const { return QVariant::fromValue(m_mappingL); }
    // Shares mappingLChanged with the list, so the size and the entries are refreshed together.
    int mappingLSize() const { return m_mappingL.size(); }
    int octave() const { return m_octave; }
    void setOctave(int value);
    int instrType() const { return m_instrType; }
    void setInstrType(int value);
    int userID() const { return m_userID; }
    void setUserID(int value);
    bool activeNoteOff() const { return m_activeNoteOff; }
    bool hasSamplesDownloaded() const { return m_hasSamplesDownloaded; }
    void setHasSamplesDownloaded(bool value);

    Q_INVOKABLE QVariant mappingLFromNote(int note) const;
    Q_INVOKABLE QVariant mappingLAt(int i) const;
    // The S mapping has no property, unlike the L one: QML reads it by index here and learns of a
    // new one from the mappingSChanged signal.
    Q_INVOKABLE QVariant mappingSAt(int i) const;

signals:
    void presetsChanged();
    void layersChanged();
    void mappingLChanged();
    void mappingSChanged();
    void octaveChanged();
    void instrTypeChanged();
    void userIDChanged();
    void hasSamplesDownloadedChanged();

private:
    QSharedPointer<KySound> m_sound;
    // These four lists don't own their objects; the wrappers are children of this double. load()
    // must therefore delete the old ones itself before clearing, or they would pile up until the
    // double goes.
    QObjectList m_presets;
    QObjectList m_layers;
    QObjectList m_mappingL;
    QObjectList m_mappingS;
    // The octave and activeNoteOff are overwritten by a load whose sound has info. The instrument
    // type, user ID and download flag are never read from the file, so they change through their
    // setters alone.
    int m_octave = 2;
    int m_instrType = 0;
    int m_userID = 42;
    bool m_activeNoteOff = true;
    bool m_hasSamplesDownloaded = true;
};

// Stands where the views expect the sound manager and answers each request by logging it. Its
// flags are plain values: apart from hasCopiedPreset, which copyPreset() turns on, they change
// only when set from outside.
class SoundManagerDouble : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList calls READ calls NOTIFY callsChanged)
    Q_PROPERTY(bool hasCopiedPreset READ hasCopiedPreset NOTIFY hasCopiedPresetChanged)
    Q_PROPERTY(
        bool hasCopiedSample READ hasCopiedSample WRITE setHasCopiedSample NOTIFY hasCopiedSampleChanged)
    Q_PROPERTY(bool showAdvancedEditionData READ showAdvancedEditionData WRITE setShowAdvancedEditionData
                   NOTIFY showAdvancedEditionDataChanged)
    Q_PROPERTY(int nbSoundUpdates READ nbSoundUpdates CONSTANT)

public:
    using QObject::QObject;

    QStringList calls() const { return m_calls; }
    Q_INVOKABLE void clearCalls();
    bool hasCopiedPreset() const { return m_hasCopiedPreset; }
    bool hasCopiedSample() const { return m_hasCopiedSample; }
    void setHasCopiedSample(bool value);
    bool showAdvancedEditionData() const { return m_showAdvanced; }
    void setShowAdvancedEditionData(bool value);
    // Fixed at 0, hence the CONSTANT property without a notify signal.
    int nbSoundUpdates() const { return 0; }

public slots:
    // Being public slots makes these callable from QML without Q_INVOKABLE.
    void copyPreset(QObject *preset);
    void editSoundPastePreset(int presetIndex);
    void exportSoundPreset(QObject *preset);
    void importSoundPreset(int presetIndex);
    void getEditionSoundSamples();
    void editSoundAddLayer();
    void editSoundRemoveLayer(int layerIndex);
    void editSoundAddSamples(int layerIndex, int keyboardType);
    // Arguments the view leaves out are logged with their defaults: layer 2 and one file a.wav
    // give "editSoundAddSamplesFromFiles(2,[a.wav],-1,-1,-1)".
    void editSoundAddSamplesFromFiles(int layerIndex, const QList<QUrl> &urls, int keyboardType = -1,
                                      int location = -1, int refNote = -1);
    void editSoundPasteSample(int layerIndex, int keyboardType = -1, int location = -1);
    void editSoundMoveSample(int layerIndex, int source, int dest, int keyboardType);
    void editSoundRemoveSample(int layerIndex, int sampleIndex);
    void copySample(QObject *sample, const QString &noteName, const QString &noteCategoryName,
                    bool noteNoteOff);

signals:
    void callsChanged();
    void hasCopiedPresetChanged(bool value);
    void hasCopiedSampleChanged();
    void showAdvancedEditionDataChanged(bool value);
    // No method of this class emits these two selection signals; a test can emit them to see how
    // the view responds.
    void changeCurrentSelectedLayer(int index);
    void changeCurrentSelectedSample(int index);

private:
    void record(const QString &call);

    QStringList m_calls;
    bool m_hasCopiedPreset = false;
    bool m_hasCopiedSample = false;
    // Starts true, so setting it to true first sends no signal; a test that waits for one has to
    // set false before.
    bool m_showAdvanced = true;
};
