#pragma once

#include <QString>

#include <functional>

class KyDeviceObject;

// What the ze-vorod library reads of the rest of the program (the logged-in user, the
// profile's role, developer mode, the games world and the instrument list) without
// depending on the main manager. The main manager fills it once at start; tests fill
// it with their own values. An unset entry answers the value of a logged-out program.
struct KySoundEnvironment
{
    std::function<int()> loggedInUserGuid;
    std::function<int()> profileRole;
    std::function<bool()> devMode;
    std::function<QString(int gameId)> gameName;
    std::function<int(int gameId)> gameStars;
    // Whether the instrument list holds an instrument with that serial number.
    std::function<bool(const QString &serialNumber)> deviceKnown;
    // The instrument list's object of that serial number, null when absent.
    std::function<KyDeviceObject *(const QString &serialNumber)> deviceObject;
    // The logged-in user's name, written as last modifier into the user's own copies.
    std::function<QString()> loggedInUserName;

    static KySoundEnvironment &instance();
    KyDeviceObject *device(const QString &serialNumber) const
    {
        return deviceObject ? deviceObject(serialNumber) : nullptr;
    }

    int userGuid() const { return loggedInUserGuid ? loggedInUserGuid() : 0; }
    // An instrument of the list associated with another account than the logged-in one: its
    // content is that account's, which a developer profile alone may also change.
    bool deviceOfAnotherAccount(const QString &serialNumber) const;
    QString userName() const { return loggedInUserName ? loggedInUserName() : QString(); }
    int role() const { return profileRole ? profileRole() : 0; }
    bool developerMode() const { return devMode ? devMode() : false; }
    QString nameOfGame(int gameId) const { return gameName ? gameName(gameId) : QString(); }
    int starsOfGame(int gameId) const { return gameStars ? gameStars(gameId) : 0; }
    // Without a lookup every instrument counts as listed.
    bool isDeviceKnown(const QString &serialNumber) const
    {
        return deviceKnown ? deviceKnown(serialNumber) : true;
    }
};
