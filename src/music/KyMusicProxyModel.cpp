/*
 * Decides row by row what a ky-music list shows: the base filter goes first, then a rule chosen by
 * the type of the filtering list.
 */
#include "KyMusicProxyModel.h"

#include "KyMusicModel.h"
#include "KySoundEnvironment.h"

KyMusicProxyModel::KyMusicProxyModel(QObject *parent)
    : KyProxyModel(parent)
{}

bool KyMusicProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!KyProxyModel::filterAcceptsRow(sourceRow, sourceParent)) {
        return false;
    }
    const auto *object = qobject_cast<const KyMusicObject *>(sourceObject(sourceRow, sourceParent));
    if (!object) {
        return false;
    }
    const KyListConstPtr list = filteringList();
    if (!list) {
        return true;
    }
    switch (filteringListType()) {
    case KyList::Shared:
        return object->isFromCommunity();
    case KyList::Games:
        // Testing for 0 first avoids a star lookup without a game. A game with 2 stars is hidden,
        // one with 3 is shown.
        return object->associatedGameId() != 0 &&
               KySoundEnvironment::instance().starsOfGame(object->associatedGameId()) > 2;
    default:
        return true;
    }
}
