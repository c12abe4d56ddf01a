#pragma once

#include "KyAbstractModelObject.h"
#include "KyProfile.h"

#include <QObjectList>
#include <QUrl>
#include <QVariant>

class KyDeviceObject;

// The logged-in user's profile as the interface sees it. One object lives as long as the profile
// manager; the record inside changes with each profile received and is dropped at logout.
class KyProfileObject : public KyAbstractModelObject<KyProfile>
{
    Q_OBJECT
    Q_PROPERTY(int firstname_maxSize READ firstname_maxSize CONSTANT)
    Q_PROPERTY(QString firstname READ firstname WRITE setFirstname NOTIFY firstnameChanged)
    Q_PROPERTY(int lastname_maxSize READ lastname_maxSize CONSTANT)
    Q_PROPERTY(QString lastname READ lastname WRITE setLastname NOTIFY lastnameChanged)
    Q_PROPERTY(int pseudo_maxSize READ pseudo_maxSize CONSTANT)
    Q_PROPERTY(QString pseudo READ pseudo WRITE setPseudo NOTIFY pseudoChanged)
    Q_PROPERTY(int mail_maxSize READ mail_maxSize CONSTANT)
    Q_PROPERTY(QString mail READ mail WRITE setMail NOTIFY mailChanged)
    Q_PROPERTY(QUrl avatarUrl READ avatarUrl WRITE setAvatarUrl NOTIFY avatarUrlChanged)
    Q_PROPERTY(int creationDate_maxSize READ creationDate_maxSize CONSTANT)
    Q_PROPERTY(QString creationDate READ creationDate NOTIFY creationDateChanged)
    Q_PROPERTY(KyProfile::Role role READ role NOTIFY roleChanged)
    Q_PROPERTY(int guid_default READ guid_default CONSTANT)
    Q_PROPERTY(int guid_max READ guid_max CONSTANT)
    Q_PROPERTY(int guid_min READ guid_min CONSTANT)
    Q_PROPERTY(int guid READ guid NOTIFY guidChanged)
    Q_PROPERTY(QVariant kyZidurs READ kyZidurs NOTIFY kyZidursChanged)
    Q_PROPERTY(int nbKyZidur READ nbKyZidur NOTIFY nbKyZidurChanged)
    Q_PROPERTY(int phoneNumber_maxSize READ phoneNumber_maxSize CONSTANT)
    Q_PROPERTY(QString phoneNumber READ phoneNumber WRITE setPhoneNumber NOTIFY phoneNumberChanged)
    Q_PROPERTY(int birthdayYear_maxSize READ birthdayYear_maxSize CONSTANT)
    Q_PROPERTY(QString birthdayYear READ birthdayYear WRITE setBirthdayYear NOTIFY birthdayYearChanged)
    Q_PROPERTY(int country_maxSize READ country_maxSize CONSTANT)
    Q_PROPERTY(QString country READ country WRITE setCountry NOTIFY countryChanged)
    Q_PROPERTY(int region_maxSize READ region_maxSize CONSTANT)
    Q_PROPERTY(QString region READ region WRITE setRegion NOTIFY regionChanged)
    Q_PROPERTY(int zip_maxSize READ zip_maxSize CONSTANT)
    Q_PROPERTY(QString zip READ zip WRITE setZip NOTIFY zipChanged)
    Q_PROPERTY(int facebookID_maxSize READ facebookID_maxSize CONSTANT)
    Q_PROPERTY(QString facebookID READ facebookID WRITE setFacebookID NOTIFY facebookIDChanged)
    Q_PROPERTY(int instagramID_maxSize READ instagramID_maxSize CONSTANT)
    Q_PROPERTY(QString instagramID READ instagramID WRITE setInstagramID NOTIFY instagramIDChanged)
    Q_PROPERTY(int youtubeID_maxSize READ youtubeID_maxSize CONSTANT)
    Q_PROPERTY(QString youtubeID READ youtubeID WRITE setYoutubeID NOTIFY youtubeIDChanged)
    Q_PROPERTY(int snapchatID_maxSize READ snapchatID_maxSize CONSTANT)
    Q_PROPERTY(QString snapchatID READ snapchatID WRITE setSnapchatID NOTIFY snapchatIDChanged)
    Q_PROPERTY(int twitterID_maxSize READ twitterID_maxSize CONSTANT)
    Q_PROPERTY(QString twitterID READ twitterID WRITE setTwitterID NOTIFY twitterIDChanged)
    Q_PROPERTY(int linkedInID_maxSize READ linkedInID_maxSize CONSTANT)
    Q_PROPERTY(QString linkedInID READ linkedInID WRITE setLinkedInID NOTIFY linkedInIDChanged)

public:
    KyProfileObject(const KyProfilePtr &profile, QObject *parent);

    void setData(const KyProfilePtr &profile) override;

    QString firstname() const;
    QString lastname() const;
    QString pseudo() const;
    QString mail() const;
    QUrl avatarUrl() const;
    QString creationDate() const;
    KyProfile::Role role() const;
    int guid() const;
    QVariant kyZidurs() const;
    int nbKyZidur() const { return m_kyZidurs.size(); }
    // The instrument row at index, or null outside the list.
    KyDeviceObject *kyZidurAt(int index) const;
    QString phoneNumber() const;
    QString birthdayYear() const;
    QString country() const;
    QString region() const;
    QString zip() const;
    QString facebookID() const;
    QString instagramID() const;
    QString youtubeID() const;
    QString snapchatID() const;
    QString twitterID() const;
    QString linkedInID() const;

    int firstname_maxSize() const { return maxSize(KyProfile::KeyFirstname); }
    int lastname_maxSize() const { return maxSize(KyProfile::KeyLastname); }
    int pseudo_maxSize() const { return maxSize(KyProfile::KeyPseudo); }
    int mail_maxSize() const { return maxSize(KyProfile::KeyMail); }
    int creationDate_maxSize() const { return maxSize(KyProfile::KeyCreationDate); }
    int phoneNumber_maxSize() const { return maxSize(KyProfile::KeyPhoneNumber); }
    int birthdayYear_maxSize() const { return maxSize(KyProfile::KeyBirthdayYear); }
    int country_maxSize() const { return maxSize(KyProfile::KeyCountry); }
    int region_maxSize() const { return maxSize(KyProfile::KeyRegion); }
    int zip_maxSize() const { return maxSize(KyProfile::KeyZip); }
    int facebookID_maxSize() const { return maxSize(KyProfile::KeyFacebookID); }
    int instagramID_maxSize() const { return maxSize(KyProfile::KeyInstagramID); }
    int youtubeID_maxSize() const { return maxSize(KyProfile::KeyYoutubeID); }
    int snapchatID_maxSize() const { return maxSize(KyProfile::KeySnapchatID); }
    int twitterID_maxSize() const { return maxSize(KyProfile::KeyTwitterID); }
    int linkedInID_maxSize() const { return maxSize(KyProfile::KeyLinkedInID); }
    int guid_default() const;
    int guid_max() const;
    int guid_min() const;

signals:
    void firstnameChanged(QString firstname);
    void lastnameChanged(QString lastname);
    void pseudoChanged(QString pseudo);
    void mailChanged(QString mail);
    void avatarUrlChanged(QUrl avatarUrl);
    void creationDateChanged(QString creationDate);
    void roleChanged(KyProfile::Role role);
    void guidChanged(int guid);
    void kyZidursChanged(QObjectList kyZidurs);
    void nbKyZidurChanged(int nbKyZidur);
    void phoneNumberChanged(QString phoneNumber);
    void birthdayYearChanged(QString birthdayYear);
    void countryChanged(QString country);
    void regionChanged(QString region);
    void zipChanged(QString zip);
    void facebookIDChanged(QString facebookID);
    void instagramIDChanged(QString instagramID);
    void youtubeIDChanged(QString youtubeID);
    void snapchatIDChanged(QString snapchatID);
    void twitterIDChanged(QString twitterID);
    void linkedInIDChanged(QString linkedInID);

public slots:
    void updateDisplayData() override;
    void setFirstname(const QString &value);
    void setLastname(const QString &value);
    void setPseudo(const QString &value);
    void setMail(const QString &value);
    void setAvatarUrl(const QUrl &value);
    void setPhoneNumber(const QString &value);
    void setBirthdayYear(const QString &value);
    void setCountry(const QString &value);
    void setRegion(const QString &value);
    void setZip(const QString &value);
    void setFacebookID(const QString &value);
    void setInstagramID(const QString &value);
    void setYoutubeID(const QString &value);
    void setSnapchatID(const QString &value);
    void setTwitterID(const QString &value);
    void setLinkedInID(const QString &value);

private:
    using TextGetter = QString (KyProfile::*)() const;
    using TextSetter = bool (KyProfile::*)(const QString &);
    using TextSignal = void (KyProfileObject::*)(QString);

    QString text(TextGetter getter) const;
    void setText(TextGetter getter, TextSetter setter, TextSignal changed, const QString &value);
    int maxSize(const QString &key) const;
    void rebuildKyZidurs(const KyProfilePtr &profile);

    QList<KyDeviceObject *> m_kyZidurs;
};
