#pragma once

#include "KyAbstractListModel.h"
#include "KyItemLists.h"
#include "KySoundObject.h"

#include <QPointer>

// A list of ze-vorods: the library, the va-reze sounds, or the slots of one instrument
// (a fixed number of rows, row = slot).
class KySoundModel : public KyAbstractListModel<KySound, KySoundObject>
{
    Q_OBJECT

public:
    enum Roles {
        IndexInDeviceRole = Qt::UserRole + 2,
        IdRole,
        DefaultSlotLRole,
        DefaultSlotSRole,
        InstrTypeRole,
        InstrTypeStrRole,
        CategoryRole,
        CategoryStrRole,
        SizeRole,
        SizeStrRole,
        AssociatedGameIdRole,
        AssociatedGameStrRole
    };

    explicit KySoundModel(QObject *parent = nullptr, int numberOfSlots = 0);

    QHash<int, QByteArray> roleNames() const override;
    int rows() const override;

    int getSoundRowFromDatabaseId(int databaseId) const;
    int getSoundRowFromIndexInDevice(int indexInDevice) const;
    bool containsSound(const KySoundConstPtr &sound) const;
    void resetModelFromObjects(const QList<QPointer<KySoundObject>> &objects);
    void setObjectAt(int row, KySoundObject *object);

public slots:
    // A stored ze-vorod's new row: its display data only, as a restart lists it.
    void addSound(KyModelDisplayData sound);
    void editSoundLists(int soundId, QStringList newLists);
    void editSoundData(KySoundPtr data);
    // Changes of many rows at once, each told to the views once: the lists of the rows of those
    // ze-vorods, their removal, their leaving the community.
    void editSoundsLists(KyItemLists lists);
    void removeSounds(QList<int> soundIds);
    void leaveCommunity(QList<int> soundIds);

protected:
    QVariant dataForOtherRoles(KySoundObject *object, int role) const override;

private:
    // The row's object, or null with the log line for a missing one.
    KySoundObject *liveObjectAt(int row) const;
};
