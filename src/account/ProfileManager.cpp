#include "ProfileManager.h"

#include "KyProfileObject.h"

ProfileManager::ProfileManager(QObject *parent)
    : QObject(parent)
    , m_currentProfile(new KyProfileObject(this))
{}
