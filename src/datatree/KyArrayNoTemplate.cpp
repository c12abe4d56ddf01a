/*
 * Supplies the debug operators that the header declares for KyArrayNoTemplate.
 */
#include "KyArrayNoTemplate.h"

KY_DEFINE_DEBUG_OPERATORS(KyArrayNoTemplate)
