#pragma once

#include <QSortFilterProxyModel>

// The playlist as the page shows it: filtered by name, sorted by the role the page names.
class PlaylistProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(int rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QString sortRoleName READ sortRoleName WRITE setSortRoleName NOTIFY sortRoleNameChanged)

public:
    explicit PlaylistProxyModel(QObject *parent = nullptr);

    int rows() const { return rowCount(); }
    QString sortRoleName() const { return m_sortRoleName; }

signals:
    void rowsChanged();
    void sortRoleNameChanged(QString sortRoleName);

public slots:
    void setSortRoleName(const QString &sortRoleName);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    QString m_sortRoleName;
};
