#include "LoginManager.h"

#include "ThreadLocal.h"
#include "ThreadWeb.h"

LoginManager::LoginManager(QObject *parent)
    : QObject(parent)
{
    // The two forms travel to the web thread in queued signals.
    qRegisterMetaType<LoginManager::RegisterData>("LoginManager::RegisterData");
    qRegisterMetaType<LoginManager::UpdateProfileData>("LoginManager::UpdateProfileData");
    // The first manager to need both workers creates them.
    ThreadLocal::getInstance();
    ThreadWeb::getInstance();
}

void LoginManager::askLogin() {}

void LoginManager::askRegister() {}

void LoginManager::autoLogin() {}
