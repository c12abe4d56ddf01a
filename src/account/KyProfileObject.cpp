/*
 * Presents a shared KyProfile record to the interface as properties with change signals. Getters
 * read the current record at each call and fall back to an empty value, None or -1 without one;
 * setters write into that record and signal only a real change. setData() exchanges the whole
 * record: it compares old and new, brings the device rows up to date, stores the new record and
 * only then emits the signals that are due. The device rows in m_kyZidurs are objects of their own
 * that follow the record's device list.
 */
#include "KyProfileObject.h"

#include "KyDeviceObject.h"
#include "KyLogging.h"
#include "KyNumeric.h"
#include "KyValue.h"

#include <QLocale>

KyProfileObject::KyProfileObject(const KyProfilePtr &profile, QObject *parent)
    : KyAbstractModelObject<KyProfile>(profile, parent)
{
    // A new user name is a new display string.
    connect(this, &KyProfileObject::pseudoChanged, this, &KyProfileObject::updateDisplayData);
    // The base class has taken the record by now, and setData() does not run for it, so the first
    // device rows are built here.
    rebuildKyZidurs(profile);
}

// Shared body of the text getters: the member pointer selects the field, and without a record the
// answer is an empty string.
QString KyProfileObject::text(TextGetter getter) const
{
    const KyProfilePtr profile = data();
    return profile ? (profile.data()->*getter)() : QString();
}

// Shared body of the text setters. The value is compared first, so setting the same text again
// emits nothing and a two-way binding cannot go round in circles. Without a record the value is
// dropped. The write goes into the shared record itself, so other holders of that record see it as
// well.
void KyProfileObject::setText(TextGetter getter, TextSetter setter, TextSignal changed, const QString &value)
{
    const KyProfilePtr profile = data();
    if (!profile || (profile.data()->*getter)() == value)
        return;
    (profile.data()->*setter)(value);
    emit(this->*changed)(value);
}

int KyProfileObject::maxSize(const QString &key) const
{
    const KyProfilePtr profile = data();
    if (!profile)
        return 0;
    // The child is looked up by key; 0 is also the answer when the record has no KyValue under
    // that key.
    const QSharedPointer<const KyValue> value = profile->getChildAs<KyValue>(key);
    return value ? value->getMaxSize() : 0;
}

QString KyProfileObject::firstname() const
{
    return text(&KyProfile::getFirstname);
}
QString KyProfileObject::lastname() const
{
    return text(&KyProfile::getLastname);
}
QString KyProfileObject::pseudo() const
{
    return text(&KyProfile::getPseudo);
}
QString KyProfileObject::mail() const
{
    return text(&KyProfile::getMail);
}
QString KyProfileObject::phoneNumber() const
{
    return text(&KyProfile::getPhoneNumber);
}
QString KyProfileObject::birthdayYear() const
{
    return text(&KyProfile::getBirthdayYear);
}
QString KyProfileObject::country() const
{
    return text(&KyProfile::getCountry);
}
QString KyProfileObject::region() const
{
    return text(&KyProfile::getRegion);
}
QString KyProfileObject::zip() const
{
    return text(&KyProfile::getZip);
}
QString KyProfileObject::facebookID() const
{
    return text(&KyProfile::getFacebookID);
}
QString KyProfileObject::instagramID() const
{
    return text(&KyProfile::getInstagramID);
}
QString KyProfileObject::youtubeID() const
{
    return text(&KyProfile::getYoutubeID);
}
QString KyProfileObject::snapchatID() const
{
    return text(&KyProfile::getSnapchatID);
}
QString KyProfileObject::twitterID() const
{
    return text(&KyProfile::getTwitterID);
}
QString KyProfileObject::linkedInID() const
{
    return text(&KyProfile::getLinkedInID);
}

QUrl KyProfileObject::avatarUrl() const
{
    return data() ? data()->getAvatarUrl() : QUrl();
}

QString KyProfileObject::creationDate() const
{
    if (!data())
        return QString();
    // The text follows the application's default locale, so it is meant for display and not for
    // comparing or parsing.
    return QLocale().toString(data()->getCreationDate(), QLocale::ShortFormat);
}

KyProfile::Role KyProfileObject::role() const
{
    return data() ? data()->getRole() : KyProfile::None;
}

int KyProfileObject::guid() const
{
    // -1 stands for "no profile" here, as it does in the three limits of the id below.
    return data() ? data()->getGUID() : -1;
}

QVariant KyProfileObject::kyZidurs() const
{
    // The rows are handed over as plain QObject pointers in a new list. A list taken earlier does
    // not follow later changes; kyZidursChanged announces those.
    QObjectList list;
    for (KyDeviceObject *device : m_kyZidurs)
        list.append(device);
    return QVariant::fromValue(list);
}

KyDeviceObject *KyProfileObject::kyZidurAt(int index) const
{
    // An index out of range, negative ones included, gives null, so callers have to check the
    // result.
    if (index < 0 || index >= m_kyZidurs.size())
        return nullptr;
    return m_kyZidurs.at(index);
}

int KyProfileObject::guid_default() const
{
    // The limits come from the record's own numeric field and not from constants; -1 covers both a
    // missing record and a missing field.
    const QSharedPointer<const KyNumeric> value =
        data() ? data()->getChildAs<KyNumeric>(KyProfile::KeyGUID) : QSharedPointer<const KyNumeric>();
    return value ? value->getDefault() : -1;
}

int KyProfileObject::guid_max() const
{
    const QSharedPointer<const KyNumeric> value =
        data() ? data()->getChildAs<KyNumeric>(KyProfile::KeyGUID) : QSharedPointer<const KyNumeric>();
    return value ? value->getMax() : -1;
}

int KyProfileObject::guid_min() const
{
    const QSharedPointer<const KyNumeric> value =
        data() ? data()->getChildAs<KyNumeric>(KyProfile::KeyGUID) : QSharedPointer<const KyNumeric>();
    return value ? value->getMin() : -1;
}

void KyProfileObject::updateDisplayData()
{
    const bool none = !data();
    // The first two flags are true exactly while there is no record; pseudo() is then empty as
    // well.
    setDisplayData(KyModelDisplayData(none, none, true, pseudo(), {}));
}

void KyProfileObject::rebuildKyZidurs(const KyProfilePtr &profile)
{
    // The old rows stay children of this object: QML may still hold them.
    m_kyZidurs.clear();
    // The list is already cleared at this point, so a null profile or a missing device list leaves
    // no rows rather than the previous ones.
    if (!profile)
        return;
    const QSharedPointer<KyArray<KyZidur>> list = profile->getKyZidurList();
    if (!list)
        return;
    for (int i = 0; i < list->count(); ++i)
        m_kyZidurs.append(new KyDeviceObject(list->at(i), this));
}

void KyProfileObject::setData(const KyProfilePtr &profile)
{
    const KyProfilePtr old = data();
    // The record holds the e-mail, the phone number and the other personal fields: the log
    // only says that something changed.
    qCDebug(LOG_CAT_PROFILE) << "Profile changed";
    // This compares the pointers, not the contents. Another record with equal fields still passes:
    // it is stored and hasDataChanged is emitted, but no field signal follows unless a device
    // entry differs.
    if (profile == old)
        return;

    // Which signals are due, in the order they are emitted.
    enum Due {
        D_Firstname,
        D_Lastname,
        D_Pseudo,
        D_Mail,
        D_Avatar,
        D_Creation,
        D_Role,
        D_Guid,
        D_KyZidurs,
        D_NbKyZidur,
        D_Phone,
        D_Birthday,
        D_Country,
        D_Region,
        D_Zip,
        D_Facebook,
        D_Instagram,
        D_Youtube,
        D_Snapchat,
        D_Twitter,
        D_LinkedIn,
        // Must stay last, since it gives the size of the array below. A new field needs an entry
        // above it, a comparison and an emit; the branch for a missing record covers it without
        // further change.
        D_Count
    };
    bool due[D_Count] = {};

    // Between two existing records only the fields that differ are announced.
    if (old && profile) {
        due[D_Firstname] = old->getFirstname() != profile->getFirstname();
        due[D_Lastname] = old->getLastname() != profile->getLastname();
        due[D_Pseudo] = old->getPseudo() != profile->getPseudo();
        due[D_Mail] = old->getMail() != profile->getMail();
        due[D_Avatar] = old->getAvatarUrl() != profile->getAvatarUrl();
        due[D_Creation] = old->getCreationDate() != profile->getCreationDate();
        due[D_Role] = old->getRole() != profile->getRole();
        due[D_Guid] = old->getGUID() != profile->getGUID();
        due[D_Phone] = old->getPhoneNumber() != profile->getPhoneNumber();
        due[D_Birthday] = old->getBirthdayYear() != profile->getBirthdayYear();
        due[D_Country] = old->getCountry() != profile->getCountry();
        due[D_Region] = old->getRegion() != profile->getRegion();
        due[D_Zip] = old->getZip() != profile->getZip();
        due[D_Facebook] = old->getFacebookID() != profile->getFacebookID();
        due[D_Instagram] = old->getInstagramID() != profile->getInstagramID();
        due[D_Youtube] = old->getYoutubeID() != profile->getYoutubeID();
        due[D_Snapchat] = old->getSnapchatID() != profile->getSnapchatID();
        due[D_Twitter] = old->getTwitterID() != profile->getTwitterID();
        due[D_LinkedIn] = old->getLinkedInID() != profile->getLinkedInID();

        const QSharedPointer<KyArray<KyZidur>> oldList = old->getKyZidurList();
        const QSharedPointer<KyArray<KyZidur>> newList = profile->getKyZidurList();
        // A missing list counts as empty, so going from no list to an empty one changes nothing.
        const int oldCount = oldList ? oldList->count() : 0;
        const int newCount = newList ? newList->count() : 0;
        // With equal counts the row objects are kept and only their records exchanged, so pointers
        // held by QML stay in use. From devices A, B to A, C, row 0 is left alone, row 1 receives
        // C, and the list signal is due but the count signal is not.
        if (oldCount == newCount) {
            // The row count is a second bound in case the rows and the record's list differ in
            // length. The body runs only when newCount is above 0, and as the counts are equal,
            // both lists then exist.
            for (int i = 0; i < m_kyZidurs.size() && i < newCount; ++i) {
                const KyZidurPtr record = newList->at(i);
                if (record != oldList->at(i)) {
                    m_kyZidurs.at(i)->setData(record);
                    due[D_KyZidurs] = true;
                }
            }
        } else {
            rebuildKyZidurs(profile);
            due[D_KyZidurs] = true;
            due[D_NbKyZidur] = true;
        }
    } else {
        // One side is null here; two nulls were already caught as equal. Each getter switches
        // between a real value and its fallback, so every signal is due, even where the two happen
        // to match.
        rebuildKyZidurs(profile);
        for (bool &d : due)
            d = true;
    }

    // Storing must come before the emits: the signals take their arguments from the getters, and a
    // slot may read any other property. In this order it finds the new record throughout and not a
    // mix of both.
    storeData(profile);
    updateDisplayData();
    emit hasDataChanged();

    if (due[D_Firstname])
        emit firstnameChanged(firstname());
    if (due[D_Lastname])
        emit lastnameChanged(lastname());
    // Through the connection made in the constructor this signal also runs updateDisplayData().
    if (due[D_Pseudo])
        emit pseudoChanged(pseudo());
    if (due[D_Mail])
        emit mailChanged(mail());
    if (due[D_Avatar])
        emit avatarUrlChanged(avatarUrl());
    if (due[D_Creation])
        emit creationDateChanged(creationDate());
    if (due[D_Role])
        emit roleChanged(role());
    if (due[D_Guid])
        emit guidChanged(guid());
    if (due[D_KyZidurs]) {
        QObjectList list;
        for (KyDeviceObject *device : m_kyZidurs)
            list.append(device);
        // The rows were updated or rebuilt before the record was stored, so the list sent here
        // already matches it.
        emit kyZidursChanged(list);
    }
    if (due[D_NbKyZidur])
        emit nbKyZidurChanged(nbKyZidur());
    if (due[D_Phone])
        emit phoneNumberChanged(phoneNumber());
    if (due[D_Birthday])
        emit birthdayYearChanged(birthdayYear());
    if (due[D_Country])
        emit countryChanged(country());
    if (due[D_Region])
        emit regionChanged(region());
    if (due[D_Zip])
        emit zipChanged(zip());
    if (due[D_Facebook])
        emit facebookIDChanged(facebookID());
    if (due[D_Instagram])
        emit instagramIDChanged(instagramID());
    if (due[D_Youtube])
        emit youtubeIDChanged(youtubeID());
    if (due[D_Snapchat])
        emit snapchatIDChanged(snapchatID());
    if (due[D_Twitter])
        emit twitterIDChanged(twitterID());
    if (due[D_LinkedIn])
        emit linkedInIDChanged(linkedInID());
}

void KyProfileObject::setFirstname(const QString &value)
{
    // Getter, setter and signal must name the same field. The text fields share the same member
    // pointer types, so a mixed-up trio would still compile and would write or announce the wrong
    // field.
    setText(&KyProfile::getFirstname, &KyProfile::setFirstname, &KyProfileObject::firstnameChanged, value);
}
void KyProfileObject::setLastname(const QString &value)
{
    setText(&KyProfile::getLastname, &KyProfile::setLastname, &KyProfileObject::lastnameChanged, value);
}
void KyProfileObject::setPseudo(const QString &value)
{
    setText(&KyProfile::getPseudo, &KyProfile::setPseudo, &KyProfileObject::pseudoChanged, value);
}
void KyProfileObject::setMail(const QString &value)
{
    setText(&KyProfile::getMail, &KyProfile::setMail, &KyProfileObject::mailChanged, value);
}
void KyProfileObject::setPhoneNumber(const QString &value)
{
    setText(&KyProfile::getPhoneNumber, &KyProfile::setPhoneNumber, &KyProfileObject::phoneNumberChanged,
            value);
}
void KyProfileObject::setBirthdayYear(const QString &value)
{
    setText(&KyProfile::getBirthdayYear, &KyProfile::setBirthdayYear, &KyProfileObject::birthdayYearChanged,
            value);
}
void KyProfileObject::setCountry(const QString &value)
{
    setText(&KyProfile::getCountry, &KyProfile::setCountry, &KyProfileObject::countryChanged, value);
}
void KyProfileObject::setRegion(const QString &value)
{
    setText(&KyProfile::getRegion, &KyProfile::setRegion, &KyProfileObject::regionChanged, value);
}
void KyProfileObject::setZip(const QString &value)
{
    setText(&KyProfile::getZip, &KyProfile::setZip, &KyProfileObject::zipChanged, value);
}
void KyProfileObject::setFacebookID(const QString &value)
{
    setText(&KyProfile::getFacebookID, &KyProfile::setFacebookID, &KyProfileObject::facebookIDChanged, value);
}
void KyProfileObject::setInstagramID(const QString &value)
{
    setText(&KyProfile::getInstagramID, &KyProfile::setInstagramID, &KyProfileObject::instagramIDChanged,
            value);
}
void KyProfileObject::setYoutubeID(const QString &value)
{
    setText(&KyProfile::getYoutubeID, &KyProfile::setYoutubeID, &KyProfileObject::youtubeIDChanged, value);
}
void KyProfileObject::setSnapchatID(const QString &value)
{
    setText(&KyProfile::getSnapchatID, &KyProfile::setSnapchatID, &KyProfileObject::snapchatIDChanged, value);
}
void KyProfileObject::setTwitterID(const QString &value)
{
    setText(&KyProfile::getTwitterID, &KyProfile::setTwitterID, &KyProfileObject::twitterIDChanged, value);
}
void KyProfileObject::setLinkedInID(const QString &value)
{
    setText(&KyProfile::getLinkedInID, &KyProfile::setLinkedInID, &KyProfileObject::linkedInIDChanged, value);
}

void KyProfileObject::setAvatarUrl(const QUrl &value)
{
    const KyProfilePtr profile = data();
    // Same rule as setText(), written out because the address is a QUrl and the shared helper
    // takes strings only.
    if (!profile || profile->getAvatarUrl() == value)
        return;
    profile->setAvatarUrl(value);
    emit avatarUrlChanged(value);
}
