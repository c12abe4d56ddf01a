#include "KyProfileObject.h"

KyProfileObject::KyProfileObject(QObject *parent)
    : QObject(parent)
{}
