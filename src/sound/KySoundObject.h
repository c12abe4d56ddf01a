/*
 * Puts one sound in front of QML as properties, with slots for the values that can be edited. The
 * record arrives through setData or a constructor, while a list row can be built from display data
 * alone. Presets, layers and the two mappings are child objects held in four lists; the getters
 * wrap those lists in a QVariant, and syncChildren keeps the children when a new record has the
 * same number of them. A change reaches QML through the notify signals, some of which serve two
 * properties.
 */
#pragma once

#include "KyAbstractModelObject.h"
#include "KySound.h"
#include "KySoundChildren.h"

#include <QObjectList>
#include <QVariant>

class KyLayerObject;
class KyListObject;
class KyPresetObject;

// The QML object of one ze-vorod: a row of a sound list, or the sound being edited.
// List properties come from the display data, so a row is listed and filtered without
// its record; editor properties come from the record and answer defaults without it.
class KySoundObject : public KyAbstractModelObject<KySound>
{
    Q_OBJECT
    Q_PROPERTY(int instrType READ instrType NOTIFY instrTypeChanged)
    Q_PROPERTY(QString instrTypeStr READ instrTypeStr NOTIFY instrTypeChanged)
    Q_PROPERTY(QString category READ category NOTIFY categoryChanged)
    Q_PROPERTY(QString categoryStr READ categoryStr NOTIFY categoryChanged)
    Q_PROPERTY(int userID READ userID NOTIFY userIDChanged)
    Q_PROPERTY(bool isOfficial READ isOfficial NOTIFY userIDChanged)
    Q_PROPERTY(int id READ id NOTIFY idChanged)
    Q_PROPERTY(int defaultSlotL READ defaultSlotL NOTIFY defaultSlotLChanged)
    Q_PROPERTY(int defaultSlotS READ defaultSlotS NOTIFY defaultSlotSChanged)
    Q_PROPERTY(bool isInLFactorySndbk READ isInLFactorySndbk NOTIFY isInLFactorySndbkChanged)
    Q_PROPERTY(bool isInSFactorySndbk READ isInSFactorySndbk NOTIFY isInSFactorySndbkChanged)
    Q_PROPERTY(bool isFromCommunity READ isFromCommunity NOTIFY isFromCommunityChanged)
    Q_PROPERTY(int associatedGameId READ associatedGameId NOTIFY associatedGameIdChanged)
    Q_PROPERTY(QString associatedGameStr READ associatedGameStr NOTIFY associatedGameIdChanged)
    Q_PROPERTY(int instrVersion READ instrVersion NOTIFY instrVersionChanged)
    Q_PROPERTY(QString size READ sizeStr NOTIFY sizeChanged)
    Q_PROPERTY(QVariant mappingL READ mappingL NOTIFY mappingLChanged)
    Q_PROPERTY(int mappingLSize READ mappingLSize NOTIFY mappingLSizeChanged)
    Q_PROPERTY(QVariant mappingS READ mappingS NOTIFY mappingSChanged)
    Q_PROPERTY(int mappingSSize READ mappingSSize NOTIFY mappingSSizeChanged)
    Q_PROPERTY(int name_maxSize READ name_maxSize CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(int nameForDevice_maxSize READ nameForDevice_maxSize CONSTANT)
    Q_PROPERTY(QString nameForDevice READ nameForDevice WRITE setNameForDevice NOTIFY nameForDeviceChanged)
    Q_PROPERTY(int octave READ octave WRITE setOctave NOTIFY octaveChanged)
    Q_PROPERTY(int octave_default READ octave_default CONSTANT)
    Q_PROPERTY(int octave_max READ octave_max CONSTANT)
    Q_PROPERTY(int octave_min READ octave_min CONSTANT)
    Q_PROPERTY(bool activeNoteOff READ activeNoteOff WRITE setActiveNoteOff NOTIFY activeNoteOffChanged)
    Q_PROPERTY(int hardInstrVersion READ hardInstrVersion NOTIFY hardInstrVersionChanged)
    Q_PROPERTY(int hardInstrVersion_default READ hardInstrVersion_default CONSTANT)
    Q_PROPERTY(int hardInstrVersion_max READ hardInstrVersion_max CONSTANT)
    Q_PROPERTY(int hardInstrVersion_min READ hardInstrVersion_min CONSTANT)
    Q_PROPERTY(int softInstrVersion READ softInstrVersion NOTIFY softInstrVersionChanged)
    Q_PROPERTY(int softInstrVersion_default READ softInstrVersion_default CONSTANT)
    Q_PROPERTY(int softInstrVersion_max READ softInstrVersion_max CONSTANT)
    Q_PROPERTY(int softInstrVersion_min READ softInstrVersion_min CONSTANT)
    Q_PROPERTY(bool hasSamplesDownloaded READ hasSamplesDownloaded NOTIFY hasSamplesDownloadedChanged)
    Q_PROPERTY(QVariant presets READ presets NOTIFY presetsChanged)
    Q_PROPERTY(int nbPreset READ nbPreset NOTIFY nbPresetChanged)
    Q_PROPERTY(QVariant layers READ layers NOTIFY layersChanged)
    Q_PROPERTY(int nbLayer READ nbLayer NOTIFY nbLayerChanged)

public:
    // SoundManager makes its edition sound this way, once, and offers it as a CONSTANT property,
    // so QML keeps this one object while its content changes.
    explicit KySoundObject(QObject *parent = nullptr);
    KySoundObject(const KySoundPtr &sound, QObject *parent);
    KySoundObject(const KyModelDisplayData &displayData, QObject *parent);

    int instrType() const;
    QString instrTypeStr() const;
    QString category() const;
    // The category as the interface shows it; category() is the name the instrument stores.
    QString categoryStr() const { return categoryDisplayName(category()); }
    // Static, so that SoundManager::getCategoryNamesFromTypeForQML can name the categories of a
    // type without having a sound.
    static QString categoryDisplayName(const QString &category);
    // The owner of the sound. The value 1 marks an official one, here in isOfficial, in the filter
    // of KySoundProxyModel and in SoundManager::handleDBChanged, so a change to that rule must
    // reach all three.
    int userID() const;
    bool isOfficial() const { return userID() == 1; }
    // Separate from the database id by which the library model finds a row. Official sounds are
    // split into two lists by this number, between 116 and 117.
    int id() const;
    int defaultSlotL() const;
    int defaultSlotS() const;
    bool isInLFactorySndbk() const;
    bool isInSFactorySndbk() const;
    bool isFromCommunity() const;
    // 0 means that no game is associated, and KySoundProxyModel then keeps the row out of the
    // Games list.
    int associatedGameId() const;
    QString associatedGameStr() const;
    int instrVersion() const;
    // For C++ callers. The QML property named size reads sizeStr() instead, so QML gets text and
    // should not calculate with it.
    int size() const;
    QString sizeStr() const;
    // The variant holds a copy of the pointer list, not of the children. A copy taken earlier does
    // not follow a later rebuild, so read the property again after mappingLChanged.
    QVariant mappingL() const { return QVariant::fromValue(m_mappingL); }
    int mappingLSize() const { return m_mappingL.size(); }
    QVariant mappingS() const { return QVariant::fromValue(m_mappingS); }
    int mappingSSize() const { return m_mappingS.size(); }
    // Declared CONSTANT, like the other limits and defaults below, so QML bindings do not follow a
    // change. The answer must therefore not depend on which record is set.
    int name_maxSize() const;
    QString name() const;
    int nameForDevice_maxSize() const;
    QString nameForDevice() const;
    int octave() const;
    int octave_default() const;
    int octave_max() const;
    int octave_min() const;
    bool activeNoteOff() const;
    int hardInstrVersion() const;
    int hardInstrVersion_default() const;
    int hardInstrVersion_max() const;
    int hardInstrVersion_min() const;
    int softInstrVersion() const;
    int softInstrVersion_default() const;
    int softInstrVersion_max() const;
    int softInstrVersion_min() const;
    bool hasSamplesDownloaded() const;
    QVariant presets() const { return QVariant::fromValue(m_presets); }
    // Counted from the list itself, so it cannot disagree with presets(). The separate
    // nbPresetChanged lets a binding on the count ignore changes that only touch the elements.
    int nbPreset() const { return m_presets.size(); }
    QVariant layers() const { return QVariant::fromValue(m_layers); }
    int nbLayer() const { return m_layers.size(); }

    KyPresetObject *presetAt(int index) const;
    KyLayerObject *layerAt(int index) const;

    void setData(const KySoundPtr &sound) override;

    Q_INVOKABLE bool isInList(KyListObject *list) const;
    // Takes a note value, while mappingLAt takes a position in the list; the two numbers are not
    // interchangeable.
    Q_INVOKABLE QVariant mappingLFromNote(int note) const;
    Q_INVOKABLE QVariant mappingLAt(int index) const;
    Q_INVOKABLE QVariant mappingSFromNote(int note) const;
    Q_INVOKABLE QVariant mappingSAt(int index) const;

signals:
    // The signals down to sizeChanged carry no value, so a handler reads the property again; the
    // later ones pass the new value.
    void instrTypeChanged();
    void categoryChanged();
    // Also announces isOfficial, which is worked out from userID.
    void userIDChanged();
    void idChanged();
    void defaultSlotLChanged();
    void defaultSlotSChanged();
    void isInLFactorySndbkChanged();
    void isInSFactorySndbkChanged();
    void isFromCommunityChanged();
    void associatedGameIdChanged();
    void instrVersionChanged();
    void sizeChanged();
    void mappingLChanged(QObjectList mappingL);
    void mappingLSizeChanged(int size);
    void mappingSChanged(QObjectList mappingS);
    void mappingSSizeChanged(int size);
    void nameChanged(QString name);
    void nameForDeviceChanged(QString nameForDevice);
    void octaveChanged(int octave);
    void activeNoteOffChanged(bool activeNoteOff);
    void hardInstrVersionChanged(int hardInstrVersion);
    void softInstrVersionChanged(int softInstrVersion);
    void hasSamplesDownloadedChanged(bool hasSamplesDownloaded);
    void presetsChanged(QObjectList presets);
    void nbPresetChanged(int nbPreset);
    void layersChanged(QObjectList layers);
    void nbLayerChanged(int nbLayer);

public slots:
    void updateDisplayData() override;
    void setName(QString value);
    void setNameForDevice(QString value);
    void setOctave(int value);
    void setActiveNoteOff(bool value);
    // The category and instrVersion properties have no WRITE, so QML cannot assign to them; a
    // change goes through this slot or setInstrVersion.
    void setCategory(QString value);
    void setInstrVersion(int value);
    void setLists(QStringList lists);
    // The ze-vorod is no longer one of the community's.
    void leaveCommunity();

private:
    // The change signal of the display value at that index of the emission order.
    void emitKeyChanged(int keyIndex);
    // A whole-number display value, or fallback when the row was given none.
    int otherInt(KyModelDisplayData::OtherData::Field field, int fallback) const;
    int numericBound(const char *key, int which) const;
    void buildChildren(const KySoundPtr &sound);
    // Hands existing children new elements when the counts match; otherwise rebuilds.
    // Returns whether any child changed, and sets countChanged on a rebuild.
    bool syncChildren(QObjectList &children, KySoundChildren::Kind kind, const KyObject *oldArray,
                      const KyObject *newArray, bool &countChanged);
    QVariant childFromNote(const QObjectList &children, int note) const;

    // QObjectList holds bare pointers and deletes nothing, so a child that leaves one of these
    // four lists has to be deleted by its parent or by hand.
    QObjectList m_presets;
    QObjectList m_layers;
    QObjectList m_mappingL;
    QObjectList m_mappingS;
};
