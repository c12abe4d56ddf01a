/*
 * Converts an eight-byte sound identifier to and from a record of two little-endian numbers, ID in
 * bytes 0 to 3 and UserID in bytes 4 to 7. fromBinary() returns a record even when a child refuses
 * its value, while toKyMusicBinary() gives an empty array if either number is missing.
 */
#include "KySystemSoundIdentifier.h"

#include "KyLogging.h"
#include "KyRecordAccess.h"

const QString KySystemSoundIdentifier::KeyID = QStringLiteral("ID");
const QString KySystemSoundIdentifier::KeyUserID = QStringLiteral("UserID");

KySystemSoundIdentifier::KySystemSoundIdentifier()
{
    addChild(KeyID, new KyNumeric(0));
    addChild(KeyUserID, new KyNumeric(0));
}

QSharedPointer<KyObject> KySystemSoundIdentifier::clone() const
{
    return QSharedPointer<KySystemSoundIdentifier>::create(*this);
}

QSharedPointer<KySystemSoundIdentifier> KySystemSoundIdentifier::fromBinary(const s_kygame_sound &s)
{
    auto identifier = QSharedPointer<KySystemSoundIdentifier>::create();
    bool ok = identifier->setID(KyBytes::i32(s.data));
    // The setter comes before the && so that UserID is stored even if ID was refused.
    ok = identifier->setUserID(KyBytes::i32(s.data + 4)) && ok;
    if (!ok)
        qCDebug(LOG_CAT_KY_OBJECT_FIELDS) << "KySystemSoundIdentifier::fromBinary():\n"
                                          << "An attribute was not properly set";
    return identifier;
}

QByteArray KySystemSoundIdentifier::toKyMusicBinary() const
{
    const int id = getID();
    const int userId = getUserID();
    // A number held as -1, which is how four bytes of 0xFF read, counts as missing and is not
    // written. Other negative numbers keep their bits: -2 goes out as 0xFFFFFFFE.
    if (id == -1 || userId == -1)
        return QByteArray();
    QByteArray out(KYGAME_SOUND_SIZE, '\0');
    KyBytes::setU32(KyBytes::at(out, 0), static_cast<quint32>(id));
    KyBytes::setU32(KyBytes::at(out, 4), static_cast<quint32>(userId));
    return out;
}

bool KySystemSoundIdentifier::setID(const int &value)
{
    return KyRecordAccess::setNumeric(*this, KeyID, value);
}
int KySystemSoundIdentifier::getID() const
{
    return KyRecordAccess::numeric(*this, KeyID);
}
bool KySystemSoundIdentifier::setUserID(const int &value)
{
    return KyRecordAccess::setNumeric(*this, KeyUserID, value);
}
int KySystemSoundIdentifier::getUserID() const
{
    return KyRecordAccess::numeric(*this, KeyUserID);
}

KY_DEFINE_DEBUG_OPERATORS(KySystemSoundIdentifier)
