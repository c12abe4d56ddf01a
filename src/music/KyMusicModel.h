#pragma once

#include "KyAbstractListModel.h"
#include "KyItemLists.h"
#include "KyMusicObject.h"

#include <QPointer>

// A list of ky-musics: the library, the va-reze musics, or the music slots of one
// instrument (a fixed number of rows, row = slot).
class KyMusicModel : public KyAbstractListModel<KyMusic, KyMusicObject>
{
    Q_OBJECT

public:
    enum Roles {
        IndexInDeviceRole = Qt::UserRole + 2,
        SizeRole,
        SizeStrRole,
        AssociatedGameIdRole,
        AssociatedGameStrRole
    };

    KyMusicModel(QObject *parent, int nbSlots);

    QHash<int, QByteArray> roleNames() const override;
    int rows() const override;

    int getMusicRowFromDatabaseId(int databaseId) const;
    bool containsMusicWithTitle(const QString &title) const;
    void setRowData(int row, const KyMusicPtr &music);
    void setRowDisplayData(int row, const KyModelDisplayData &displayData);

public slots:
    // A stored music's new row: its display data only, as a restart lists it.
    void addMusic(KyModelDisplayData music);
    void editMusicLists(int musicId, QStringList newLists);
    void editMusicData(KyMusicPtr data);
    void setMusicCorrupted(KyModelDisplayData musicDisplayData);
    // Changes of many rows at once, each told to the views once: the lists of the rows of those
    // ky-musics, their removal, their leaving the community.
    void editMusicsLists(KyItemLists lists);
    void removeMusics(QList<int> musicIds);
    void leaveCommunity(QList<int> musicIds);

protected:
    QVariant dataForOtherRoles(KyMusicObject *object, int role) const override;

private:
    // The row's object, or null with the log line for a missing one.
    KyMusicObject *liveObjectAt(int row) const;
};
