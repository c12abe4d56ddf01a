#pragma once

#include <QSqlDatabase>

// One transaction on the worker's connection that rolls back unless committed, so an
// operation that stops half-way leaves nothing half done.
class KyScopedTransaction
{
public:
    explicit KyScopedTransaction(QSqlDatabase db);
    ~KyScopedTransaction();
    KyScopedTransaction(const KyScopedTransaction &) = delete;
    KyScopedTransaction &operator=(const KyScopedTransaction &) = delete;

    // False when the transaction could not be begun (logged).
    bool isActive() const { return m_active; }
    // False, after a rollback, when the commit failed (logged).
    bool commit();

private:
    QSqlDatabase m_db;
    bool m_active = false;
};
