/*
 * Keeps the status of a MIDI event as a number and writes it as one byte, or as no byte at all
 * while the running status flag is set.
 */
#include "KyMidiStatus.h"

KyMidiStatus::KyMidiStatus(int value, bool runningStatus)
    : KyNumeric(value, 1, 255, 128)
    , m_runningStatus(runningStatus)
{}

QSharedPointer<KyObject> KyMidiStatus::clone() const
{
    return QSharedPointer<KyMidiStatus>::create(*this);
}

QByteArray KyMidiStatus::toMidiBinary() const
{
    // Empty rather than null, because the event writers take a null array as a failure.
    if (m_runningStatus)
        return QByteArray(0, '\0');
    return QByteArray(1, static_cast<char>(getNumeric() & 0xFF));
}

QDebug KyMidiStatus::debugPrint(QDebug dbg) const
{
    QDebugStateSaver saver(dbg);
    dbg.nospace() << "KyMidiStatus(" << getNumeric() << ")";
    return dbg;
}

int KyMidiStatus::size() const
{
    return m_runningStatus ? 0 : 1;
}

KY_DEFINE_DEBUG_OPERATORS(KyMidiStatus)
