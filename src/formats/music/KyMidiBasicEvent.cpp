#include "KyMidiBasicEvent.h"

#include "KyMidiStatus.h"
#include "KyMidiVariableLength.h"

#include <QJsonValue>

const QString KyMidiBasicEvent::KeyTime = QStringLiteral("Time");
const QString KyMidiBasicEvent::KeyStatus = QStringLiteral("Status");

KyMidiBasicEvent::KyMidiBasicEvent(unsigned int time, unsigned char status)
{
    addChild(KeyTime, new KyMidiVariableLength(time));
    addChild(KeyStatus, new KyMidiStatus(status, false));
}

QSharedPointer<KyObject> KyMidiBasicEvent::clone() const
{
    return QSharedPointer<KyMidiBasicEvent>::create(*this);
}

QByteArray KyMidiBasicEvent::toKyMusicBinary() const
{
    qWarning() << "Unimplemented code.";
    return QByteArray();
}

QByteArray KyMidiBasicEvent::toMidiBinary() const
{
    qWarning() << "Unimplemented code.";
    return QByteArray();
}

QJsonValue KyMidiBasicEvent::toJson() const
{
    qWarning() << "Unimplemented code.";
    return QJsonValue(QJsonValue::Null);
}

unsigned int KyMidiBasicEvent::getTime() const
{
    const auto time = getChildAs<KyMidiVariableLength>(KeyTime);
    return time ? time->getAbsolute() : 0xFFFFFFFFu;
}

void KyMidiBasicEvent::setTime(unsigned int value, unsigned int offset)
{
    if (const auto time = getChildAs<KyMidiVariableLength>(KeyTime))
        time->setAbsolute(value, offset);
}

bool KyMidiBasicEvent::setTime(QDataStream &stream, unsigned int offset)
{
    const auto time = getChildAs<KyMidiVariableLength>(KeyTime);
    return time && time->setAbsolute(stream, offset);
}

int KyMidiBasicEvent::getStatus() const
{
    const auto status = getChildAs<KyMidiStatus>(KeyStatus);
    return status ? status->getNumeric() : -1;
}

void KyMidiBasicEvent::setStatus(unsigned char status)
{
    if (const auto child = getChildAs<KyMidiStatus>(KeyStatus))
        child->setNumeric(status);
}

bool KyMidiBasicEvent::runningStatus() const
{
    const auto status = getChildAs<KyMidiStatus>(KeyStatus);
    return status && status->getRunningStatus();
}

void KyMidiBasicEvent::setRunningStatus(bool runningStatus)
{
    if (const auto status = getChildAs<KyMidiStatus>(KeyStatus))
        status->setRunningStatus(runningStatus);
}

QByteArray KyMidiBasicEvent::headerMidiBinary() const
{
    const auto time = getChildAs<KyMidiVariableLength>(KeyTime);
    const auto status = getChildAs<KyMidiStatus>(KeyStatus);
    if (!time || !status)
        return QByteArray();
    const QByteArray delta = time->toMidiBinary();
    if (delta.isNull())
        return QByteArray();
    return delta + status->toMidiBinary();
}

int KyMidiBasicEvent::headerSize() const
{
    const auto time = getChildAs<KyMidiVariableLength>(KeyTime);
    const auto status = getChildAs<KyMidiStatus>(KeyStatus);
    if (!time || !status || time->size() < 0)
        return -1;
    return time->size() + status->size();
}

KY_DEFINE_DEBUG_OPERATORS(KyMidiBasicEvent)
