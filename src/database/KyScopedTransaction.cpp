/*
 * Begins a transaction on construction and rolls it back on destruction unless commit() was called
 * first.
 */
#include "KyScopedTransaction.h"

#include "KyLogging.h"

#include <QSqlError>

KyScopedTransaction::KyScopedTransaction(QSqlDatabase db)
    : m_db(db)
{
    m_active = m_db.transaction();
    if (!m_active)
        qCCritical(LOG_CAT_DB) << "transaction failed" << m_db.lastError().text();
}

KyScopedTransaction::~KyScopedTransaction()
{
    if (m_active && !m_db.rollback())
        qCCritical(LOG_CAT_DB) << "rollback failed" << m_db.lastError().text();
}

bool KyScopedTransaction::commit()
{
    if (!m_active)
        return false;
    // Cleared before the attempt, so the destructor does not roll back again after a commit or the
    // rollback below.
    m_active = false;
    if (m_db.commit())
        return true;
    qCCritical(LOG_CAT_DB) << "commit failed" << m_db.lastError().text();
    m_db.rollback();
    return false;
}
