/*
 * Keeps one process-wide role callback and works out the role, authorisation level and application
 * version afresh on each call.
 */
#include "KyUpdateContext.h"

#include <QCoreApplication>

namespace {
KyUpdateContext::RoleProvider &provider()
{
    static KyUpdateContext::RoleProvider current;
    return current;
}
} // namespace

void KyUpdateContext::setRoleProvider(RoleProvider roleProvider)
{
    provider() = std::move(roleProvider);
}

KyProfile::Role KyUpdateContext::currentRole()
{
    // Tested first because calling an empty std::function throws std::bad_function_call.
    return provider() ? provider()() : KyProfile::None;
}

VersionChecker::AuthorizationLevel KyUpdateContext::authorization()
{
    return VersionChecker::roleToAuth(currentRole());
}

Version KyUpdateContext::applicationVersion()
{
    bool ok = false;
    return Version::extractVersionFromStr(QCoreApplication::applicationVersion(), &ok);
}
