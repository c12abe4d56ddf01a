#include "KySqlCipherDriver.h"

#include "KySqlCipherResult.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <cstdio>
#include <mutex>
#include <sqlcipher/sqlite3.h>

namespace {

const char *const kCreateKeyOption = "QSQLITE_CREATE_KEY";
const char *const kBusyTimeoutOption = "QSQLITE_BUSY_TIMEOUT";

QString sqliteMessage(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

// Runs one statement that returns nothing; used before the driver is marked open.
bool runOnHandle(sqlite3 *db, const char *sql, QString *error)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    if (error)
        *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
}

// Reading the schema forces SQLite (and the cipher) to decode the first page: a wrong
// key or a file that is no database fails here rather than at the first real query.
bool schemaReadable(sqlite3 *db, QString *error)
{
    return runOnHandle(db, "SELECT count(*) FROM sqlite_master", error);
}

bool applyKey(sqlite3 *db, const QByteArray &key, QString *error)
{
    if (key.isEmpty())
        return true;
    if (sqlite3_key(db, key.constData(), key.size()) == SQLITE_OK)
        return true;
    if (error)
        *error = sqliteMessage(db);
    return false;
}

sqlite3 *openHandle(const QString &path, const QByteArray &key, QString *error)
{
    sqlite3 *db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK) {
        if (error)
            *error = sqliteMessage(db);
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    if (!applyKey(db, key, error) || !schemaReadable(db, error)) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

QVariant::Type typeFromDeclaration(const QString &declared)
{
    const QString type = declared.toUpper();
    if (type.contains(QLatin1String("INT")))
        return QVariant::LongLong;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) ||
        type.contains(QLatin1String("TEXT")) || type.contains(QLatin1String("DATE")))
        return QVariant::String;
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) ||
        type.contains(QLatin1String("DOUB")))
        return QVariant::Double;
    if (type.contains(QLatin1String("BOOL")))
        return QVariant::Bool;
    if (type.isEmpty() || type.contains(QLatin1String("BLOB")))
        return QVariant::ByteArray;
    return QVariant::String;
}

} // namespace

KySqlCipherDriver::KySqlCipherDriver(QObject *parent)
    : QSqlDriver(parent)
{}

KySqlCipherDriver::~KySqlCipherDriver()
{
    close();
}

void KySqlCipherDriver::registerDriver()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QSqlDatabase::registerSqlDriver(driverName(), new QSqlDriverCreator<KySqlCipherDriver>);
    });
}

QString KySqlCipherDriver::driverName()
{
    return QStringLiteral("SQLITECIPHER");
}

bool KySqlCipherDriver::hasFeature(DriverFeature feature) const
{
    switch (feature) {
    case Transactions:
    case QuerySize:
    case BLOB:
    case Unicode:
    case PreparedQueries:
    case PositionalPlaceholders:
    case LastInsertId:
    case SimpleLocking:
    case FinishQuery:
    case LowPrecisionNumbers:
        return true;
    default:
        return false;
    }
}

bool KySqlCipherDriver::open(const QString &db, const QString &, const QString &password, const QString &,
                             int, const QString &connOpts)
{
    if (isOpen())
        close();

    bool createKey = false;
    int busyTimeout = 5000;
    const QStringList options = connOpts.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &raw : options) {
        const QString option = raw.trimmed();
        if (option == QLatin1String(kCreateKeyOption)) {
            createKey = true;
        } else if (option.startsWith(QLatin1String(kBusyTimeoutOption))) {
            bool ok = false;
            const int value = option.section(QLatin1Char('='), 1).trimmed().toInt(&ok);
            if (ok && value >= 0)
                busyTimeout = value;
        }
    }

    const QByteArray key = password.toUtf8();
    QString error;
    bool opened = openConnection(db, key, createKey, &error);
    if (!opened) {
        setLastError(QSqlError(tr("Error opening database"), error, QSqlError::ConnectionError));
        setOpenError(true);
        return false;
    }
    sqlite3_busy_timeout(m_db, busyTimeout);
    setOpen(true);
    setOpenError(false);
    return true;
}

bool KySqlCipherDriver::openConnection(const QString &path, const QByteArray &key, bool create,
                                       QString *error)
{
    const QFileInfo info(path);
    const bool hasContent = info.exists() && info.size() > 0;

    // An existing file under "create key" may already be ours (encrypted with this key),
    // or a plain file that has to be encrypted first.
    m_db = openHandle(path, key, error);
    if (m_db)
        return true;
    if (!create || key.isEmpty() || !hasContent)
        return false;

    QString plainError;
    if (!encryptPlainFile(path, key, &plainError)) {
        if (error)
            *error = plainError;
        return false;
    }
    m_db = openHandle(path, key, error);
    return m_db != nullptr;
}

bool KySqlCipherDriver::encryptPlainFile(const QString &path, const QByteArray &key, QString *error)
{
    sqlite3 *plain = openHandle(path, QByteArray(), error);
    if (!plain)
        return false;

    const QString target = path + QStringLiteral(".encrypting");
    QFile::remove(target);

    int userVersion = 0;
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(plain, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            userVersion = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
    }

    bool ok = false;
    sqlite3_stmt *attach = nullptr;
    const QByteArray targetName = QFile::encodeName(target);
    if (sqlite3_prepare_v2(plain, "ATTACH DATABASE ?1 AS kyencrypted KEY ?2", -1, &attach, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_text(attach, 1, targetName.constData(), targetName.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(attach, 2, key.constData(), key.size(), SQLITE_TRANSIENT);
        ok = sqlite3_step(attach) == SQLITE_DONE;
    }
    if (!ok && error)
        *error = sqliteMessage(plain);
    sqlite3_finalize(attach);

    if (ok) {
        // The user version is the schema number the program relies on: carry it over.
        const QByteArray setVersion = "PRAGMA kyencrypted.user_version = " + QByteArray::number(userVersion);
        ok = runOnHandle(plain, "SELECT sqlcipher_export('kyencrypted')", error) &&
             runOnHandle(plain, setVersion.constData(), error);
        runOnHandle(plain, "DETACH DATABASE kyencrypted", nullptr);
    }
    sqlite3_close_v2(plain);

    if (ok && std::rename(targetName.constData(), QFile::encodeName(path).constData()) != 0) {
        ok = false;
        if (error)
            *error = QStringLiteral("Unable to replace %1 by its encrypted copy").arg(path);
    }
    if (!ok)
        QFile::remove(target);
    return ok;
}

void KySqlCipherDriver::finalizeResults()
{
    const QList<KySqlCipherResult *> results = m_results;
    for (KySqlCipherResult *result : results)
        result->finalize();
}

void KySqlCipherDriver::close()
{
    if (!m_db)
        return;
    finalizeResults();
    if (sqlite3_close(m_db) != SQLITE_OK) {
        setLastError(
            QSqlError(tr("Error closing database"), sqliteMessage(m_db), QSqlError::ConnectionError));
        sqlite3_close_v2(m_db);
    }
    m_db = nullptr;
    setOpen(false);
    setOpenError(false);
}

QSqlResult *KySqlCipherDriver::createResult() const
{
    return new KySqlCipherResult(this);
}

bool KySqlCipherDriver::execSimple(const char *sql, const QString &what)
{
    if (!isOpen() || isOpenError())
        return false;
    QString error;
    if (runOnHandle(m_db, sql, &error))
        return true;
    setLastError(QSqlError(what, error, QSqlError::TransactionError));
    return false;
}

bool KySqlCipherDriver::beginTransaction()
{
    return execSimple("BEGIN", tr("Unable to begin transaction"));
}

bool KySqlCipherDriver::commitTransaction()
{
    return execSimple("COMMIT", tr("Unable to commit transaction"));
}

bool KySqlCipherDriver::rollbackTransaction()
{
    return execSimple("ROLLBACK", tr("Unable to rollback transaction"));
}

QStringList KySqlCipherDriver::tables(QSql::TableType type) const
{
    QStringList names;
    if (!isOpen())
        return names;
    QString sql;
    if (type & QSql::Tables)
        sql = QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    if (type & QSql::Views)
        sql += (sql.isEmpty() ? QString() : QStringLiteral(" UNION ALL ")) +
               QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view'");
    if (!sql.isEmpty()) {
        QSqlQuery query(createResult());
        query.setForwardOnly(true);
        if (query.exec(sql)) {
            while (query.next())
                names.append(query.value(0).toString());
        }
    }
    if (type & QSql::SystemTables)
        names.append(QStringLiteral("sqlite_master"));
    return names;
}

QSqlRecord KySqlCipherDriver::record(const QString &tableName) const
{
    QSqlRecord result;
    if (!isOpen())
        return result;
    QSqlQuery query(createResult());
    query.setForwardOnly(true);
    // PRAGMA takes no bound values: the name is quoted as an identifier instead.
    const QString name = stripDelimiters(tableName, TableName);
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(escapeIdentifier(name, TableName))))
        return result;
    while (query.next()) {
        QSqlField field(query.value(1).toString(), typeFromDeclaration(query.value(2).toString()), name);
        field.setRequired(query.value(3).toInt() != 0);
        field.setDefaultValue(query.value(4));
        field.setAutoValue(query.value(5).toInt() == 1 &&
                           query.value(2).toString().toUpper() == QLatin1String("INTEGER"));
        result.append(field);
    }
    return result;
}

QSqlIndex KySqlCipherDriver::primaryIndex(const QString &tableName) const
{
    const QString name = stripDelimiters(tableName, TableName);
    QSqlIndex index(name, QString());
    if (!isOpen())
        return index;
    QSqlQuery query(createResult());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(escapeIdentifier(name, TableName))))
        return index;
    QMap<int, QSqlField> keyColumns;
    while (query.next()) {
        const int position = query.value(5).toInt();
        if (position > 0)
            keyColumns.insert(position, QSqlField(query.value(1).toString(),
                                                  typeFromDeclaration(query.value(2).toString()), name));
    }
    for (const QSqlField &field : qAsConst(keyColumns))
        index.append(field);
    return index;
}

QString KySqlCipherDriver::escapeIdentifier(const QString &identifier, IdentifierType) const
{
    QString escaped = identifier;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QVariant KySqlCipherDriver::handle() const
{
    return QVariant::fromValue(static_cast<void *>(m_db));
}
