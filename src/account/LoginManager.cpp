#include "LoginManager.h"

#include "ThreadLocal.h"
#include "ThreadWeb.h"

LoginManager::LoginManager(QObject *parent)
    : QObject(parent)
{
    // The first manager to need both workers creates them.
    ThreadLocal::getInstance();
    ThreadWeb::getInstance();
}

void LoginManager::askLogin() {}

void LoginManager::askRegister() {}

void LoginManager::autoLogin() {}
