#include "KySqlCipherResult.h"

#include "KySqlCipherDriver.h"

#include <QDateTime>
#include <QSqlField>
#include <QTime>

#include <utility>

#include <sqlcipher/sqlite3.h>

namespace {

QString fromUtf16(const void *text)
{
    return text ? QString(static_cast<const QChar *>(text)) : QString();
}

// Driver errors go to the log with the statement; they are not shown as they are.
QString errorText(const char *message)
{
    return QString::fromLatin1(message);
}

int bindOne(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    if (value.isNull())
        return sqlite3_bind_null(stmt, index);
    switch (value.userType()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(stmt, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, index, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, index, value.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case QMetaType::QDateTime: {
        const QString text = value.toDateTime().toString(Qt::ISODateWithMs);
        return sqlite3_bind_text16(stmt, index, text.utf16(), text.size() * int(sizeof(QChar)),
                                   SQLITE_TRANSIENT);
    }
    case QMetaType::QTime: {
        const QString text = value.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
        return sqlite3_bind_text16(stmt, index, text.utf16(), text.size() * int(sizeof(QChar)),
                                   SQLITE_TRANSIENT);
    }
    default: {
        // Other numbers (long, unsigned 64-bit, float...), dates and strings go as text,
        // as Qt's own SQLite driver stores them.
        const QString text = value.toString();
        return sqlite3_bind_text16(stmt, index, text.utf16(), text.size() * int(sizeof(QChar)),
                                   SQLITE_TRANSIENT);
    }
    }
}

bool isAscii(const char *text, int size)
{
    for (int i = 0; i < size; ++i) {
        if (uchar(text[i]) > 0x7f)
            return false;
    }
    return true;
}

QVariant columnValue(sqlite3_stmt *stmt, int column, QSql::NumericalPrecisionPolicy policy)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        switch (policy) {
        case QSql::LowPrecisionInt32:
            return QVariant(sqlite3_column_int(stmt, column));
        case QSql::LowPrecisionInt64:
            return QVariant(qlonglong(sqlite3_column_int64(stmt, column)));
        default:
            return QVariant(sqlite3_column_double(stmt, column));
        }
    case SQLITE_BLOB: {
        const void *data = sqlite3_column_blob(stmt, column);
        const int size = sqlite3_column_bytes(stmt, column);
        return QVariant(QByteArray(static_cast<const char *>(data), size));
    }
    case SQLITE_NULL:
        // A typed null, so that callers still see which kind of column it came from.
        return QVariant(QVariant::String);
    default: {
        // Most texts are ASCII: read as stored, they need no UTF-16 copy from SQLite (an
        // allocation per text). Any other text is converted by SQLite, as QSQLITE reads it.
        const auto *stored = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        const int size = sqlite3_column_bytes(stmt, column);
        if (stored && isAscii(stored, size))
            return QVariant(QString::fromLatin1(stored, size));
        const void *text = sqlite3_column_text16(stmt, column);
        const int bytes = sqlite3_column_bytes16(stmt, column);
        return QVariant(QString(static_cast<const QChar *>(text), bytes / int(sizeof(QChar))));
    }
    }
}

QVariant::Type typeOfStorageClass(int storageClass)
{
    switch (storageClass) {
    case SQLITE_INTEGER:
        return QVariant::Int;
    case SQLITE_FLOAT:
        return QVariant::Double;
    case SQLITE_BLOB:
        return QVariant::ByteArray;
    case SQLITE_TEXT:
        return QVariant::String;
    default:
        return QVariant::Invalid;
    }
}

} // namespace

KySqlCipherResult::KySqlCipherResult(const KySqlCipherDriver *driver)
    : QSqlCachedResult(*new QSqlCachedResultPrivate(this, driver))
{
    m_private = static_cast<QSqlCachedResultPrivate *>(d_ptr);
    driver->m_results.append(this);
}

KySqlCipherResult::~KySqlCipherResult()
{
    if (const KySqlCipherDriver *driver = owner())
        driver->m_results.removeAll(this);
    discard();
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
}

void KySqlCipherResult::release()
{
    if (!m_stmt)
        return;
    // The connection finalizes its results' statements before it closes: one still here
    // belongs to the open connection.
    if (const KySqlCipherDriver *driver = owner(); driver && driver->m_db)
        driver->keepStatement(m_text, m_stmt);
    else
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
}

void KySqlCipherResult::discard()
{
    release();
    m_record.clear();
    m_firstRowPending = false;
    m_firstRowFound = false;
    setAt(QSql::BeforeFirstRow);
    setActive(false);
    cleanup();
}

const KySqlCipherDriver *KySqlCipherResult::owner() const
{
    return static_cast<const KySqlCipherDriver *>(driver());
}

sqlite3 *KySqlCipherResult::connection() const
{
    const KySqlCipherDriver *driver = owner();
    return driver ? driver->m_db : nullptr;
}

void KySqlCipherResult::setSqliteError(const QString &text, QSqlError::ErrorType type, int code)
{
    sqlite3 *db = connection();
    setLastError(
        QSqlError(text, db ? fromUtf16(sqlite3_errmsg16(db)) : QString(), type, QString::number(code)));
}

bool KySqlCipherResult::prepare(const QString &query)
{
    if (!driver() || !driver()->isOpen() || driver()->isOpenError() || !connection())
        return false;
    discard();
    setSelect(false);

    // A kept statement passed the checks of compile() when it was made.
    m_text = query;
    m_stmt = owner()->takeStatement(query);
    m_reused = m_stmt != nullptr;
    return m_stmt || compile(query);
}

bool KySqlCipherResult::compile(const QString &query)
{
    const void *tail = nullptr;
    const int rc = sqlite3_prepare16_v2(connection(), query.utf16(), (query.size() + 1) * int(sizeof(QChar)),
                                        &m_stmt, &tail);
    if (rc != SQLITE_OK) {
        setSqliteError(errorText("Unable to execute statement"), QSqlError::StatementError, rc);
        finalize();
        return false;
    }
    // One statement per query: trailing SQL would silently be ignored otherwise.
    if (tail && !fromUtf16(tail).trimmed().isEmpty()) {
        setSqliteError(errorText("Unable to execute multiple statements at a time"),
                       QSqlError::StatementError, SQLITE_MISUSE);
        finalize();
        return false;
    }
    return true;
}

bool KySqlCipherResult::bindAll(QVector<QVariant> values)
{
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    bool countMatches = expected == values.size();
    // A named placeholder used twice is one SQLite parameter but two bound values:
    // keep one value per parameter, found through the placeholder's name.
    if (expected >= 1 && expected < values.size()) {
        int occurrences = 0;
        for (const QVector<int> &positions : qAsConst(m_private->indexes))
            occurrences += positions.size();
        countMatches = occurrences == values.size();

        QVector<QVariant> perParameter;
        int used = 0;
        for (int parameter = 1; countMatches && parameter <= expected; ++parameter) {
            const char *name = sqlite3_bind_parameter_name(m_stmt, parameter);
            const QVector<int> positions =
                name ? m_private->indexes.value(QString::fromUtf8(name)) : QVector<int>();
            if (positions.isEmpty())
                countMatches = false;
            else
                perParameter.append(values.at(positions.first()));
            used += positions.size();
        }
        // Every bound value must belong to a parameter: extra values are a mistake.
        countMatches = countMatches && used == values.size();
        values = perParameter;
    }
    if (!countMatches) {
        setLastError(QSqlError(errorText("Parameter count mismatch"), QString(), QSqlError::StatementError));
        return false;
    }
    for (int i = 0; i < expected; ++i) {
        const int rc = bindOne(m_stmt, i + 1, values.at(i));
        if (rc != SQLITE_OK) {
            setSqliteError(errorText("Unable to bind parameters"), QSqlError::StatementError, rc);
            release();
            return false;
        }
    }
    return true;
}

bool KySqlCipherResult::exec()
{
    m_firstRowPending = false;
    m_firstRowFound = false;
    m_record.clear();
    clearValues();
    setLastError(QSqlError());
    if (!m_stmt) {
        setLastError(QSqlError(errorText("Unable to execute statement"), errorText("No query"),
                               QSqlError::StatementError));
        return false;
    }
    const int rc = sqlite3_reset(m_stmt);
    if (rc != SQLITE_OK) {
        setSqliteError(errorText("Unable to reset statement"), QSqlError::StatementError, rc);
        release();
        return false;
    }
    sqlite3_clear_bindings(m_stmt);
    if (!bindAll(boundValues()))
        return false;

    // Step once so that errors (constraints, a wrong key, a locked table) show at exec.
    m_firstRowFound = stepInto(m_firstRow, 0, true);
    const bool reused = std::exchange(m_reused, false);
    if (lastError().isValid()) {
        // A kept statement compiles itself again at its first step after a schema change; a
        // text that no longer compiles fails there, where a new statement failed at prepare:
        // fail as that prepare does.
        if (reused) {
            sqlite3_stmt *stale = std::exchange(m_stmt, nullptr);
            compile(m_text);
            sqlite3_finalize(stale);
        }
        setSelect(false);
        setActive(false);
        return false;
    }
    setSelect(!m_record.isEmpty());
    setActive(true);
    return true;
}

bool KySqlCipherResult::execBatch(bool)
{
    // Rows are run one by one, each value bound through its placeholder's name, so that
    // a named placeholder used twice takes the same value at both places.
    const QVector<QVariant> columns = m_private->values;
    const auto placeholders = m_private->indexes;
    if (columns.isEmpty())
        return false;
    const int rows = columns.at(0).toList().size();
    bool ok = true;
    for (int row = 0; ok && row < rows; ++row) {
        m_private->values.clear();
        for (auto it = placeholders.cbegin(); it != placeholders.cend(); ++it)
            bindValue(it.key(), columns.at(it.value().first()).toList().value(row), QSql::In);
        ok = exec();
    }
    m_private->values = columns;
    m_private->indexes = placeholders;
    return ok;
}

bool KySqlCipherResult::reset(const QString &query)
{
    return prepare(query) && exec();
}

bool KySqlCipherResult::gotoNext(ValueCache &values, int index)
{
    return stepInto(values, index, false);
}

void KySqlCipherResult::describeColumns(bool empty)
{
    const int columns = sqlite3_column_count(m_stmt);
    if (columns <= 0)
        return;
    init(columns);
    for (int i = 0; i < columns; ++i) {
        const QString name = fromUtf16(sqlite3_column_name16(m_stmt, i)).remove(QLatin1Char('"'));
        const QString table = fromUtf16(sqlite3_column_table_name16(m_stmt, i)).remove(QLatin1Char('"'));
        const QString declared = fromUtf16(sqlite3_column_decltype16(m_stmt, i));
        // The storage class of a computed column is only known once a row is there.
        const int storageClass = empty ? -1 : sqlite3_column_type(m_stmt, i);
        const QVariant::Type type = declared.isEmpty() ? typeOfStorageClass(storageClass)
                                                       : KySqlCipherDriver::typeOfDeclaration(declared);
        QSqlField field(name, type, table);
        field.setSqlType(storageClass);
        m_record.append(field);
    }
}

bool KySqlCipherResult::stepInto(ValueCache &values, int index, bool first)
{
    if (m_firstRowPending && !first) {
        m_firstRowPending = false;
        // A negative index skips the row (forward-only seeks).
        for (int i = 0; index >= 0 && i < m_firstRow.size(); ++i)
            values[index + i] = m_firstRow.at(i);
        return m_firstRowFound;
    }
    if (first) {
        m_firstRowPending = true;
        m_firstRow.clear();
    }
    if (!m_stmt) {
        setLastError(
            QSqlError(errorText("Unable to fetch row"), errorText("No query"), QSqlError::ConnectionError));
        setAt(QSql::AfterLastRow);
        return false;
    }

    int rc = sqlite3_step(m_stmt);
    switch (rc) {
    case SQLITE_ROW:
        if (m_record.isEmpty())
            describeColumns(false);
        // Sized by the row read: a statement compiled before a schema change compiles itself
        // again at this step, for the table's new columns.
        if (first)
            m_firstRow.resize(m_record.count());
        if (index < 0 && !first)
            return true;
        for (int i = 0; i < m_record.count(); ++i)
            values[index + i] = columnValue(m_stmt, i, numericalPrecisionPolicy());
        return true;
    case SQLITE_DONE:
        if (m_record.isEmpty())
            describeColumns(true);
        setAt(QSql::AfterLastRow);
        sqlite3_reset(m_stmt);
        return false;
    case SQLITE_CONSTRAINT:
    case SQLITE_ERROR:
        // The generic code hides the reason: resetting the statement gives the real one.
        rc = sqlite3_reset(m_stmt);
        setSqliteError(errorText("Unable to fetch row"), QSqlError::ConnectionError, rc);
        setAt(QSql::AfterLastRow);
        return false;
    default:
        setSqliteError(errorText("Unable to fetch row"), QSqlError::ConnectionError, rc);
        sqlite3_reset(m_stmt);
        setAt(QSql::AfterLastRow);
        return false;
    }
}

int KySqlCipherResult::size()
{
    return -1;
}

int KySqlCipherResult::numRowsAffected()
{
    sqlite3 *db = connection();
    return db ? sqlite3_changes(db) : -1;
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
    // Only the statement lets go of its read lock: the rows already in the cache stay
    // readable, as models read them after detaching for an edit.
    if (m_stmt)
        sqlite3_reset(m_stmt);
}
