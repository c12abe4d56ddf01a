#pragma once

#include "KyProfile.h"
#include "Version.h"
#include "VersionChecker.h"

#include <functional>

// What the update flows read of the session they run in: the authorisation level of the
// logged-in user's role (the shell gives the profile's role) and the application's own version.
class KyUpdateContext
{
public:
    using RoleProvider = std::function<KyProfile::Role()>;

    static void setRoleProvider(RoleProvider provider);
    // The role of the current profile; None without a provider.
    static KyProfile::Role currentRole();
    static VersionChecker::AuthorizationLevel authorization();
    static Version applicationVersion();
};
