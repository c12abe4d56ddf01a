#pragma once

#include <QSqlRecord>
#include <QSqlResult>
#include <QVector>

struct sqlite3;
struct sqlite3_stmt;
class KySqlCipherDriver;

// One statement of a KySqlCipherDriver connection. Rows are read from SQLite on
// demand; a scrollable query keeps the rows it has read so that models can seek back,
// a forward-only query keeps only the current row.
class KySqlCipherResult : public QSqlResult
{
public:
    explicit KySqlCipherResult(const KySqlCipherDriver *driver);
    ~KySqlCipherResult() override;

    QVariant handle() const override;
    // Called by the driver when the connection closes under a live query.
    void finalize();

protected:
    bool prepare(const QString &query) override;
    bool exec() override;
    bool reset(const QString &query) override;
    QVariant data(int column) override;
    bool isNull(int column) override;
    bool fetch(int row) override;
    bool fetchFirst() override;
    bool fetchLast() override;
    int size() override;
    int numRowsAffected() override;
    QSqlRecord record() const override;
    QVariant lastInsertId() const override;
    void detachFromResultSet() override;

private:
    sqlite3 *connection() const;
    bool stepRow();
    void clearRows();
    void setStatementError(const QString &text, int type);

    sqlite3_stmt *m_stmt = nullptr;
    QVector<QVector<QVariant>> m_rows;
    int m_firstBufferedRow = 0;
    bool m_done = true;
    int m_rowsAffected = -1;
    QSqlRecord m_record;
};
