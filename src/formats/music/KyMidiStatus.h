#pragma once

#include "KyNumeric.h"

// A MIDI status byte (128 to 255); left out of the MIDI form under running status.
class KyMidiStatus : public KyNumeric
{
public:
    KyMidiStatus(int value, bool runningStatus);
    KyMidiStatus(const KyMidiStatus &other) = default;

    QSharedPointer<KyObject> clone() const override;
    QByteArray toMidiBinary() const override;
    QDebug debugPrint(QDebug dbg) const override;
    int size() const override;

    bool getRunningStatus() const { return m_runningStatus; }
    void setRunningStatus(bool runningStatus) { m_runningStatus = runningStatus; }

private:
    bool m_runningStatus = false;
};

KY_DECLARE_DEBUG_OPERATORS(KyMidiStatus)
