#include "KySqlCipherResult.h"

#include "KySqlCipherDriver.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QTime>

#include <sqlcipher/sqlite3.h>

namespace {

QVariant::Type typeFromDeclaration(const char *declared)
{
    if (!declared)
        return QVariant::Invalid;
    const QByteArray type = QByteArray(declared).toUpper();
    if (type.contains("INT"))
        return QVariant::LongLong;
    if (type.contains("CHAR") || type.contains("CLOB") || type.contains("TEXT") || type.contains("DATE"))
        return QVariant::String;
    if (type.contains("REAL") || type.contains("FLOA") || type.contains("DOUB"))
        return QVariant::Double;
    if (type.contains("BOOL"))
        return QVariant::Bool;
    if (type.contains("BLOB"))
        return QVariant::ByteArray;
    return QVariant::String;
}

int bindOne(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    if (value.isNull())
        return sqlite3_bind_null(stmt, index);
    switch (value.userType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(stmt, index, static_cast<sqlite3_int64>(value.toULongLong()));
    case QMetaType::Float:
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(stmt, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
    }
    case QMetaType::QDateTime:
        return sqlite3_bind_text16(stmt, index, value.toDateTime().toString(Qt::ISODateWithMs).utf16(), -1,
                                   SQLITE_TRANSIENT);
    case QMetaType::QDate:
        return sqlite3_bind_text16(stmt, index, value.toDate().toString(Qt::ISODate).utf16(), -1,
                                   SQLITE_TRANSIENT);
    case QMetaType::QTime:
        return sqlite3_bind_text16(stmt, index, value.toTime().toString(Qt::ISODateWithMs).utf16(), -1,
                                   SQLITE_TRANSIENT);
    default: {
        const QString text = value.toString();
        return sqlite3_bind_text16(stmt, index, text.utf16(), text.size() * int(sizeof(ushort)),
                                   SQLITE_TRANSIENT);
    }
    }
}

QVariant columnValue(sqlite3_stmt *stmt, int column, QSql::NumericalPrecisionPolicy policy)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        if (policy == QSql::LowPrecisionInt32)
            return QVariant(sqlite3_column_int(stmt, column));
        return QVariant(qlonglong(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_BLOB: {
        const void *data = sqlite3_column_blob(stmt, column);
        const int size = sqlite3_column_bytes(stmt, column);
        return QVariant(QByteArray(static_cast<const char *>(data), size));
    }
    case SQLITE_NULL:
        return QVariant();
    default: {
        const void *text = sqlite3_column_text16(stmt, column);
        const int bytes = sqlite3_column_bytes16(stmt, column);
        return QVariant(QString(static_cast<const QChar *>(text), bytes / int(sizeof(QChar))));
    }
    }
}

} // namespace

KySqlCipherResult::KySqlCipherResult(const KySqlCipherDriver *driver)
    : QSqlResult(driver)
{
    driver->m_results.append(this);
}

KySqlCipherResult::~KySqlCipherResult()
{
    if (const auto *owner = static_cast<const KySqlCipherDriver *>(driver()))
        owner->m_results.removeAll(this);
    finalize();
}

QVariant KySqlCipherResult::handle() const
{
    return QVariant::fromValue(static_cast<void *>(m_stmt));
}

void KySqlCipherResult::finalize()
{
    if (m_stmt) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
    clearRows();
    m_done = true;
}

sqlite3 *KySqlCipherResult::connection() const
{
    const auto *owner = static_cast<const KySqlCipherDriver *>(driver());
    return owner ? owner->m_db : nullptr;
}

void KySqlCipherResult::clearRows()
{
    m_rows.clear();
    m_firstBufferedRow = 0;
}

void KySqlCipherResult::setStatementError(const QString &text, int type)
{
    sqlite3 *db = connection();
    const int code = db ? sqlite3_extended_errcode(db) : SQLITE_MISUSE;
    setLastError(QSqlError(text, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("No database"),
                           QSqlError::ErrorType(type), QString::number(code)));
}

bool KySqlCipherResult::prepare(const QString &query)
{
    finalize();
    setActive(false);
    setSelect(false);
    setAt(QSql::BeforeFirstRow);
    m_rowsAffected = -1;
    m_record = QSqlRecord();

    sqlite3 *db = connection();
    if (!db || !driver()->isOpen() || driver()->isOpenError()) {
        setLastError(QSqlError(QStringLiteral("Driver not open"), QString(), QSqlError::ConnectionError));
        return false;
    }
    const void *tail = nullptr;
    const int rc =
        sqlite3_prepare16_v2(db, query.utf16(), (query.size() + 1) * int(sizeof(QChar)), &m_stmt, &tail);
    if (rc != SQLITE_OK) {
        setStatementError(QStringLiteral("Unable to execute statement"), QSqlError::StatementError);
        finalize();
        return false;
    }
    // One statement per query: trailing SQL would silently be ignored otherwise.
    if (tail && !QString(static_cast<const QChar *>(tail)).trimmed().isEmpty()) {
        setLastError(QSqlError(QStringLiteral("Unable to execute multiple statements at a time"), QString(),
                               QSqlError::StatementError));
        finalize();
        return false;
    }
    if (!m_stmt) {
        setLastError(QSqlError(QStringLiteral("Unable to execute statement"),
                               QStringLiteral("empty statement"), QSqlError::StatementError));
        return false;
    }
    return true;
}

bool KySqlCipherResult::exec()
{
    if (!m_stmt) {
        if (!lastError().isValid())
            setLastError(QSqlError(QStringLiteral("Unable to execute statement"),
                                   QStringLiteral("not prepared"), QSqlError::StatementError));
        return false;
    }
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    clearRows();
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    m_rowsAffected = -1;

    const QVector<QVariant> &values = boundValues();
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    if (expected != values.size()) {
        setLastError(QSqlError(QStringLiteral("Parameter count mismatch"),
                               QStringLiteral("%1 expected, %2 bound").arg(expected).arg(values.size()),
                               QSqlError::StatementError));
        return false;
    }
    for (int i = 0; i < values.size(); ++i) {
        if (bindOne(m_stmt, i + 1, values.at(i)) != SQLITE_OK) {
            setStatementError(QStringLiteral("Unable to bind parameters"), QSqlError::StatementError);
            return false;
        }
    }

    const int columns = sqlite3_column_count(m_stmt);
    m_record = QSqlRecord();
    for (int i = 0; i < columns; ++i) {
        const QString name = QString(static_cast<const QChar *>(sqlite3_column_name16(m_stmt, i)));
        QSqlField field(name, typeFromDeclaration(sqlite3_column_decltype(m_stmt, i)));
        m_record.append(field);
    }

    // Step once so that errors (constraints, a wrong key, a locked table) show at exec.
    m_done = false;
    setLastError(QSqlError());
    stepRow();
    if (lastError().isValid()) {
        sqlite3_reset(m_stmt);
        return false;
    }
    setSelect(columns > 0);
    if (columns == 0)
        m_rowsAffected = sqlite3_changes(connection());
    setActive(true);
    return true;
}

bool KySqlCipherResult::reset(const QString &query)
{
    return prepare(query) && exec();
}

bool KySqlCipherResult::stepRow()
{
    if (m_done || !m_stmt)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        const int columns = sqlite3_column_count(m_stmt);
        QVector<QVariant> row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(columnValue(m_stmt, i, numericalPrecisionPolicy()));
        m_rows.append(row);
        return true;
    }
    m_done = true;
    if (rc != SQLITE_DONE)
        setStatementError(QStringLiteral("Unable to fetch row"), QSqlError::StatementError);
    else
        sqlite3_reset(m_stmt);
    return false;
}

bool KySqlCipherResult::fetch(int row)
{
    if (row < 0 || !isActive() || row < m_firstBufferedRow)
        return false;
    while (row >= m_firstBufferedRow + m_rows.size() && !m_done) {
        if (isForwardOnly()) {
            m_firstBufferedRow += m_rows.size();
            m_rows.clear();
        }
        if (!stepRow())
            break;
    }
    if (row >= m_firstBufferedRow + m_rows.size())
        return false;
    setAt(row);
    return true;
}

bool KySqlCipherResult::fetchFirst()
{
    return fetch(0);
}

bool KySqlCipherResult::fetchLast()
{
    if (!isActive())
        return false;
    if (isForwardOnly()) {
        // Only the last row is wanted: drop the rest as they go by.
        while (!m_done) {
            if (!m_rows.isEmpty()) {
                m_firstBufferedRow += m_rows.size() - 1;
                m_rows.remove(0, m_rows.size() - 1);
            }
            if (!stepRow())
                break;
        }
    } else {
        while (stepRow()) {
        }
    }
    const int last = m_firstBufferedRow + m_rows.size() - 1;
    return last >= 0 && fetch(last);
}

QVariant KySqlCipherResult::data(int column)
{
    const int index = at() - m_firstBufferedRow;
    if (index < 0 || index >= m_rows.size() || column < 0 || column >= m_rows.at(index).size())
        return QVariant();
    return m_rows.at(index).at(column);
}

bool KySqlCipherResult::isNull(int column)
{
    return data(column).isNull();
}

int KySqlCipherResult::size()
{
    if (!isSelect() || !isActive())
        return -1;
    if (isForwardOnly())
        return -1;
    while (stepRow()) {
    }
    return m_firstBufferedRow + m_rows.size();
}

int KySqlCipherResult::numRowsAffected()
{
    return m_rowsAffected;
}

QSqlRecord KySqlCipherResult::record() const
{
    if (!isActive() || !isSelect())
        return QSqlRecord();
    return m_record;
}

QVariant KySqlCipherResult::lastInsertId() const
{
    sqlite3 *db = connection();
    if (!db || !isActive())
        return QVariant();
    const qint64 id = sqlite3_last_insert_rowid(db);
    return id ? QVariant(id) : QVariant();
}

void KySqlCipherResult::detachFromResultSet()
{
    if (m_stmt)
        sqlite3_reset(m_stmt);
    clearRows();
    m_done = true;
}
