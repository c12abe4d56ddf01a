#include "KySqlCipherDriver.h"

#include "KySqlCipherResult.h"

#include <QCache>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtSql/private/qsqldriver_p.h>

#include <cstdio>
#include <mutex>
#include <sqlcipher/sqlite3.h>

// How a connection is opened, from the connect options.
struct KySqlCipherOpenSettings
{
    // A connection is used by the thread that opened it only, as Qt requires of every
    // QSqlDatabase and as QSQLITE opens its own: a lock of the connection around every call
    // (three per column of every row read) was a tenth of a library read.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE;
    int busyTimeout = 5000;
    bool createKey = false;
    bool regexp = false;
    int regexpCacheSize = 25;
};

namespace {

const char *const kCreateKeyOption = "QSQLITE_CREATE_KEY";
const char *const kBusyTimeoutOption = "QSQLITE_BUSY_TIMEOUT";
const char *const kRegexpOption = "QSQLITE_ENABLE_REGEXP";
// The import's fixed statements and a page's reads fit many times over; each kept statement
// costs a few kilobytes of the connection's memory.
const std::size_t kKeptStatements = 32;

// Tells Qt (and whoever asks dbmsType()) that this is an SQLite database.
class SqliteDriverPrivate : public QSqlDriverPrivate
{
public:
    SqliteDriverPrivate()
        : QSqlDriverPrivate(QSqlDriver::SQLite)
    {}
};

using RegexpCache = QCache<QString, QRegularExpression>;

// SQL function behind the REGEXP operator: regexp(pattern, subject).
void regexpFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (argc != 2) {
        sqlite3_result_int(context, 0);
        return;
    }
    const QString pattern = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])));
    const QString subject = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[1])));
    auto *cache = static_cast<RegexpCache *>(sqlite3_user_data(context));
    QRegularExpression *expression = cache->object(pattern);
    if (!expression) {
        expression = new QRegularExpression(pattern, QRegularExpression::DontCaptureOption);
        const bool found = subject.contains(*expression);
        cache->insert(pattern, expression);
        sqlite3_result_int(context, found ? 1 : 0);
        return;
    }
    sqlite3_result_int(context, subject.contains(*expression) ? 1 : 0);
}

void deleteRegexpCache(void *cache)
{
    delete static_cast<RegexpCache *>(cache);
}

// Qt's SQLite quoting: a name already quoted (or holding [ and ]) is used as it is,
// and a table name's dots separate schema and table.
QString quoteIdentifier(const QString &identifier, QSqlDriver::IdentifierType type)
{
    if (identifier.contains(QLatin1Char('[')) && identifier.contains(QLatin1Char(']')))
        return identifier;
    if (identifier.isEmpty() || identifier.startsWith(QLatin1Char('"')) ||
        identifier.endsWith(QLatin1Char('"')))
        return identifier;
    QString quoted = identifier;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    if (type == QSqlDriver::TableName)
        quoted.replace(QLatin1Char('.'), QLatin1String("\".\""));
    return quoted;
}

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

sqlite3 *openHandle(const QString &path, const QByteArray &key, const KySqlCipherOpenSettings &settings,
                    QString *error, int *code)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, settings.flags, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = sqliteMessage(db);
        if (code)
            *code = rc;
        sqlite3_close_v2(db);
        return nullptr;
    }
    // Set before the first read: a schema read under another connection's write waits
    // for it instead of failing with "database is locked".
    sqlite3_busy_timeout(db, settings.busyTimeout);
    if (!applyKey(db, key, error) || !schemaReadable(db, error)) {
        if (code)
            *code = sqlite3_errcode(db);
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

} // namespace

KySqlCipherDriver::KySqlCipherDriver(QObject *parent)
    : QSqlDriver(*new SqliteDriverPrivate, parent)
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
    case BLOB:
    case Unicode:
    case PreparedQueries:
    case NamedPlaceholders:
    case PositionalPlaceholders:
    case LastInsertId:
    case SimpleLocking:
    case FinishQuery:
    case LowPrecisionNumbers:
    case EventNotifications:
        return true;
    default:
        return false;
    }
}

bool KySqlCipherDriver::open(const QString &db, const QString &, const QString &password, const QString &,
                             int, const QString &connOpts)
{
    close();

    KySqlCipherOpenSettings settings;
    const QStringList options = connOpts.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &raw : options) {
        const QString option = raw.trimmed();
        if (option == QLatin1String(kCreateKeyOption)) {
            settings.createKey = true;
        } else if (option.startsWith(QLatin1String(kBusyTimeoutOption))) {
            const QString value = option.mid(int(qstrlen(kBusyTimeoutOption))).trimmed();
            bool ok = false;
            const int timeout = value.startsWith(QLatin1Char('=')) ? value.mid(1).trimmed().toInt(&ok) : 0;
            if (ok)
                settings.busyTimeout = timeout;
        } else if (option == QLatin1String("QSQLITE_OPEN_READONLY")) {
            settings.flags &= ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            settings.flags |= SQLITE_OPEN_READONLY;
        } else if (option == QLatin1String("QSQLITE_OPEN_URI")) {
            settings.flags |= SQLITE_OPEN_URI;
        } else if (option == QLatin1String("QSQLITE_ENABLE_SHARED_CACHE")) {
            settings.flags &= ~SQLITE_OPEN_PRIVATECACHE;
            settings.flags |= SQLITE_OPEN_SHAREDCACHE;
        } else if (option.startsWith(QLatin1String(kRegexpOption))) {
            const QString value = option.mid(int(qstrlen(kRegexpOption))).trimmed();
            if (value.isEmpty()) {
                settings.regexp = true;
            } else if (value.startsWith(QLatin1Char('='))) {
                bool ok = false;
                const int size = value.mid(1).trimmed().toInt(&ok);
                if (ok) {
                    settings.regexp = true;
                    if (size > 0)
                        settings.regexpCacheSize = size;
                }
            }
        }
    }

    const QByteArray key = password.toUtf8();
    QString error;
    int code = SQLITE_ERROR;
    if (!openConnection(db, key, settings, &error, &code)) {
        setLastError(QSqlError(tr("Error opening database"), error, QSqlError::ConnectionError,
                               QString::number(code)));
        setOpenError(true);
        return false;
    }
    if (settings.regexp) {
        sqlite3_create_function_v2(m_db, "regexp", 2, SQLITE_UTF8, new RegexpCache(settings.regexpCacheSize),
                                   &regexpFunction, nullptr, nullptr, &deleteRegexpCache);
    }
    setOpen(true);
    setOpenError(false);
    return true;
}

bool KySqlCipherDriver::openConnection(const QString &path, const QByteArray &key,
                                       const KySqlCipherOpenSettings &settings, QString *error, int *code)
{
    const QFileInfo info(path);
    const bool hasContent = info.exists() && info.size() > 0;

    // An existing file under "create key" may already be ours (encrypted with this key),
    // or a plain file that has to be encrypted first.
    m_db = openHandle(path, key, settings, error, code);
    if (m_db)
        return true;
    if (!settings.createKey || key.isEmpty() || !hasContent)
        return false;

    QString plainError;
    if (!encryptPlainFile(path, key, settings, &plainError)) {
        if (error)
            *error = plainError;
        return false;
    }
    m_db = openHandle(path, key, settings, error, code);
    return m_db != nullptr;
}

bool KySqlCipherDriver::encryptPlainFile(const QString &path, const QByteArray &key,
                                         const KySqlCipherOpenSettings &settings, QString *error)
{
    sqlite3 *plain = openHandle(path, QByteArray(), settings, error, nullptr);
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

sqlite3_stmt *KySqlCipherDriver::takeStatement(const QString &text) const
{
    for (auto it = m_kept.rbegin(); it != m_kept.rend(); ++it) {
        if (it->text == text) {
            sqlite3_stmt *stmt = it->stmt;
            m_kept.erase(std::next(it).base());
            return stmt;
        }
    }
    return nullptr;
}

void KySqlCipherDriver::keepStatement(const QString &text, sqlite3_stmt *stmt) const
{
    // Reset, a statement holds no read transaction: a kept one never makes a COMMIT fail nor
    // another connection's write wait. Its result is the last run's error, which the next
    // run does not inherit.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    m_kept.push_back({text, stmt});
    if (m_kept.size() > kKeptStatements) {
        sqlite3_finalize(m_kept.front().stmt);
        m_kept.erase(m_kept.begin());
    }
}

void KySqlCipherDriver::finalizeKeptStatements()
{
    for (const KeptStatement &kept : m_kept)
        sqlite3_finalize(kept.stmt);
    m_kept.clear();
}

void KySqlCipherDriver::close()
{
    if (!m_db)
        return;
    finalizeResults();
    finalizeKeptStatements();
    if (!m_notifications.isEmpty()) {
        m_notifications.clear();
        sqlite3_update_hook(m_db, nullptr, nullptr);
    }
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
    // SQLite's own tables (sqlite_sequence, sqlite_stat1) are left out of the user's
    // tables: the library's checks count and drop exactly the tables they made.
    const QString userTable = QStringLiteral("(type = 'table' AND substr(name, 1, 7) <> 'sqlite_')");
    QString kinds;
    if ((type & QSql::Tables) && (type & QSql::Views))
        kinds = userTable + QStringLiteral(" OR type = 'view'");
    else if (type & QSql::Tables)
        kinds = userTable;
    else if (type & QSql::Views)
        kinds = QStringLiteral("type = 'view'");
    if (!kinds.isEmpty()) {
        // Temporary tables and views count as well.
        QSqlQuery query(createResult());
        query.setForwardOnly(true);
        if (query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE %1 "
                                      "UNION ALL SELECT name FROM sqlite_temp_master WHERE %1")
                           .arg(kinds))) {
            while (query.next())
                names.append(query.value(0).toString());
        }
    }
    if (type & QSql::SystemTables)
        names.append(QStringLiteral("sqlite_master"));
    return names;
}

QVariant::Type KySqlCipherDriver::typeOfDeclaration(const QString &declared)
{
    const QString type = declared.toLower();
    if (type == QLatin1String("integer") || type == QLatin1String("int"))
        return QVariant::Int;
    if (type == QLatin1String("double") || type == QLatin1String("float") || type == QLatin1String("real") ||
        type.startsWith(QLatin1String("numeric")))
        return QVariant::Double;
    if (type == QLatin1String("blob"))
        return QVariant::ByteArray;
    if (type == QLatin1String("boolean") || type == QLatin1String("bool"))
        return QVariant::Bool;
    return QVariant::String;
}

QSqlIndex KySqlCipherDriver::tableInfo(const QString &tableName, bool keyOnly) const
{
    QSqlIndex index;
    if (!isOpen())
        return index;
    QString table = tableName;
    if (isIdentifierEscaped(table, TableName))
        table = stripDelimiters(table, TableName);

    // "schema.table" and "schema.[table]" read the table of an attached schema. The
    // schema goes into the PRAGMA as written (a PRAGMA takes no bound values); the
    // table name is quoted.
    QString schema;
    QString name = table;
    const int dot = table.indexOf(QLatin1Char('.'));
    if (dot > -1) {
        const int closing = table.indexOf(QLatin1Char(']'));
        if (closing != table.size() - 1) {
            schema = table.left(dot + 1);
            name = table.mid(dot + 1);
        } else {
            const int opening = table.lastIndexOf(QLatin1Char('['), closing);
            if (opening > 0) {
                schema = table.left(opening);
                name = table.mid(opening);
            }
        }
    }
    QSqlQuery query(createResult());
    query.setForwardOnly(true);
    query.exec(QStringLiteral("PRAGMA %1table_info (%2)").arg(schema, quoteIdentifier(name, TableName)));
    while (query.next()) {
        const bool inKey = query.value(5).toInt() != 0;
        if (keyOnly && !inKey)
            continue;
        const QString declared = query.value(2).toString().toLower();
        // Defaults are stored as SQL: a text default keeps its quotes there.
        QString defaultValue = query.value(4).toString();
        if (defaultValue.startsWith(QLatin1Char('\''))) {
            const int last = defaultValue.lastIndexOf(QLatin1Char('\''));
            if (last > 0)
                defaultValue = defaultValue.mid(1, last - 1);
        }
        QSqlField field(query.value(1).toString(), typeOfDeclaration(declared), table);
        // Only "INTEGER PRIMARY KEY" is the rowid that SQLite fills in itself.
        if (inKey && declared == QLatin1String("integer"))
            field.setAutoValue(true);
        field.setRequired(query.value(3).toInt() != 0);
        field.setDefaultValue(defaultValue);
        index.append(field);
    }
    return index;
}

QSqlRecord KySqlCipherDriver::record(const QString &tableName) const
{
    return tableInfo(tableName, false);
}

QSqlIndex KySqlCipherDriver::primaryIndex(const QString &tableName) const
{
    return tableInfo(tableName, true);
}

QString KySqlCipherDriver::escapeIdentifier(const QString &identifier, IdentifierType type) const
{
    return quoteIdentifier(identifier, type);
}

QVariant KySqlCipherDriver::handle() const
{
    return QVariant::fromValue(static_cast<void *>(m_db));
}

namespace {
void updateHook(void *driver, int, const char *, const char *tableName, sqlite3_int64 rowId)
{
    // Called inside SQLite while it writes: the signal goes out later, from the driver's thread.
    QMetaObject::invokeMethod(static_cast<KySqlCipherDriver *>(driver), "handleNotification",
                              Qt::QueuedConnection, Q_ARG(QString, QString::fromUtf8(tableName)),
                              Q_ARG(qint64, rowId));
}
} // namespace

bool KySqlCipherDriver::subscribeToNotification(const QString &name)
{
    if (!isOpen()) {
        qWarning("Database not open.");
        return false;
    }
    if (m_notifications.contains(name)) {
        qWarning("Already subscribing to '%s'.", qPrintable(name));
        return false;
    }
    // SQLite has one update hook per connection: it serves every subscribed table.
    m_notifications.append(name);
    if (m_notifications.size() == 1)
        sqlite3_update_hook(m_db, &updateHook, this);
    return true;
}

bool KySqlCipherDriver::unsubscribeFromNotification(const QString &name)
{
    if (!isOpen()) {
        qWarning("Database not open.");
        return false;
    }
    if (!m_notifications.contains(name)) {
        qWarning("Not subscribed to '%s'.", qPrintable(name));
        return false;
    }
    m_notifications.removeAll(name);
    if (m_notifications.isEmpty())
        sqlite3_update_hook(m_db, nullptr, nullptr);
    return true;
}

QStringList KySqlCipherDriver::subscribedToNotifications() const
{
    return m_notifications;
}

void KySqlCipherDriver::handleNotification(const QString &tableName, qint64 rowId)
{
    if (!m_notifications.contains(tableName))
        return;
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    emit notification(tableName);
    QT_WARNING_POP
    emit notification(tableName, QSqlDriver::UnknownSource, QVariant(rowId));
}
