#pragma once

#include "KyKeychain.h"

// The platform keychain through qtkeychain, under the application's name as service. The
// plain-text fallback of qtkeychain stays off: without a keychain nothing is stored.
class KyQtKeychain : public KyKeychain
{
public:
    Result readPassword(const QString &key) override;
    Result writePassword(const QString &key, const QString &password) override;
    Result deletePassword(const QString &key) override;
};
