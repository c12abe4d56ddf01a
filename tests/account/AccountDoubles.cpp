/*
 * Plays the account services for tests. A web request or database login picks its answer at call
 * time and emits it on a later turn of the event loop, so the test must keep that loop running.
 * Web answers come from lists the test fills, database answers from the stored digests unless one
 * is forced, and the keychain works on a table in memory while a nested loop runs. Other requests
 * just leave their trace in the log or in the lists the test reads. The log belongs to the caller
 * and must outlive the doubles.
 */
#include "AccountDoubles.h"

#include "KyPasswordHash.h"

#include <QEventLoop>
#include <QSettings>
#include <QTimer>

namespace {
// The zero timer is bound to context, so f is dropped if that object is destroyed before the loop
// gets to it.
void later(QObject *context, std::function<void()> f)
{
    QTimer::singleShot(0, context, std::move(f));
}
// Uses up one answer per call, and an empty list means success: with {"refused"} the first login
// is refused and the second accepted.
QString take(QStringList *answers)
{
    return answers->isEmpty() ? QStringLiteral("ok") : answers->takeFirst();
}
} // namespace

void WebDouble::requestLogin(QString username, QString)
{
    m_log->append(QStringLiteral("web.login ") + username);
    // Taken before queueing, so that requests made in a row get their answers in the order of the
    // list.
    const QString answer = take(&loginAnswers);
    later(this, [this, answer] {
        if (answer == QLatin1String("ok"))
            emit operationFinished(0, true, QStringLiteral("Login succeeded"));
        else if (answer == QLatin1String("refused"))
            emit operationFinished(0, false, QStringLiteral("The user credentials were incorrect."));
        else
            emit operationFailed(0, QStringLiteral("Problem with network"));
    });
}

void WebDouble::requestGetUserData()
{
    m_log->append(QStringLiteral("web.getUserData"));
    const QString answer = take(&profileAnswers);
    later(this, [this, answer] {
        // Comes ahead of the outcome in all three cases, so receivers must cope with an empty list
        // even before a failure.
        emit usersReceived({});
        if (answer == QLatin1String("ok")) {
            // The profile is read when the answer goes out, so a test may still replace it after
            // the request. It precedes the success signal, whose receivers can then count on
            // having it.
            emit profileReceived(profile);
            emit operationFinished(5, true, profileResult);
        } else if (answer == QLatin1String("refused")) {
            emit operationFinished(5, false, QStringLiteral("Profile refused"));
        } else {
            emit operationFailed(5, QStringLiteral("Problem with network"));
        }
    });
}

void WebDouble::requestLogout()
{
    m_log->append(QStringLiteral("web.logout"));
    later(this, [this] { emit operationFinished(1, true, QStringLiteral("Logout successfull")); });
}

void WebDouble::cancelLogin()
{
    m_log->append(QStringLiteral("web.cancelLogin"));
}

void WebDouble::requestRegister(LoginManager::RegisterData data)
{
    m_log->append(QStringLiteral("web.register ") + data.login);
    registrations.append(data);
}

void WebDouble::requestNewPsw(QString email)
{
    m_log->append(QStringLiteral("web.newPsw ") + email);
}

void WebDouble::requestUpdateProfile(LoginManager::UpdateProfileData data)
{
    m_log->append(QStringLiteral("web.updateProfile ") + data.guid);
    updates.append(data);
}

void WebDouble::requestChangeProfile(KyProfileConstPtr profile)
{
    m_log->append(QStringLiteral("web.changeProfile"));
    sentProfiles.append(profile);
}

void WebDouble::requestChangePsw(QString currentPsw, QString newPsw)
{
    m_log->append(QStringLiteral("web.changePsw"));
    // Each call adds two entries, current then new: the second change sits at indexes 2 and 3.
    passwordChanges << currentPsw << newPsw;
}

void WebDouble::requestFbSendInvit(QString email)
{
    m_log->append(QStringLiteral("web.invitation ") + email);
}

void DbDouble::loginToDBWithPassword(QString login, QString password)
{
    m_log->append(QStringLiteral("db.login ") + login);
    int answer = forcedAnswer;
    // A forced answer from 0 up skips the check. Otherwise an unknown login gives 1, a password
    // that does not match its digest 2, and a match 0.
    if (answer < 0) {
        if (!hashes.contains(login))
            answer = 1;
        else
            answer =
                KyPasswordHash::match(password, hashes.value(login)) == KyPasswordHash::Match_None ? 2 : 0;
    }
    later(this, [this, answer] { emit loginToDBResult(answer); });
}

void DbDouble::prepareLoginToDB(QString login, QString)
{
    prepared.append(login);
}

void DbDouble::addUserToDb(int guid, QString username, QString passwordHash)
{
    m_log->append(QStringLiteral("db.addUser %1 %2").arg(guid).arg(username));
    hashes.insert(username, passwordHash);
    guids.insert(username, guid);
}

void DbDouble::updatePassword(QString username, QString newPasswordHash)
{
    m_log->append(QStringLiteral("db.updatePassword ") + username);
    // An unknown name is left out, since inserting it would create a user whom a later login
    // accepts.
    if (hashes.contains(username))
        hashes.insert(username, newPasswordHash);
}

void DbDouble::deleteCurrentUserID()
{
    m_log->append(QStringLiteral("db.logout"));
}

void ShellDouble::changeAutoLogin(bool value)
{
    QSettings().setValue(QStringLiteral("login/autoLogin"), value);
}

void ShellDouble::setSaveLogs(bool value)
{
    QSettings().setValue(QStringLiteral("logs/save"), value);
}

void ShellDouble::checkUpdates(bool)
{
    ++updateChecks;
}

// Blocks the caller for about 5 ms while other events are still delivered, so state may change
// under a pending keychain call.
void MemoryKeychain::wait()
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [this] {
        if (duringWait) {
            const std::function<void()> f = duringWait;
            // Cleared before the call, so that a keychain access made by f, which waits here
            // again, does not run it a second time.
            duringWait = nullptr;
            f();
        }
    });
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
}

KyKeychain::Result MemoryKeychain::readPassword(const QString &key)
{
    m_log->append(QStringLiteral("keychain.read ") + key);
    wait();
    Result result;
    // Evaluated after the wait, so changes made by duringWait count. A failing keychain reports
    // neither ok nor missing, which tells it apart from an absent key.
    result.ok = !failing && entries.contains(key);
    result.missing = !failing && !result.ok;
    if (result.ok)
        result.password = entries.value(key);
    else
        result.error = QStringLiteral("The specified item could not be found in the keychain.");
    return result;
}

KyKeychain::Result MemoryKeychain::writePassword(const QString &key, const QString &password)
{
    m_log->append(QStringLiteral("keychain.write ") + key);
    wait();
    Result result;
    result.ok = !failing;
    if (result.ok)
        entries.insert(key, password);
    else
        result.error = QStringLiteral("No keychain service available");
    return result;
}

KyKeychain::Result MemoryKeychain::deletePassword(const QString &key)
{
    m_log->append(QStringLiteral("keychain.delete ") + key);
    wait();
    Result result;
    // Deleting an absent key also succeeds.
    result.ok = !failing;
    if (result.ok)
        entries.remove(key);
    else
        result.error = QStringLiteral("No keychain service available");
    return result;
}

KyProfilePtr makeProfile(int guid, const QString &pseudo, KyProfile::Role role, int instruments)
{
    auto profile = KyProfilePtr::create();
    profile->setGUID(guid);
    profile->setPseudo(pseudo);
    profile->setRole(role);
    profile->setFirstname(QStringLiteral("Ada"));
    profile->setMail(pseudo + QStringLiteral("@studio.online"));
    profile->setPhoneNumber(QStringLiteral("+331234"));
    profile->setBirthdayYear(QStringLiteral("1990"));
    // Serial numbers restart at SN0 for each profile: two instruments give SN0 and SN1.
    for (int i = 0; i < instruments; ++i) {
        auto zidur = KyZidurPtr::create(KyDevice::Type_KyZidurL);
        zidur->setSerialNumber(QStringLiteral("SN%1").arg(i));
        profile->getKyZidurList()->append(zidur);
    }
    return profile;
}
