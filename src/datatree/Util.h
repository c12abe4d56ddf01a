#pragma once

#include <QString>

// Short texts for people: sizes and durations in the interface language.
class Util
{
public:
    static QString sizeToString(unsigned long long bytes);
    // An empty (null) text for a negative duration.
    static QString timeToString(long long milliseconds);
};
