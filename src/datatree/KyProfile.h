/*
 * Declares the account record: a container whose fields are children stored under string keys,
 * with typed accessors on top. The text getters and setters all pass through the private text()
 * and setText(), while the address, date, role, id, lists and world data have accessors for their
 * own child types. Profiles are handled through shared pointers; fromJsonApi() makes one from the
 * service's answer and toHttpMultiPart() turns one into an upload form. Apart from the children,
 * the class itself holds only the flag that permits sending a local avatar.
 */
#pragma once

#include "KyArray.h"
#include "KyContainer.h"
#include "KyWorldUserData.h"
#include "KyZidur.h"

#include <QDateTime>
#include <QObject>
#include <QUrl>
#include <QVector>

// Only used by reference here, so a declaration is enough and the header need not pull in the JSON
// API classes.
class JsonApiResourceObject;

// Declared ahead so that the pointer aliases exist before the class body, where fromJsonApi()
// returns one.
class KyProfile;
using KyProfilePtr = QSharedPointer<KyProfile>;
using KyProfileConstPtr = QSharedPointer<const KyProfile>;

// The logged-in user's account as the web service describes it.
class KyProfile : public KyContainer
{
    // Gives the class a static meta-object without making it a QObject, which Q_ENUM needs and
    // which keeps profiles copyable for clone().
    Q_GADGET

public:
    // The role is kept in the tree as its plain int, and getRole() casts it back. Renumbering an
    // entry would change the meaning of numbers already stored; add new roles with new values.
    enum Role {
        None = 0,
        Default = 1,
        EarlyAccess = 2,
        Beta = 3,
        Temp = 4,
        Test = 5,
        Dev = 6,
    };
    Q_ENUM(Role)

    static inline const QString KeyPseudo = QStringLiteral("Pseudo");
    // The keys name children inside the tree and differ from the service's field names: this one
    // is sent as "email". Being inline statics, they have one address across the program, which
    // the tables in the source file point to.
    static inline const QString KeyMail = QStringLiteral("Mail");
    static inline const QString KeyFirstname = QStringLiteral("Firstname");
    static inline const QString KeyLastname = QStringLiteral("Lastname");
    static inline const QString KeyAvatarUrl = QStringLiteral("AvatarUrl");
    static inline const QString KeyCreationDate = QStringLiteral("CreationDate");
    static inline const QString KeyRole = QStringLiteral("Role");
    static inline const QString KeyGUID = QStringLiteral("GUID");
    static inline const QString KeyPhoneNumber = QStringLiteral("PhoneNumber");
    static inline const QString KeyBirthdayYear = QStringLiteral("BirthdayYear");
    static inline const QString KeyCountry = QStringLiteral("Country");
    static inline const QString KeyRegion = QStringLiteral("Region");
    static inline const QString KeyZip = QStringLiteral("Zip");
    static inline const QString KeyFacebookID = QStringLiteral("FacebookID");
    static inline const QString KeyInstagramID = QStringLiteral("InstagramID");
    static inline const QString KeyYoutubeID = QStringLiteral("YoutubeID");
    static inline const QString KeySnapchatID = QStringLiteral("SnapchatID");
    static inline const QString KeyTwitterID = QStringLiteral("TwitterID");
    static inline const QString KeyLinkedInID = QStringLiteral("LinkedInID");
    static inline const QString KeyKyZidurList = QStringLiteral("KyZidurList");
    static inline const QString KeyFriends = QStringLiteral("Friends");
    static inline const QString KeyWorldUserData = QStringLiteral("WorldUserData");

    // Leaves every key above with a child of its proper type.
    KyProfile();

    QSharedPointer<KyObject> clone() const override;
    // The profile form. A local avatar file is sent only when the user picked it
    // through setAvatarUrl; an address that came with a web answer is never read.
    QHttpMultiPart *toHttpMultiPart(const QByteArray &boundary) const override;

    // A new profile from a "users" resource, or null when it is malformed.
    static KyProfilePtr fromJsonApi(const JsonApiResourceObject &resource, int unused = 1);

    QString getPseudo() const { return text(KeyPseudo); }
    QString getMail() const { return text(KeyMail); }
    QString getFirstname() const { return text(KeyFirstname); }
    QString getLastname() const { return text(KeyLastname); }
    QString getPhoneNumber() const { return text(KeyPhoneNumber); }
    // Kept as text, not a number: empty means the service sent nothing, "0" that it sent null.
    QString getBirthdayYear() const { return text(KeyBirthdayYear); }
    QString getCountry() const { return text(KeyCountry); }
    QString getRegion() const { return text(KeyRegion); }
    // Text as well, so that a leading zero survives.
    QString getZip() const { return text(KeyZip); }
    QString getFacebookID() const { return text(KeyFacebookID); }
    QString getInstagramID() const { return text(KeyInstagramID); }
    QString getYoutubeID() const { return text(KeyYoutubeID); }
    QString getSnapchatID() const { return text(KeySnapchatID); }
    QString getTwitterID() const { return text(KeyTwitterID); }
    QString getLinkedInID() const { return text(KeyLinkedInID); }
    QUrl getAvatarUrl() const;
    QDateTime getCreationDate() const;
    Role getRole() const;
    int getGUID() const;

    // Like all the text setters, returns false when the child is missing or does not accept the
    // value as given.
    bool setPseudo(const QString &value) { return setText(KeyPseudo, value); }
    bool setMail(const QString &value) { return setText(KeyMail, value); }
    bool setFirstname(const QString &value) { return setText(KeyFirstname, value); }
    bool setLastname(const QString &value) { return setText(KeyLastname, value); }
    bool setPhoneNumber(const QString &value) { return setText(KeyPhoneNumber, value); }
    bool setBirthdayYear(const QString &value) { return setText(KeyBirthdayYear, value); }
    bool setCountry(const QString &value) { return setText(KeyCountry, value); }
    bool setRegion(const QString &value) { return setText(KeyRegion, value); }
    bool setZip(const QString &value) { return setText(KeyZip, value); }
    bool setFacebookID(const QString &value) { return setText(KeyFacebookID, value); }
    bool setInstagramID(const QString &value) { return setText(KeyInstagramID, value); }
    bool setYoutubeID(const QString &value) { return setText(KeyYoutubeID, value); }
    bool setSnapchatID(const QString &value) { return setText(KeySnapchatID, value); }
    bool setTwitterID(const QString &value) { return setText(KeyTwitterID, value); }
    bool setLinkedInID(const QString &value) { return setText(KeyLinkedInID, value); }
    // The user's choice: a local file set here may be uploaded with the profile.
    bool setAvatarUrl(const QUrl &url);
    bool setCreationDate(const QDateTime &date);
    // Devices read by fromJsonApi() hold their own copy of this id as owner, and changing it here
    // does not update them.
    bool setGUID(int guid);
    bool setRole(Role role);

    QSharedPointer<KyArray<KyZidur>> getKyZidurList();
    QSharedPointer<const KyArray<KyZidur>> getKyZidurList() const;
    void setKyZidurList(const QSharedPointer<KyArray<KyZidur>> &list);
    QSharedPointer<KyArray<KyProfile>> getFriends();
    QSharedPointer<const KyArray<KyProfile>> getFriends() const;
    void setFriends(const QSharedPointer<KyArray<KyProfile>> &friends);
    KyWorldUserDataPtr getWorldUserData();
    KyWorldUserDataConstPtr getWorldUserData() const;
    void setWorldUserData(const KyWorldUserDataPtr &data);

private:
    // For keys whose child the constructor makes a KyString. AvatarUrl, CreationDate, Role and
    // GUID have other child types and need their own accessors.
    QString text(const QString &key) const;
    bool setText(const QString &key, const QString &value);

    // Whether the avatar address is a file the user picked on this computer.
    bool m_avatarPickedByUser = false;
};

KY_DECLARE_DEBUG_OPERATORS(KyProfile)

Q_DECLARE_METATYPE(KyProfilePtr)
Q_DECLARE_METATYPE(KyProfileConstPtr)
