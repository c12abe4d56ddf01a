#pragma once

#include <QSqlDriver>
#include <QStringList>
#include <QVariant>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class KySqlCipherResult;
struct KySqlCipherOpenSettings;

// Qt SQL driver over libsqlcipher. The connection's password is the database key:
// an empty password opens a plain SQLite file, a non-empty one an encrypted file, and
// open() fails when the key does not decrypt an existing file. With the connect
// option "QSQLITE_CREATE_KEY" a missing file is created encrypted and an existing
// plain file is encrypted in place (exported into a new file that then replaces it).
// Everything else behaves as Qt's own QSQLITE driver: the same features, connect
// options, identifier quoting, column types and notifications.
class KySqlCipherDriver : public QSqlDriver
{
    Q_OBJECT

public:
    explicit KySqlCipherDriver(QObject *parent = nullptr);
    ~KySqlCipherDriver() override;

    // Registers the driver under driverName() once per process; safe from any thread.
    static void registerDriver();
    static QString driverName();

    bool hasFeature(DriverFeature feature) const override;
    bool open(const QString &db, const QString &user, const QString &password, const QString &host, int port,
              const QString &connOpts) override;
    void close() override;
    QSqlResult *createResult() const override;
    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    QStringList tables(QSql::TableType type) const override;
    QSqlRecord record(const QString &tableName) const override;
    QSqlIndex primaryIndex(const QString &tableName) const override;
    QString escapeIdentifier(const QString &identifier, IdentifierType type) const override;
    QVariant handle() const override;
    bool subscribeToNotification(const QString &name) override;
    bool unsubscribeFromNotification(const QString &name) override;
    QStringList subscribedToNotifications() const override;

    // The field type of a declared column type, as QSQLITE reads it.
    static QVariant::Type typeOfDeclaration(const QString &declared);

private slots:
    void handleNotification(const QString &tableName, qint64 rowId);

private:
    friend class KySqlCipherResult;

    bool openConnection(const QString &path, const QByteArray &key, const KySqlCipherOpenSettings &settings,
                        QString *error, int *code);
    bool encryptPlainFile(const QString &path, const QByteArray &key, const KySqlCipherOpenSettings &settings,
                          QString *error);
    bool execSimple(const char *sql, const QString &what);
    void finalizeResults();
    QSqlIndex tableInfo(const QString &tableName, bool keyOnly) const;
    // Statements given up by their results stay compiled for the next query of the same
    // text: the import runs the same few statements for every item, each through a new
    // QSqlQuery, and compiling them again was a quarter of its time.
    sqlite3_stmt *takeStatement(const QString &text) const;
    void keepStatement(const QString &text, sqlite3_stmt *stmt) const;
    void finalizeKeptStatements();

    struct KeptStatement
    {
        QString text;
        sqlite3_stmt *stmt;
    };

    sqlite3 *m_db = nullptr;
    mutable QList<KySqlCipherResult *> m_results;
    // The most recently kept last; none outlives m_db.
    mutable std::vector<KeptStatement> m_kept;
    QStringList m_notifications;
};
