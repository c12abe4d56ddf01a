/*
 * Serves a JSON array as a flat list, one row per entry. reset swaps the whole array, and data
 * picks a field of the row's object by role, taking translated texts under the key that locale()
 * returns at that moment. roleNames gives the roles the text names by which they can be looked up.
 */
#include "PlaylistModel.h"

#include "TranslationHandler.h"

#include <QJsonObject>

PlaylistModel::PlaylistModel(QObject *parent)
    : QAbstractListModel(parent)
{}

void PlaylistModel::setTranslationHandler(TranslationHandler *handler)
{
    m_translationHandler = handler;
}

void PlaylistModel::reset(const QJsonArray &playlist)
{
    // The array must change between these two calls: they tell views and proxies to drop the
    // indexes and row count they hold.
    beginResetModel();
    m_playlist = playlist;
    endResetModel();
}

int PlaylistModel::rowCount(const QModelIndex &parent) const
{
    // A list: items have no children.
    return parent.isValid() ? 0 : m_playlist.size();
}

QString PlaylistModel::locale() const
{
    // The QPointer turns null when the handler is destroyed, so the fallback covers that case too.
    return m_translationHandler ? m_translationHandler->locale() : QStringLiteral("en_US");
}

QVariant PlaylistModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.column() < 0)
        return QVariant();
    // A row past the end, or an entry that is not an object, gives an empty object, and the text
    // roles then return empty strings.
    const QJsonObject entry = m_playlist.at(index.row()).toObject();
    switch (role) {
    case Qt::DisplayRole:
        return QVariant::fromValue(entry);
    case NameRole: {
        // The name the tile and its modal show, so that the search and the order by name follow
        // what the user reads; an entry without one is known by its game's name.
        const QString shown = entry.value(QStringLiteral("styleName")).toObject().value(locale()).toString();
        return shown.isEmpty() ? entry.value(QStringLiteral("gameName")).toObject().value(locale()).toString()
                               : shown;
    }
    case DescriptionRole:
        return entry.value(QStringLiteral("description")).toObject().value(locale()).toString();
    case DifficultyRole:
        return entry.value(QStringLiteral("difficulty")).toString();
    case DateRole:
        return entry.value(QStringLiteral("date")).toString();
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> PlaylistModel::roleNames() const
{
    // Starting from the inherited names keeps "display" usable for the whole entry.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(NameRole, "name");
    names.insert(DescriptionRole, "description");
    names.insert(DifficultyRole, "difficulty");
    names.insert(DateRole, "date");
    return names;
}
