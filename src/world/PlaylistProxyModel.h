#pragma once

#include <QSortFilterProxyModel>

// The games of one ra-razir playlist.
class PlaylistProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit PlaylistProxyModel(QObject *parent = nullptr);
};
