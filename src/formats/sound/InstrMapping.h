#pragma once

#include <QObject>

// Instrument types known to the instrument's sound engine.
class InstrMapping
{
    Q_GADGET
public:
    enum INSTRUMENT_TYPE {
        INSTR_HARMONIC = 0, // melodic instrument
        INSTR_PERCU = 1,    // percussion
        INSTR_SAMPLE = 2,   // sample instrument
        NUM_INSTR_TYPE = 3,
    };
    Q_ENUM(INSTRUMENT_TYPE)
};
