/*
 * Passes construction on to KyNumeric, which does the range check, and defines the shared debug
 * operators.
 */
#include "KyEnumNoTemplate.h"

KyEnumNoTemplate::KyEnumNoTemplate(int value, int byteSize, int max, int min)
    : KyNumeric(value, byteSize, max, min)
{}

KyEnumNoTemplate::KyEnumNoTemplate(int value, int byteSize, int max, int min, int defaultValue)
    : KyNumeric(value, byteSize, max, min, defaultValue)
{}

KY_DEFINE_DEBUG_OPERATORS(KyEnumNoTemplate)
