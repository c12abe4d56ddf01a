#pragma once

#include <QString>

// Where the user's password waits for the next auto-login. Both calls wait for their answer in a
// local event loop, so other queued calls of the GUI thread may run before they return.
class KyKeychain
{
public:
    struct Result
    {
        bool ok = false;
        QString password;     // read: the stored password when ok
        QString error;        // the keychain's own text when not ok
        bool missing = false; // read: nothing is stored under the key (not ok, and no fault)
    };

    virtual ~KyKeychain() = default;

    virtual Result readPassword(const QString &key) = 0;
    virtual Result writePassword(const QString &key, const QString &password) = 0;
    // Starts reading the password of `key` without waiting, so that it is in by the time it is
    // asked for: the next readPassword of that key takes this answer, waiting only for what is
    // left of it. A keychain that cannot read ahead does nothing here.
    virtual void startReadingPassword(const QString &key) { Q_UNUSED(key) }
    // Nothing stored under the key counts as removed.
    virtual Result deletePassword(const QString &key) = 0;
};
