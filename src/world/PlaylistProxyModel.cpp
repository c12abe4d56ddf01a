/*
 * Orders and counts playlist rows for a page that names its sort role by text. setSortRoleName
 * turns that text into a role number, and lessThan picks its comparison by that role. The proxy's
 * own row and reset signals refresh the `rows` property, also when a filter hides or shows rows.
 */
#include "PlaylistProxyModel.h"

#include "PlaylistModel.h"

namespace {

// A word outside the list ranks -1 and so sorts before "easy".
int difficultyRank(const QString &difficulty)
{
    static const QStringList order{QStringLiteral("easy"), QStringLiteral("medium"), QStringLiteral("hard")};
    return order.indexOf(difficulty);
}

} // namespace

PlaylistProxyModel::PlaylistProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    connect(this, &QSortFilterProxyModel::rowsInserted, this, &PlaylistProxyModel::rowsChanged);
    connect(this, &QSortFilterProxyModel::rowsRemoved, this, &PlaylistProxyModel::rowsChanged);
    connect(this, &QSortFilterProxyModel::modelReset, this, &PlaylistProxyModel::rowsChanged);
}

void PlaylistProxyModel::setSortRoleName(const QString &sortRoleName)
{
    if (sortRoleName == m_sortRoleName)
        return;
    m_sortRoleName = sortRoleName;
    const QByteArray wanted = sortRoleName.toUtf8();
    // These names come from the source model and are looked up once per new name, so the source
    // must be set first. An unknown name falls back to Qt::DisplayRole.
    const QHash<int, QByteArray> names = roleNames();
    int role = Qt::DisplayRole;
    for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
        if (it.value() == wanted) {
            role = it.key();
            break;
        }
    }
    setSortRole(role);
    // A proxy keeps the source order until sort is called with a column; setting the role does not
    // start it.
    sort(0, Qt::AscendingOrder);
    emit sortRoleNameChanged(sortRoleName);
}

bool PlaylistProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const int role = sortRole();
    const QString a = sourceModel()->data(left, role).toString();
    const QString b = sourceModel()->data(right, role).toString();
    if (role == PlaylistModel::DifficultyRole)
        return difficultyRank(a) < difficultyRank(b);
    // Reversed, so that ascending order puts the later date text first: "2024-02" comes before
    // "2023-11".
    if (role == PlaylistModel::DateRole)
        return QString::compare(a, b, Qt::CaseInsensitive) > 0;
    if (role == Qt::DisplayRole)
        return false; // whole entries have no order: the playlist order stays
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}
