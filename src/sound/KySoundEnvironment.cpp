/*
 * Holds the single shared environment, built on first use, and the ownership test that combines
 * several of its lookups.
 */
#include "KySoundEnvironment.h"

#include "KyDeviceObject.h"
#include "KyProfile.h"

KySoundEnvironment &KySoundEnvironment::instance()
{
    static KySoundEnvironment environment;
    return environment;
}

bool KySoundEnvironment::deviceOfAnotherAccount(const QString &serialNumber) const
{
    const KyDeviceObject *row = device(serialNumber);
    // An owner id of 0 or less counts as unowned. With nobody logged in the guid is 0, so an owned
    // instrument then counts as another account's.
    return row && row->ownerId() > 0 && row->ownerId() != userGuid() && role() != KyProfile::Dev;
}
