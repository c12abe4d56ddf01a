#pragma once

#include <QSqlError>
#include <QSqlRecord>
#include <QtSql/private/qsqlcachedresult_p.h>

struct sqlite3;
struct sqlite3_stmt;
class KySqlCipherDriver;

// One statement of a KySqlCipherDriver connection. Rows are read from SQLite on
// demand into Qt's row cache, which keeps them for scrollable queries (so that models
// can seek back) and only the current one for forward-only queries.
class KySqlCipherResult : public QSqlCachedResult
{
public:
    explicit KySqlCipherResult(const KySqlCipherDriver *driver);
    ~KySqlCipherResult() override;

    QVariant handle() const override;
    // Called by the driver when the connection closes under a live query.
    void finalize();

protected:
    bool gotoNext(ValueCache &values, int index) override;
    bool prepare(const QString &query) override;
    bool exec() override;
    bool execBatch(bool arrayBind) override;
    bool reset(const QString &query) override;
    int size() override;
    int numRowsAffected() override;
    QSqlRecord record() const override;
    QVariant lastInsertId() const override;
    void detachFromResultSet() override;

private:
    const KySqlCipherDriver *owner() const;
    sqlite3 *connection() const;
    bool compile(const QString &query);
    // Gives the statement back to the connection, which keeps it for the next query of its text.
    void release();
    void discard();
    bool stepInto(ValueCache &values, int index, bool first);
    void describeColumns(bool empty);
    bool bindAll(QVector<QVariant> values);
    void setSqliteError(const QString &text, QSqlError::ErrorType type, int code);

    QSqlCachedResultPrivate *m_private;
    sqlite3_stmt *m_stmt = nullptr;
    // The exact text m_stmt was compiled from: the key it is kept under.
    QString m_text;
    // m_stmt was kept by the connection and has not run since it was taken.
    bool m_reused = false;
    QSqlRecord m_record;
    // exec() steps the first row to report errors early; the row waits here until
    // the cache asks for it.
    QVector<QVariant> m_firstRow;
    bool m_firstRowPending = false;
    bool m_firstRowFound = false;
};
