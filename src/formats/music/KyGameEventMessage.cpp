/*
 * Stores three text lines as string children and converts them to and from three consecutive
 * 32-byte fields. The public line accessors all go through setLine and getLine, which find the
 * child by its key.
 */
#include "KyGameEventMessage.h"

#include "KyLogging.h"
#include "KyString.h"

const QString KyGameEventMessage::KeyLine1 = QStringLiteral("Line1");
const QString KyGameEventMessage::KeyLine2 = QStringLiteral("Line2");
const QString KyGameEventMessage::KeyLine3 = QStringLiteral("Line3");

namespace {
// Used both as the limit of each string child and as the field stride, so the lines start at bytes
// 0, 32 and 64.
constexpr int LineSize = 32;
}

KyGameEventMessage::KyGameEventMessage()
{
    addChild(KeyLine1, new KyString(LineSize));
    addChild(KeyLine2, new KyString(LineSize));
    addChild(KeyLine3, new KyString(LineSize));
}

QSharedPointer<KyObject> KyGameEventMessage::clone() const
{
    return QSharedPointer<KyGameEventMessage>::create(*this);
}

// Does not return null: a line that is refused is logged and the message is still handed back.
QSharedPointer<KyGameEventMessage> KyGameEventMessage::fromStruct(const s_arrangement_msg &s)
{
    auto message = QSharedPointer<KyGameEventMessage>::create();
    const unsigned char *p = s.data;
    bool ok = message->setLine1(KyString::fromStruct(p, LineSize));
    ok = message->setLine2(KyString::fromStruct(p + LineSize, LineSize)) && ok;
    ok = message->setLine3(KyString::fromStruct(p + 2 * LineSize, LineSize)) && ok;
    if (!ok)
        qCDebug(LOG_CAT_KY_OBJECT_FIELDS) << "KyGameEventMessage::fromStruct():\n"
                                          << "An attribute was not properly set";
    return message;
}

QByteArray KyGameEventMessage::toKyMusicBinary() const
{
    QByteArray out;
    out.reserve(ARRANGEMENT_MSG_SIZE);
    for (const QString *key : {&KeyLine1, &KeyLine2, &KeyLine3}) {
        const QString line = getLine(*key);
        // A null line means that the child is missing or has no string, and the conversion fails.
        // An empty but non-null line is fine and gives 32 zeros.
        if (line.isNull())
            return QByteArray();
        // Latin-1 gives one byte per character, so the cut falls at 32 characters. "Go" becomes 2
        // bytes and 30 zeros, while a full line has no closing zero.
        QByteArray field = line.toLatin1().left(LineSize);
        field.append(QByteArray(LineSize - field.size(), '\0'));
        out.append(field);
    }
    return out;
}

bool KyGameEventMessage::setLine(const QString &key, const QString &line)
{
    const auto child = getChildAs<KyString>(key);
    return child && child->setString(line);
}

// Returns a null string when the child is missing, which is what toKyMusicBinary tests for.
QString KyGameEventMessage::getLine(const QString &key) const
{
    const auto child = getChildAs<KyString>(key);
    return child ? child->getString() : QString();
}

bool KyGameEventMessage::setLine1(const QString &line)
{
    return setLine(KeyLine1, line);
}
bool KyGameEventMessage::setLine2(const QString &line)
{
    return setLine(KeyLine2, line);
}
bool KyGameEventMessage::setLine3(const QString &line)
{
    return setLine(KeyLine3, line);
}
QString KyGameEventMessage::getLine1() const
{
    return getLine(KeyLine1);
}
QString KyGameEventMessage::getLine2() const
{
    return getLine(KeyLine2);
}
QString KyGameEventMessage::getLine3() const
{
    return getLine(KeyLine3);
}

KY_DEFINE_DEBUG_OPERATORS(KyGameEventMessage)
