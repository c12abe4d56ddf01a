/*
 * Filters a sound model down to the rows one list shows. A row has to pass the base class filter
 * first, then the rule for the type of the filtering list; with no such list the first test
 * decides alone. Unknown list types show nothing.
 */
#include "KySoundProxyModel.h"

#include "KyDeviceList.h"
#include "KyProfile.h"
#include "KySoundEnvironment.h"
#include "KySoundModel.h"
#include "ThreadKyZidur.h"

KySoundProxyModel::KySoundProxyModel(QObject *parent)
    : KyProxyModel(parent)
{}

bool KySoundProxyModel::seesHiddenSlots()
{
    const KySoundEnvironment &env = KySoundEnvironment::instance();
    const int role = env.role();
    return role == KyProfile::Test || role == KyProfile::Dev || env.developerMode();
}

bool KySoundProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!KyProxyModel::filterAcceptsRow(sourceRow, sourceParent)) {
        return false;
    }
    const auto *object = qobject_cast<const KySoundObject *>(sourceObject(sourceRow, sourceParent));
    if (!object) {
        return false;
    }
    const KyListConstPtr list = filteringList();
    if (!list) {
        return true;
    }
    const bool official = object->userID() == 1;
    switch (filteringListType()) {
    case KyList::Official:
        // The id splits the official sounds: 116 belongs here, 117 to Official2.
        return official && object->id() <= 116;
    case KyList::Official2:
        return official && object->id() >= 117;
    case KyList::All:
        return !official;
    case KyList::Shared:
        return object->isFromCommunity();
    case KyList::Games:
        // Id 0 means no game; a game with 2 stars stays hidden, one with 3 shows.
        return object->associatedGameId() != 0 &&
               KySoundEnvironment::instance().starsOfGame(object->associatedGameId()) > 2;
    case KyList::Device: {
        if (object->deviceSerialNumber().isEmpty()) {
            return false;
        }
        if (seesHiddenSlots()) {
            return true;
        }
        const auto deviceList = list.dynamicCast<const KyDeviceList>();
        const KyDevice::Type type = deviceList ? deviceList->getDeviceType() : KyDevice::Type_Unknown;
        // With a count of 10, index 9 shows and index 10 is hidden.
        return object->indexInDevice() < ThreadKyZidur::numVisibleSounds(type);
    }
    case KyList::Custom:
        // Membership is not tested here: a row that passed the base filter is accepted.
        return true;
    default:
        return false;
    }
}
