#pragma once

#include "KyKeychain.h"

#include <QFuture>
#include <QString>

// The platform keychain through qtkeychain, under the application's name as service. The
// plain-text fallback of qtkeychain stays off: without a keychain nothing is stored.
//
// Every job runs on one thread kept for the keychain (qtkeychain runs its jobs one at a time
// through an object of its own that belongs to the thread of the first job); the caller waits
// for the answer in a local event loop. A read started ahead goes on while the GUI thread is
// busy, building the window at start-up.
class KyQtKeychain : public KyKeychain
{
public:
    Result readPassword(const QString &key) override;
    Result writePassword(const QString &key, const QString &password) override;
    Result deletePassword(const QString &key) override;
    void startReadingPassword(const QString &key) override;

private:
    void forgetEarlyRead(const QString &key);

    QString m_earlyKey;
    QFuture<Result> m_early;
};
