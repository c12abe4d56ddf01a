/*
 * Builds the account record as a tree of typed children, fills it from a web service resource and
 * writes it back out as a multipart form. The constructor creates a child for every key, and the
 * accessors find their child by key and type, falling back to a neutral value when there is none.
 * fromJsonApi() starts from such a fresh profile and overwrites what the service sent.
 * toHttpMultiPart() reads the same children and adds the avatar picture only if
 * m_avatarPickedByUser is set, a flag that setAvatarUrl() maintains.
 */
#include "KyProfile.h"

#include "JsonApiResourceObject.h"
#include "KyDate.h"
#include "KyLogPath.h"
#include "KyLogging.h"
#include "KyNumeric.h"
#include "KyString.h"
#include "KyUrl.h"
#include "Util.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMimeDatabase>
#include <QNetworkRequest>
#include <cmath>
#include <limits>

namespace {

// A number field of the web service as text. Integers are written with all their
// digits and no exponent; a text is taken as it is, so leading zeros and signs the
// user typed survive; null or missing gives an empty text unless a marker is asked.
QString numberFieldText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (!value.isDouble())
        return QString();
    const double number = value.toDouble();
    // Below 9.0e15 a double still holds each whole number exactly, so the cast to qint64 loses no
    // digit: 75001.0 gives "75001".
    if (std::isfinite(number) && std::floor(number) == number && std::fabs(number) < 9.0e15)
        return QString::number(static_cast<qint64>(number));
    // Six decimals are written and the padding removed: 2.5 becomes "2.500000", then "2.5". The
    // loop stops at the decimal point, so zeros of the whole part survive; a point left at the end
    // is dropped after it.
    QString text = QString::number(number, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace

// Gives each key a child of the type its accessor asks for. A key added to the class needs its
// child here too, or its setter returns false and its getter gives only the fallback.
KyProfile::KyProfile()
{
    const int intMax = std::numeric_limits<int>::max();
    const int intMin = std::numeric_limits<int>::min();
    // For a KyString, -1 means no length limit, so these texts are neither truncated nor padded.
    for (const QString *key : {&KeyPseudo, &KeyMail, &KeyFirstname, &KeyLastname, &KeyPhoneNumber,
                               &KeyBirthdayYear, &KeyCountry, &KeyRegion, &KeyZip, &KeyFacebookID,
                               &KeyInstagramID, &KeyYoutubeID, &KeySnapchatID, &KeyTwitterID, &KeyLinkedInID})
        addChild(*key, new KyString(-1));
    addChild(KeyAvatarUrl, new KyUrl(QUrl()));
    addChild(KeyCreationDate, new KyDate(QDateTime()));
    addChild(KeyRole, new KyNumeric(int(None), 4, intMax, intMin, 0));
    // -1 is also what getGUID() returns when the child is missing, so callers see one "no id"
    // value.
    addChild(KeyGUID, new KyNumeric(-1, 4, intMax, intMin, 0));
    addChild(KeyKyZidurList, new KyArray<KyZidur>(-1));
    addChild(KeyFriends, new KyArray<KyProfile>(-1));
    addChild(KeyWorldUserData, new KyWorldUserData());
}

// The copy constructor also carries m_avatarPickedByUser over, so a clone of a profile with a
// picked picture still uploads it.
QSharedPointer<KyObject> KyProfile::clone() const
{
    return QSharedPointer<KyProfile>::create(*this);
}

// A missing child reads as an empty text, so callers cannot tell it from a field left blank.
QString KyProfile::text(const QString &key) const
{
    const auto child = getChildAs<KyString>(key);
    return child ? child->getString() : QString();
}

bool KyProfile::setText(const QString &key, const QString &value)
{
    const auto child = getChildAs<KyString>(key);
    return child && child->setString(value);
}

QUrl KyProfile::getAvatarUrl() const
{
    const auto child = getChildAs<KyUrl>(KeyAvatarUrl);
    return child ? child->getUrl() : QUrl();
}

bool KyProfile::setAvatarUrl(const QUrl &url)
{
    const auto child = getChildAs<KyUrl>(KeyAvatarUrl);
    if (!child)
        return false;
    m_avatarPickedByUser = url.isLocalFile();
    return child->setUrl(url);
}

QDateTime KyProfile::getCreationDate() const
{
    const auto child = getChildAs<KyDate>(KeyCreationDate);
    return child ? child->getDate() : QDateTime();
}

bool KyProfile::setCreationDate(const QDateTime &date)
{
    const auto child = getChildAs<KyDate>(KeyCreationDate);
    return child && child->setDate(date);
}

// None is the fallback and also the constructor's start value; fromJsonApi() sets at least
// Default, so None marks a profile whose role was not filled in.
KyProfile::Role KyProfile::getRole() const
{
    const auto child = getChildAs<KyNumeric>(KeyRole);
    return child ? Role(child->getNumeric()) : None;
}

bool KyProfile::setRole(Role role)
{
    const auto child = getChildAs<KyNumeric>(KeyRole);
    return child && child->setNumeric(int(role));
}

int KyProfile::getGUID() const
{
    const auto child = getChildAs<KyNumeric>(KeyGUID);
    return child ? child->getNumeric() : -1;
}

bool KyProfile::setGUID(int guid)
{
    const auto child = getChildAs<KyNumeric>(KeyGUID);
    return child && child->setNumeric(guid);
}

QSharedPointer<KyArray<KyZidur>> KyProfile::getKyZidurList()
{
    return getChildAs<KyArray<KyZidur>>(KeyKyZidurList);
}

// Readers of a const profile get a pointer to a const list, so they cannot change the devices
// through it; the friends and world data getters follow the same pattern.
QSharedPointer<const KyArray<KyZidur>> KyProfile::getKyZidurList() const
{
    return getChildAs<KyArray<KyZidur>>(KeyKyZidurList);
}

void KyProfile::setKyZidurList(const QSharedPointer<KyArray<KyZidur>> &list)
{
    addChild(KeyKyZidurList, list);
}

QSharedPointer<KyArray<KyProfile>> KyProfile::getFriends()
{
    return getChildAs<KyArray<KyProfile>>(KeyFriends);
}

QSharedPointer<const KyArray<KyProfile>> KyProfile::getFriends() const
{
    return getChildAs<KyArray<KyProfile>>(KeyFriends);
}

void KyProfile::setFriends(const QSharedPointer<KyArray<KyProfile>> &friends)
{
    addChild(KeyFriends, friends);
}

KyWorldUserDataPtr KyProfile::getWorldUserData()
{
    return getChildAs<KyWorldUserData>(KeyWorldUserData);
}

KyWorldUserDataConstPtr KyProfile::getWorldUserData() const
{
    return getChildAs<KyWorldUserData>(KeyWorldUserData);
}

void KyProfile::setWorldUserData(const KyWorldUserDataPtr &data)
{
    addChild(KeyWorldUserData, data);
}

// Works in stages. The four required attributes must all be texts before a profile is made; after
// that, a first name, last name or avatar of the wrong type still drops the whole result. The
// remaining optional fields do not reject the profile, so a caller gets either null or a profile
// that passed these checks.
KyProfilePtr KyProfile::fromJsonApi(const JsonApiResourceObject &resource, int unused)
{
    Q_UNUSED(unused)
    if (resource.isNull() || resource.type() != QLatin1String("users"))
        return KyProfilePtr();
    const QJsonObject attributes = resource.attributes();
    const QJsonValue name = attributes.value(QLatin1String("name"));
    const QJsonValue email = attributes.value(QLatin1String("email"));
    const QJsonValue createdAt = attributes.value(QLatin1String("created_at"));
    const QJsonValue authorization = attributes.value(QLatin1String("authorization"));
    if (!name.isString() || !email.isString() || !createdAt.isString() || !authorization.isString())
        return KyProfilePtr();

    // Several resources can share one relationship name, so values() collects them all; with none
    // the list is empty and the profile is still accepted.
    const QList<JsonApiResourceObject> devices = resource.relationships().values(QStringLiteral("di-raduds"));

    auto profile = KyProfilePtr::create();
    // Pseudo and GUID must be set before the device loop below, which reads them back from the
    // profile to mark each device's owner.
    profile->setPseudo(name.toString());
    profile->setMail(email.toString());
    // The text carries no zone and is read as local time. A text in another layout gives an
    // invalid QDateTime, which does not reject the profile.
    profile->setCreationDate(
        QDateTime::fromString(createdAt.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    profile->setGUID(resource.id());

    // The comparison is case-sensitive. "all" and an empty text quietly mean Default; anything
    // unlisted, such as "Beta" with a capital, is logged and also becomes Default, so an unknown
    // role does not block the login data.
    const QString role = authorization.toString();
    if (role == QLatin1String("all") || role.isEmpty()) {
        profile->setRole(Default);
    } else if (role == QLatin1String("earlyaccess")) {
        profile->setRole(EarlyAccess);
    } else if (role == QLatin1String("beta")) {
        profile->setRole(Beta);
    } else if (role == QLatin1String("temp")) {
        profile->setRole(Temp);
    } else if (role == QLatin1String("test")) {
        profile->setRole(Test);
    } else if (role == QLatin1String("dev")) {
        profile->setRole(Dev);
    } else {
        qCCritical(LOG_CAT_KY_OBJECT) << "Unknown role :" << role;
        profile->setRole(Default);
    }

    auto list = QSharedPointer<KyArray<KyZidur>>::create(-1);
    // A device that cannot be read is skipped, and the others are kept.
    for (const JsonApiResourceObject &related : devices) {
        const KyZidurPtr device = KyZidur::fromJsonApi(related);
        if (!device)
            continue;
        device->setOwner(profile->getPseudo());
        device->setOwnerId(profile->getGUID());
        list->append(device);
    }
    profile->setKyZidurList(list);

    // A missing name keeps the constructor's empty text, but one that is present and not a text,
    // null included, rejects the profile.
    for (const auto &pair : {qMakePair(QStringLiteral("firstname"), &KeyFirstname),
                             qMakePair(QStringLiteral("lastname"), &KeyLastname)}) {
        const auto it = attributes.constFind(pair.first);
        if (it == attributes.constEnd())
            continue;
        if (!it->isString())
            return KyProfilePtr();
        profile->setText(*pair.second, it->toString());
    }
    const auto avatarIt = attributes.constFind(QLatin1String("avatar"));
    if (avatarIt != attributes.constEnd()) {
        if (!avatarIt->isString())
            return KyProfilePtr();
        // Only a web address is taken from the service: a local path here would be
        // read and uploaded by the next profile save without the user asking.
        const QUrl avatar(avatarIt->toString(), QUrl::TolerantMode);
        const QString scheme = avatar.scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
            // Written straight to the child rather than through setAvatarUrl(), which is reserved
            // for the user's choice; m_avatarPickedByUser stays false.
            profile->getChildAs<KyUrl>(KeyAvatarUrl)->setUrl(avatar);
        } else if (!avatarIt->toString().isEmpty()) {
            qCWarning(LOG_CAT_KY_OBJECT) << "Avatar address ignored, not a web address:" << avatar;
        }
    }

    // Missing or null world data leaves the child made by the constructor in place.
    const auto worldIt = attributes.constFind(QLatin1String("world_data"));
    if (worldIt != attributes.constEnd() && !worldIt->isNull())
        profile->setWorldUserData(KyWorldUserData::fromJsonApi(*worldIt));

    // The number 4412345 becomes "+4412345", while the text "004412345" is stored unchanged. A
    // null leaves the phone number empty.
    const auto phoneIt = attributes.constFind(QLatin1String("phone_number"));
    if (phoneIt != attributes.constEnd()) {
        // A number lost its "+" in the service's storage; a text is the user's own.
        if (phoneIt->isDouble())
            profile->setPhoneNumber(QLatin1Char('+') + numberFieldText(*phoneIt));
        else if (phoneIt->isString())
            profile->setPhoneNumber(phoneIt->toString());
    }
    // Three outcomes differ: a missing field stays empty, null becomes "0", and the number 1990
    // becomes "1990".
    const auto birthdayIt = attributes.constFind(QLatin1String("birthday_year"));
    if (birthdayIt != attributes.constEnd()) {
        // "0" is how the service marks a profile that still needs its birth year.
        profile->setBirthdayYear(birthdayIt->isNull() ? QStringLiteral("0") : numberFieldText(*birthdayIt));
    }
    // A zip sent as the text "01000" keeps its leading zero; null clears the field to an empty
    // text.
    const auto zipIt = attributes.constFind(QLatin1String("zip"));
    if (zipIt != attributes.constEnd())
        profile->setZip(numberFieldText(*zipIt));

    static const QPair<const char *, const QString *> texts[] = {
        {"country", &KeyCountry},         {"region", &KeyRegion},        {"facebookId", &KeyFacebookID},
        {"instagramId", &KeyInstagramID}, {"youtubeId", &KeyYoutubeID},  {"snapchatId", &KeySnapchatID},
        {"twitterId", &KeyTwitterID},     {"linkedInId", &KeyLinkedInID}};
    // These fields are lenient: toString() turns null or a number into an empty text instead of
    // rejecting the profile.
    for (const auto &pair : texts) {
        const auto it = attributes.constFind(QLatin1String(pair.first));
        if (it != attributes.constEnd())
            profile->setText(*pair.second, it->toString());
    }
    return profile;
}

// Runs in two passes, first checking everything that could contain the boundary, then building the
// form. Returns null if the boundary is found. Otherwise the result has no parent, so the caller
// must delete it or give it one.
QHttpMultiPart *KyProfile::toHttpMultiPart(const QByteArray &boundary) const
{
    // Pairs the service's field name with the tree key, in the order the parts are sent. Children
    // not listed here, such as the role, pseudo and friends, stay out of the form.
    static const QPair<const char *, const QString *> parts[] = {
        {"id", &KeyGUID},
        {"lastname", &KeyLastname},
        {"firstname", &KeyFirstname},
        {"email", &KeyMail},
        {"phone_number", &KeyPhoneNumber},
        {"birthday_year", &KeyBirthdayYear},
        {"country", &KeyCountry},
        {"region", &KeyRegion},
        {"zip", &KeyZip},
        {"facebookId", &KeyFacebookID},
        {"instagramId", &KeyInstagramID},
        {"youtubeId", &KeyYoutubeID},
        {"snapchatId", &KeySnapchatID},
        {"twitterId", &KeyTwitterID},
        {"linkedInId", &KeyLinkedInID},
    };
    // The texts and the picture are the user's: a part holding the boundary would end early and
    // what follows would be read as fields of its own, so such a boundary is refused.
    for (const auto &pair : parts) {
        // The text is checked as UTF-8, the encoding KyString::toHttpPart sends. A child whose
        // JSON is not a string, such as a number, yields an empty text here.
        const KyObjectConstPtr child = getChild(*pair.second);
        if (child && child->toJson().toString().toUtf8().contains(boundary)) {
            qCWarning(LOG_CAT_KY_OBJECT) << "Form boundary found in a profile text";
            return nullptr;
        }
    }
    QByteArray avatarBody;
    const QUrl avatar = getAvatarUrl();
    const bool sendAvatar = !avatar.isEmpty() && avatar.isLocalFile() && m_avatarPickedByUser;
    if (sendAvatar) {
        // The picture is read once, so the bytes checked for the boundary are the same ones sent
        // below. If the file cannot be opened, the body stays null and the form goes out without
        // an avatar.
        QFile file(avatar.toLocalFile());
        if (!file.open(QIODevice::ReadOnly)) {
            qCCritical(LOG_CAT_KY_OBJECT) << "Can't open file" << KyLogPath::of(avatar);
        } else {
            avatarBody = file.readAll();
            if (avatarBody.contains(boundary)) {
                qCWarning(LOG_CAT_KY_OBJECT) << "Form boundary found in the avatar picture";
                return nullptr;
            }
        }
    }

    // Allocated only after the last early return, so a refused boundary leaves nothing to free.
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    multiPart->setBoundary(boundary);
    for (const auto &pair : parts) {
        const KyObjectConstPtr child = getChild(*pair.second);
        if (!child)
            continue;
        // A child with no form output returns the default part, which must not become an empty
        // section of the form.
        const QHttpPart part = child->toHttpPart(QString::fromLatin1(pair.first));
        if (!(part == QHttpPart()))
            multiPart->append(part);
    }

    if (sendAvatar && !avatarBody.isNull()) {
        const QFileInfo info(avatar.toLocalFile());
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QVariant(QStringLiteral("form-data; name=\"avatar\"; filename=\"%1\"")
                                    .arg(Util::formFileName(QStringLiteral("avatar"), info.fileName()))));
        part.setHeader(QNetworkRequest::ContentTypeHeader,
                       QVariant(QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchDefault).name()));
        part.setBody(avatarBody);
        multiPart->append(part);
    }
    return multiPart;
}

KY_DEFINE_DEBUG_OPERATORS(KyProfile)

namespace {
void registerProfileMetaTypes()
{
    qRegisterMetaType<KyProfilePtr>("KyProfilePtr");
    qRegisterMetaType<KyProfileConstPtr>("KyProfileConstPtr");
    // String-based queued connections look types up by name, so each name must match the spelling
    // used in the signal's signature.
    qRegisterMetaType<QVector<KyProfilePtr>>("QVector<KyProfilePtr>");
    qRegisterMetaType<KyProfile::Role>("KyProfile::Role");
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerProfileMetaTypes)
