#include "CommunityManager.h"

CommunityManager::CommunityManager(QObject *parent)
    : QObject(parent)
{}
