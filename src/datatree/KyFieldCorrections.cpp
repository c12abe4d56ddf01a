/*
 * Counts corrections by difference: the thread's counter only grows, and each object remembers
 * where it stood. Started at 7 and read at 10, it reports 3, and an enclosing object counts those
 * 3 too.
 */
#include "KyFieldCorrections.h"

#include "KyLogging.h"

namespace {

thread_local int t_corrections = 0;

} // namespace

KyFieldCorrections::KyFieldCorrections(const char *reader)
    : m_reader(reader)
    , m_start(t_corrections)
{}

KyFieldCorrections::~KyFieldCorrections()
{
    // Must run on the constructing thread, since m_start belongs to that thread's counter.
    const int corrected = count();
    if (m_reader && corrected > 0)
        qCWarning(LOG_CAT_KY_OBJECT).nospace()
            << m_reader << ":\n"
            << corrected << " values out of range or too long (each one in the "
            << LOG_CAT_KY_OBJECT_FIELDS().categoryName() << " log category)";
}

int KyFieldCorrections::count() const
{
    return t_corrections - m_start;
}

void KyFieldCorrections::note()
{
    ++t_corrections;
}
