/*
 * Tests the SQLITECIPHER driver for Qt SQL almost wholly through Qt's public classes, so that a
 * query, record or table model behaves as it would for an application. Qt Test runs the slots in
 * order; initTestCase() has to register the driver before openDb() can name it, and cleanup()
 * drops the connections between tests. The databases live in one temporary directory, where a test
 * picks its own file name and data rows of the same test often share a file. Two checks go beneath
 * Qt: the sqlcipher shell reads the encrypted files independently, and the raw SQLite statement
 * handle shows whether a compiled statement was reused.
 */
#include "KySqlCipherDriver.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QSqlTableModel>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <sqlcipher/sqlite3.h>
#include <thread>

namespace {
// A passphrase, for the cases about encryption itself. It is also pasted between single quotes
// into the shell scripts below, so it must not contain a quote.
const QString kKey = QStringLiteral("0123456789abcdef");
// The cases about SQL rather than encryption open their files with a raw key: SQLCipher skips the
// passphrase's key derivation, seconds per open under the address sanitizer.
const QString kRawKey = QStringLiteral("x'2dd29ca851e7b56e4697b0e1f08507293d761a05ce4d1b628663f411a8086d99'");

// Runs the sqlcipher shell on a file; returns its standard output and sets ok to the exit status.
QString runSqlcipher(const QString &path, const QString &script, bool *ok)
{
    QProcess process;
    // Batch mode keeps the shell from acting as an interactive session; the script arrives on its
    // standard input.
    process.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), path});
    process.write(script.toUtf8());
    // End of input is what makes the shell exit. Without it the process would wait for more
    // commands until the timeout below.
    process.closeWriteChannel();
    // False on a timeout and also when the shell could not be started, so a machine without
    // sqlcipher gives ok = false.
    const bool finished = process.waitForFinished(20000);
    // Any text on standard error counts as failure, even with exit code 0. It is appended to the
    // returned output so that a failed check can print it.
    const QString err = QString::fromUtf8(process.readAllStandardError());
    *ok = finished && process.exitCode() == 0 && err.isEmpty();
    return QString::fromUtf8(process.readAllStandardOutput()) + err;
}

// Relies on the driver's result handing out its statement as a void pointer in the handle variant.
// The pointer is only borrowed: the driver decides when it is finalized, so callers here compare
// it or read its counters and do nothing else.
sqlite3_stmt *statementOf(const QSqlQuery &query)
{
    return static_cast<sqlite3_stmt *>(query.result()->handle().value<void *>());
}

// Whether a statement ever ran: not one just compiled, whatever its address.
bool hasRun(const QSqlQuery &query)
{
    // SQLite counts the virtual machine steps of each statement, and compiling alone leaves the
    // count at 0. The last argument asks for no reset, so the question can be repeated with the
    // same answer.
    return sqlite3_stmt_status(statementOf(query), SQLITE_STMTSTATUS_VM_STEP, 0) > 0;
}

// Gives the names in column order, such as "a,b". A record without fields gives an empty string,
// which the schema change test uses as the expected result for a dropped table.
QString columnsOf(const QSqlRecord &record)
{
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names.append(record.fieldName(i));
    return names.join(QLatin1Char(','));
}
} // namespace

// Qt Test calls the private slots by reflection, in declaration order. A slot ending in _data
// fills the table of rows for the slot of the same name without the suffix, which then runs once
// per row. initTestCase() runs once at the start, cleanup() after each test and after each data
// row.
class TestSqlCipherDriver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void createsEncryptedFileAndRefusesWrongKey();
    void encryptsExistingPlainFile();
    void boundValuesRoundTrip_data();
    void boundValuesRoundTrip();
    void transactions();
    void statementErrors();
    void tableModelSupport();
    void forwardOnlyAndScrollableFetch();
    // Behaviour of Qt's own QSQLITE driver that this driver once lacked.
    void escapesIdentifiersOnce_data();
    void escapesIdentifiersOnce();
    void modelsWorkOnQuotedAndSpacedNames();
    void editKeepsFetchedRows();
    void opensWhileAnotherConnectionWrites();
    void tableInfoTakesSchemaAndBrackets_data();
    void tableInfoTakesSchemaAndBrackets();
    void describesValuesAsQtSqlite();
    // Compiled statements kept by the connection once their query is gone.
    void reusesStatementsOfTheSameText();
    void keptSelectFollowsSchemaChanges_data();
    void keptSelectFollowsSchemaChanges();
    void keptSelectHoldsNoLock();
    void closesWithKeptStatements();

private:
    // Returns the connection whether or not it opened; callers check isOpen() or lastError()
    // themselves, since several of them expect a refusal.
    QSqlDatabase openDb(const QString &file, const QString &password, const QString &options = QString());

    // Deleted with its contents when the test object goes. Files last from one slot to the next,
    // so a new test needs a file name of its own unless it means to share.
    QTemporaryDir m_dir;
    // Number of the last connection name given out; the first is "c1".
    int m_connection = 0;
};

void TestSqlCipherDriver::initTestCase()
{
    QVERIFY(m_dir.isValid());
    KySqlCipherDriver::registerDriver();
    KySqlCipherDriver::registerDriver(); // a second registration is harmless
    QVERIFY(QSqlDatabase::isDriverAvailable(QStringLiteral("SQLITECIPHER")));
}

// Runs even when a check failed, because QVERIFY and QCOMPARE leave a slot by returning. By then
// the slot's local database and query objects are destroyed, as removeDatabase() requires.
void TestSqlCipherDriver::cleanup()
{
    // connectionNames() returns a list of its own, so removing connections does not disturb the
    // loop.
    for (const QString &name : QSqlDatabase::connectionNames())
        QSqlDatabase::removeDatabase(name);
}

QSqlDatabase TestSqlCipherDriver::openDb(const QString &file, const QString &password, const QString &options)
{
    // Each call needs a new name: adding a connection under a name in use would replace the
    // earlier one, and several tests hold two connections at once.
    QSqlDatabase db =
        QSqlDatabase::addDatabase(QStringLiteral("SQLITECIPHER"), QStringLiteral("c%1").arg(++m_connection));
    // File, password and options are all set before open(), which is when a driver receives them.
    db.setDatabaseName(file);
    db.setPassword(password);
    db.setConnectOptions(options);
    db.open();
    return db;
}

void TestSqlCipherDriver::createsEncryptedFileAndRefusesWrongKey()
{
    const QString path = m_dir.filePath(QStringLiteral("enc.db"));
    {
        // With this option a file that does not exist yet is created encrypted under the given
        // key.
        QSqlDatabase db = openDb(path, kKey, QStringLiteral("QSQLITE_CREATE_KEY"));
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)")));
        // The version is stored in the database header rather than in a table; the shell reads it
        // back below.
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 10")));
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO t (name) VALUES (?)")));
        q.addBindValue(QStringLiteral("secret-name"));
        QVERIFY(q.exec());
        QCOMPARE(q.lastInsertId().toInt(), 1);
        db.close();
    }
    QFile raw(path);
    // Looks at the file as plain bytes. An unencrypted SQLite database starts with the fixed text
    // checked here and would hold the inserted name in readable form.
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    QVERIFY(!bytes.startsWith("SQLite format 3"));
    QVERIFY(!bytes.contains("secret-name"));

    // SQLCipher accepts any key when it is set and notices a wrong one only on reading a page.
    // This check therefore needs open() itself to read from the file, not leave the error to the
    // first query.
    QVERIFY(!openDb(path, QStringLiteral("fedcba9876543210")).isOpen());
    QSqlDatabase plain = openDb(path, QString());
    QVERIFY(!plain.isOpen());
    QVERIFY(plain.lastError().isValid());

    // No option this time: an existing encrypted file opens with its key alone.
    QSqlDatabase db = openDb(path, kKey);
    QVERIFY(db.isOpen());
    QSqlQuery q(QStringLiteral("SELECT name FROM t"), db);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("secret-name"));
    db.close();

    bool ok = false;
    // A separate program must read the file with nothing but the key, so the driver's cipher
    // settings have to match the shell's defaults.
    const QString schema = runSqlcipher(
        path, QStringLiteral("PRAGMA key = '%1';\n.schema\nPRAGMA user_version;\n").arg(kKey), &ok);
    QVERIFY2(ok, qPrintable(schema));
    QVERIFY2(schema.contains(QStringLiteral("CREATE TABLE t")), qPrintable(schema));
    QVERIFY(schema.contains(QStringLiteral("10")));
    // The counterpart without the key: the query must fail, which clears ok through the exit
    // status or the error text.
    const QString noKey = runSqlcipher(path, QStringLiteral("SELECT count(*) FROM sqlite_master;\n"), &ok);
    QVERIFY2(!ok, qPrintable(noKey));
}

void TestSqlCipherDriver::encryptsExistingPlainFile()
{
    const QString path = m_dir.filePath(QStringLiteral("plain.db"));
    {
        // Opened without a password, so the file is written as an ordinary SQLite database.
        QSqlDatabase db = openDb(path, QString());
        QVERIFY(db.isOpen());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, data BLOB)")));
        // Copying only the tables would lose this header value, so the conversion has to carry it
        // over separately. It is compared after the conversion.
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 7")));
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO t (data) VALUES (:d)")));
        // The length is given because the first byte is zero, which would end a C string at once.
        q.bindValue(QStringLiteral(":d"), QByteArray("\x00\x01\xff", 3));
        QVERIFY(q.exec());
        db.close();
    }
    // The key alone does not open a plain file: the start-up relies on this to fall back.
    QVERIFY(!openDb(path, kKey).isOpen());

    // The same key with the option converts the existing file in place; both the version and the
    // blob must survive.
    QSqlDatabase db = openDb(path, kKey, QStringLiteral("QSQLITE_CREATE_KEY"));
    QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
    QCOMPARE(q.value(0).toInt(), 7);
    QVERIFY(q.exec(QStringLiteral("SELECT data FROM t")) && q.next());
    QCOMPARE(q.value(0).toByteArray(), QByteArray("\x00\x01\xff", 3));
    db.close();

    // After the conversion the file must refuse an open without the key, and the work file beside
    // it must be gone.
    QVERIFY(!openDb(path, QString()).isOpen());
    QVERIFY(!QFile::exists(path + QStringLiteral(".encrypting")));
    bool ok = false;
    // The blob 00 01 FF is printed by hex() as 0001FF, which text output can carry although the
    // raw bytes could not.
    const QString out =
        runSqlcipher(path, QStringLiteral("PRAGMA key = '%1';\nSELECT hex(data) FROM t;\n").arg(kKey), &ok);
    QVERIFY2(ok && out.contains(QStringLiteral("0001FF")), qPrintable(out));
}

void TestSqlCipherDriver::boundValuesRoundTrip_data()
{
    // The rows pick values that break when a driver pastes text into SQL, converts through
    // Latin-1, stops at a zero byte or narrows numbers.
    QTest::addColumn<QVariant>("value");
    QTest::newRow("quotes") << QVariant(QStringLiteral("it's \"quoted\"; DROP TABLE v; --"));
    // Looks like an argument marker and two kinds of placeholder; it must be stored as it is, not
    // expanded again.
    QTest::newRow("placeholder-like") << QVariant(QStringLiteral("%1 :name ?"));
    QTest::newRow("non-latin1") << QVariant(QStringLiteral("Ωμέγα 音楽 🎹"));
    QTest::newRow("latin-1 accents") << QVariant(QStringLiteral("café crème"));
    // Three characters with a NUL in the middle: binding or reading without the length would leave
    // just "a".
    QTest::newRow("ascii with a nul") << QVariant(QString::fromLatin1("a\0b", 3));
    // Empty but not null. Together with the next row it checks that the two stay apart on the way
    // to the database and back.
    QTest::newRow("empty string") << QVariant(QStringLiteral(""));
    QTest::newRow("null") << QVariant();
    // 2 to the power of 40 is 1099511627776, too large for 32 bits, so a narrowing to int would
    // show.
    QTest::newRow("int64") << QVariant(qlonglong(1) << 40);
    QTest::newRow("negative") << QVariant(qlonglong(-1));
    QTest::newRow("double") << QVariant(2.5);
    QTest::newRow("blob with zeros") << QVariant(QByteArray("a\0b\0", 4));
}

void TestSqlCipherDriver::boundValuesRoundTrip()
{
    QFETCH(QVariant, value);
    // The data rows share this file. From the second row on, the create option meets a file that
    // is already encrypted and must simply open it.
    QSqlDatabase db =
        openDb(m_dir.filePath(QStringLiteral("values.db")), kRawKey, QStringLiteral("QSQLITE_CREATE_KEY"));
    QVERIFY(db.isOpen());
    QSqlQuery q(db);
    // The table may be left from an earlier row. Column x has no declared type, so SQLite stores
    // the value as bound instead of converting it to suit the column.
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS v (id INTEGER PRIMARY KEY, x)")));
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO v (x) VALUES (:x)")));
    q.bindValue(QStringLiteral(":x"), value);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    // Rows of earlier runs stay in the table, so the value is read back by its own id.
    const qlonglong id = q.lastInsertId().toLongLong();
    QVERIFY(q.prepare(QStringLiteral("SELECT x FROM v WHERE id = ?")));
    q.addBindValue(id);
    QVERIFY(q.exec() && q.next());
    // A null may come back as a typed null where an invalid variant went in. Those two are not
    // equal, so for nulls only isNull() is compared.
    QCOMPARE(q.value(0).isNull(), value.isNull());
    if (!value.isNull())
        QCOMPARE(q.value(0), value);
}

void TestSqlCipherDriver::transactions()
{
    QSqlDatabase db =
        openDb(m_dir.filePath(QStringLiteral("tx.db")), kRawKey, QStringLiteral("QSQLITE_CREATE_KEY"));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (x INTEGER)")));
    QVERIFY(db.transaction());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO t VALUES (1)")));
    QVERIFY(db.rollback());
    QVERIFY(db.transaction());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO t VALUES (2)")));
    QVERIFY(db.commit());
    // Only the committed row may be left. Had the rollback not worked, the list would hold 1 as
    // well as 2.
    QVERIFY(q.exec(QStringLiteral("SELECT group_concat(x) FROM t")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("2"));
    QVERIFY(!db.commit()); // nothing to commit
}

void TestSqlCipherDriver::statementErrors()
{
    QSqlDatabase db =
        openDb(m_dir.filePath(QStringLiteral("err.db")), kRawKey, QStringLiteral("QSQLITE_CREATE_KEY"));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (x INTEGER NOT NULL UNIQUE)")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO t VALUES (1)")));
    QVERIFY(!q.exec(QStringLiteral("INSERT INTO t VALUES (1)")));
    // SQLite's own message must reach the caller, as it names the broken constraint.
    QVERIFY(q.lastError().databaseText().contains(QStringLiteral("UNIQUE")));
    QVERIFY(!q.exec(QStringLiteral("INSERT INTO t VALUES (NULL)")));
    QVERIFY(!q.exec(QStringLiteral("SELECT * FROM missing")));
    // A second statement is refused, not silently dropped.
    QVERIFY(!q.exec(QStringLiteral("INSERT INTO t VALUES (5); DELETE FROM t")));
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO t VALUES (?)")));
    QVERIFY(!q.exec()); // nothing bound
    // One row proves that the failed inserts left nothing behind and that neither half of the
    // two-statement text ran: not the insert of 5, not the delete.
    QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM t")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

void TestSqlCipherDriver::tableModelSupport()
{
    QSqlDatabase db =
        openDb(m_dir.filePath(QStringLiteral("model.db")), kRawKey, QStringLiteral("QSQLITE_CREATE_KEY"));
    QSqlQuery q(db);
    QVERIFY(q.exec(
        QStringLiteral("CREATE TABLE g (GameId INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(32) NOT NULL, "
                       "FilePath TEXT)")));
    // The key is declared as (b, a), the reverse of the column order, so that the two possible
    // orders can be told apart below.
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE p (a INTEGER, b TEXT, PRIMARY KEY (b, a))")));
    QCOMPARE(db.tables(), QStringList({QStringLiteral("g"), QStringLiteral("p")}));
    const QSqlRecord rec = db.record(QStringLiteral("g"));
    QCOMPARE(rec.count(), 3);
    QCOMPARE(rec.fieldName(1), QStringLiteral("Name"));
    QCOMPARE(db.primaryIndex(QStringLiteral("g")).fieldName(0), QStringLiteral("GameId"));
    const QSqlIndex composite = db.primaryIndex(QStringLiteral("p"));
    QCOMPARE(composite.count(), 2);
    // In column order, as QSQLITE lists them.
    QCOMPARE(composite.fieldName(0), QStringLiteral("a"));
    QCOMPARE(composite.fieldName(1), QStringLiteral("b"));

    QSqlTableModel model(nullptr, db);
    model.setTable(QStringLiteral("g"));
    // Changes stay in the model until submitAll() writes them together.
    model.setEditStrategy(QSqlTableModel::OnManualSubmit);
    QVERIFY(model.select());
    for (int i = 1; i <= 3; ++i) {
        QSqlRecord row = model.record();
        row.setValue(QStringLiteral("GameId"), i);
        // The quotes inside the name would break an insert built from unescaped text.
        row.setValue(QStringLiteral("Name"), QStringLiteral("Game '%1'").arg(i));
        row.setValue(QStringLiteral("FilePath"), QStringLiteral("/x/%1").arg(i));
        QVERIFY(model.insertRecord(-1, row));
    }
    QVERIFY2(model.submitAll(), qPrintable(model.lastError().text()));
    model.setFilter(QStringLiteral("GameId = 2"));
    QVERIFY(model.select());
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.record(0).value(QStringLiteral("Name")).toString(), QStringLiteral("Game '2'"));
    // Column 1 is Name. To write the change, the model builds an UPDATE that finds the row by the
    // primary key, so this depends on primaryIndex() as well.
    model.setData(model.index(0, 1), QStringLiteral("Renamed"));
    QVERIFY(model.submitAll());
    // Read with a separate query, because the model would show its own cached value even if
    // nothing had reached the table.
    QVERIFY(q.exec(QStringLiteral("SELECT Name FROM g WHERE GameId = 2")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Renamed"));
}

void TestSqlCipherDriver::forwardOnlyAndScrollableFetch()
{
    QSqlDatabase db =
        openDb(m_dir.filePath(QStringLiteral("rows.db")), kRawKey, QStringLiteral("QSQLITE_CREATE_KEY"));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE r (x INTEGER)")));
    // One transaction around the 500 inserts saves a commit to disk for each of them.
    QVERIFY(db.transaction());
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO r VALUES (?)")));
    for (int i = 0; i < 500; ++i) {
        q.addBindValue(i);
        QVERIFY(q.exec());
    }
    QVERIFY(db.commit());

    QSqlQuery scroll(db);
    QVERIFY(scroll.exec(QStringLiteral("SELECT x FROM r ORDER BY x")));
    // As with QSQLITE: SQLite does not know a result's size before reading it.
    QVERIFY(!db.driver()->hasFeature(QSqlDriver::QuerySize));
    QCOMPARE(scroll.size(), -1);
    // SQLite can only step forward. Reaching row 420 reads all rows before it, and going back to
    // row 3 works only if the rows passed on the way were kept.
    QVERIFY(scroll.seek(420));
    QCOMPARE(scroll.value(0).toInt(), 420);
    QVERIFY(scroll.seek(3));
    QCOMPARE(scroll.value(0).toInt(), 3);
    QVERIFY(scroll.last());
    QCOMPARE(scroll.value(0).toInt(), 499);
    // Positions start at 0, so 500 rows end at 499 and this is the first position past the end.
    QVERIFY(!scroll.seek(500));

    QSqlQuery forward(db);
    // Has to be set before exec(). Such a query is read once from start to end and cannot go back.
    forward.setForwardOnly(true);
    QVERIFY(forward.exec(QStringLiteral("SELECT x FROM r ORDER BY x")));
    int sum = 0, count = 0;
    while (forward.next()) {
        sum += forward.value(0).toInt();
        ++count;
    }
    QCOMPARE(count, 500);
    // The sum of 0 to 499 is 124750; with the count it catches a row that is skipped or delivered
    // twice.
    QCOMPARE(sum, 499 * 500 / 2);
    // A finished query releases its read so the table can be changed.
    forward.finish();
    // SQLite refuses to drop a table while a statement on the same connection is still reading.
    QVERIFY(q.exec(QStringLiteral("DROP TABLE r")));
}

void TestSqlCipherDriver::escapesIdentifiersOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("escaped");
    // The test table holds the identifier type as an int; the test casts it back to the enum.
    const int table = QSqlDriver::TableName;
    const int field = QSqlDriver::FieldName;
    QTest::newRow("plain") << "t" << table << "\"t\"";
    // A name already in quotes must come back unchanged. Quoting twice would make the quotes part
    // of the name.
    QTest::newRow("already quoted") << "\"t\"" << table << "\"t\"";
    QTest::newRow("space") << "my table" << table << "\"my table\"";
    // A quote inside a name is doubled, so a"b becomes "a""b".
    QTest::newRow("inner quote") << "a\"b" << field << "\"a\"\"b\"";
    // A dot separates schema and table only in a table name. In a field name, as in the next row,
    // it is an ordinary character and the name stays in one piece.
    QTest::newRow("schema.table") << "main.t" << table << "\"main\".\"t\"";
    QTest::newRow("field with dot") << "a.b" << field << "\"a.b\"";
    QTest::newRow("brackets") << "[t]" << table << "[t]";
    // An empty name stays empty instead of turning into a pair of quotes.
    QTest::newRow("empty") << "" << table << "";
}

void TestSqlCipherDriver::escapesIdentifiersOnce()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QString, escaped);
    QSqlDatabase db = openDb(m_dir.filePath(QStringLiteral("names.db")), QString());
    QCOMPARE(db.driver()->escapeIdentifier(name, QSqlDriver::IdentifierType(type)), escaped);
}

void TestSqlCipherDriver::modelsWorkOnQuotedAndSpacedNames()
{
    QSqlDatabase db =
        openDb(m_dir.filePath(QStringLiteral("spaced.db")), kRawKey, QStringLiteral("QSQLITE_CREATE_KEY"));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE \"my games\" (\"game id\" INTEGER PRIMARY KEY, name TEXT)")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO \"my games\" VALUES (2, 'b'), (1, 'a')")));
    const QString quoted = db.driver()->escapeIdentifier(QStringLiteral("my games"), QSqlDriver::TableName);
    // The lookup gets the name with its quotes and must remove them to find the table.
    QCOMPARE(db.primaryIndex(quoted).fieldName(0), QStringLiteral("game id"));

    // A sorted model quotes the table and column names itself, then the driver sees them again.
    QSqlTableModel model(nullptr, db);
    model.setTable(quoted);
    // Sorting makes the model add an ORDER BY with a quoted column name. Ascending by id, row 0 is
    // (1, 'a') and row 1 is (2, 'b').
    model.setSort(0, Qt::AscendingOrder);
    QVERIFY2(model.select(), qPrintable(model.lastError().text()));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("a"));
    QVERIFY(model.setData(model.index(1, 1), QStringLiteral("B")));
    QVERIFY2(model.submitAll(), qPrintable(model.lastError().text()));
    QVERIFY(q.exec(QStringLiteral("SELECT name FROM \"my games\" WHERE \"game id\" = 2")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("B"));
}

void TestSqlCipherDriver::editKeepsFetchedRows()
{
    QSqlDatabase db =
        openDb(m_dir.filePath(QStringLiteral("detach.db")), kRawKey, QStringLiteral("QSQLITE_CREATE_KEY"));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)")));
    QVERIFY(db.transaction());
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO t (name) VALUES (?)")));
    // The model reads incrementally when the driver cannot tell a result's size. 300 rows are
    // meant to exceed its first batch, so its SELECT is still unfinished when the edit comes.
    for (int i = 0; i < 300; ++i) {
        q.addBindValue(QStringLiteral("n%1").arg(i));
        QVERIFY(q.exec());
    }
    QVERIFY(db.commit());
    // QSqlTableModel asks for this feature to decide whether to detach its result set before
    // writing.
    QVERIFY(db.driver()->hasFeature(QSqlDriver::SimpleLocking));

    // The model lets go of the result set before it writes; the rows it read stay.
    QSqlTableModel model(nullptr, db);
    model.setTable(QStringLiteral("t"));
    // With this strategy setData() writes to the database at once, while the model still shows the
    // rows it has read.
    model.setEditStrategy(QSqlTableModel::OnFieldChange);
    QVERIFY(model.select());
    // Counts the rows read so far, not those in the table.
    const int fetched = model.rowCount();
    QVERIFY(fetched > 0);
    QVERIFY2(model.setData(model.index(0, 1), QStringLiteral("edited")),
             qPrintable(model.lastError().text()));
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("edited"));
    // Row i holds the name "n" followed by i, so the last fetched row has a known value. It shows
    // that detaching did not discard the rows already read.
    QCOMPARE(model.data(model.index(fetched - 1, 1)).toString(), QStringLiteral("n%1").arg(fetched - 1));
}

void TestSqlCipherDriver::opensWhileAnotherConnectionWrites()
{
    const QString path = m_dir.filePath(QStringLiteral("busy.db"));
    {
        QSqlDatabase db = openDb(path, kRawKey, QStringLiteral("QSQLITE_CREATE_KEY"));
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t (x INTEGER)")));
    }
    // Set by the writer thread and read by this one, hence atomic.
    std::atomic<bool> locked{false};
    std::atomic<bool> writerOk{false};
    // A QSqlDatabase may be used only in the thread that created it, so the writer adds its own
    // connection instead of calling openDb(), which would also change the shared counter.
    std::thread writer([&] {
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("SQLITECIPHER"), QStringLiteral("writer"));
            db.setDatabaseName(path);
            db.setPassword(kRawKey);
            if (db.open()) {
                QSqlQuery w(db);
                // An exclusive lock keeps every reader out, the schema read of an open included.
                const bool began = w.exec(QStringLiteral("BEGIN EXCLUSIVE")) &&
                                   w.exec(QStringLiteral("INSERT INTO t VALUES (1)"));
                // Set once the lock has been tried, so that the reader opens while it is held.
                locked = true;
                // Keeps the lock long enough for the reader's open to run into it. The open has to
                // wait this out rather than fail as busy.
                QThread::msleep(400);
                writerOk = began && w.exec(QStringLiteral("COMMIT"));
            }
            // Covers a failed open as well; otherwise the main thread would wait in its loop for
            // ever.
            locked = true;
        }
        // The inner block has ended, so the connection and its query are destroyed before the name
        // is removed.
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
    });
    while (!locked)
        QThread::msleep(5);
    QSqlDatabase reader = openDb(path, kRawKey);
    const QString error = reader.lastError().text();
    // Must come before the first check that can return from the slot: destroying a thread that was
    // not joined ends the whole program.
    writer.join();
    QVERIFY(writerOk);
    QVERIFY2(reader.isOpen(), qPrintable(error));
    QSqlQuery q(QStringLiteral("SELECT count(*) FROM t"), reader);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

void TestSqlCipherDriver::tableInfoTakesSchemaAndBrackets_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("bare") << "t";
    QTest::newRow("quoted") << "\"t\"";
    QTest::newRow("schema") << "main.t";
    QTest::newRow("brackets") << "[t]";
    QTest::newRow("schema and brackets") << "main.[t]";
}

void TestSqlCipherDriver::tableInfoTakesSchemaAndBrackets()
{
    QFETCH(QString, name);
    QSqlDatabase db = openDb(m_dir.filePath(QStringLiteral("info.db")), QString());
    QSqlQuery q(db);
    // The data rows share the file, so the table may already exist. Its three columns cover an
    // automatic key, a quoted text default and a required number with a default.
    q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS t (id INTEGER PRIMARY KEY, label TEXT DEFAULT 'none', "
                          "amount INT NOT NULL DEFAULT 3)"));
    const QSqlRecord record = db.record(name);
    QCOMPARE(record.count(), 3);
    QCOMPARE(record.field(0).type(), QVariant::Int);
    QVERIFY(record.field(0).isAutoValue());
    // Defaults read back as values, without the quotes of their SQL.
    QCOMPARE(record.field(1).defaultValue().toString(), QStringLiteral("none"));
    // The declared type INT must be recognised just like INTEGER in the first column.
    QCOMPARE(record.field(2).type(), QVariant::Int);
    QCOMPARE(record.field(2).requiredStatus(), QSqlField::Required);
    QCOMPARE(record.field(2).defaultValue().toString(), QStringLiteral("3"));
    const QSqlIndex key = db.primaryIndex(name);
    QCOMPARE(key.count(), 1);
    QCOMPARE(key.fieldName(0), QStringLiteral("id"));
}

void TestSqlCipherDriver::describesValuesAsQtSqlite()
{
    QSqlDatabase db =
        openDb(m_dir.filePath(QStringLiteral("describe.db")), kRawKey, QStringLiteral("QSQLITE_CREATE_KEY"));
    // Qt and applications use this value to choose database-specific behaviour, so the driver has
    // to present itself as SQLite.
    QCOMPARE(db.driver()->dbmsType(), QSqlDriver::SQLite);
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (i INTEGER, r REAL, s TEXT)")));
    // 2.75 tells truncation from rounding: read as an integer below, it must give 2, not 3.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO t VALUES (7, 2.75, NULL)")));

    QVERIFY(q.exec(QStringLiteral("SELECT i, r, s, i + 1 AS computed FROM t")) && q.next());
    const QSqlRecord record = q.record();
    QCOMPARE(record.field(0).tableName(), QStringLiteral("t"));
    QCOMPARE(record.field(0).type(), QVariant::Int);
    QCOMPARE(record.field(1).type(), QVariant::Double);
    QCOMPARE(record.field(3).type(), QVariant::Int); // computed: typed by its first value
    QVERIFY(q.isNull(2));
    // A NULL is a typed null, not an invalid value.
    QVERIFY(q.value(2).isValid());
    QVERIFY(q.value(2).isNull());

    QSqlQuery low(db);
    // Asks for numbers as 32-bit integers, so the REAL column has to arrive as an int and not as a
    // double.
    low.setNumericalPrecisionPolicy(QSql::LowPrecisionInt32);
    QVERIFY(low.exec(QStringLiteral("SELECT r FROM t")) && low.next());
    QCOMPARE(low.value(0).userType(), int(QMetaType::Int));
    QCOMPARE(low.value(0).toInt(), 2);
}

void TestSqlCipherDriver::reusesStatementsOfTheSameText()
{
    QSqlDatabase db =
        openDb(m_dir.filePath(QStringLiteral("reuse.db")), kRawKey, QStringLiteral("QSQLITE_CREATE_KEY"));
    QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)")));
    const QString insert = QStringLiteral("INSERT INTO t (name) VALUES (?)");
    sqlite3_stmt *kept = nullptr;
    {
        QSqlQuery q(db);
        QVERIFY(q.prepare(insert));
        q.addBindValue(QStringLiteral("first"));
        QVERIFY(q.exec());
        // Remembered only for comparison. When q ends, its statement passes to the connection
        // instead of being finalized.
        kept = statementOf(q);
    }
    QSqlQuery again(db);
    QVERIFY(again.prepare(insert));
    // An equal address alone proves little, since a new statement can be placed where an old one
    // was freed. hasRun() on the next line settles it.
    QCOMPARE(statementOf(again), kept);
    QVERIFY(hasRun(again));
    // A reused statement must not carry over its former binding or counters; the new row gets id
    // 2.
    again.addBindValue(QStringLiteral("second"));
    QVERIFY(again.exec());
    QCOMPARE(again.numRowsAffected(), 1);
    QCOMPARE(again.lastInsertId().toInt(), 2);

    // A second live query of the same text has its own statement, and a text that differs
    // by a blank is another statement.
    QSqlQuery twin(db);
    // The kept statement is in use by the query above, so sharing it would let one query reset the
    // other's bindings and position.
    QVERIFY(twin.prepare(insert));
    QVERIFY(statementOf(twin) != kept);
    QVERIFY(!hasRun(twin));
    QSqlQuery spaced(db);
    QVERIFY(spaced.prepare(insert + QLatin1Char(' ')));
    QVERIFY(!hasRun(spaced));

    // The least recently kept statements go first.
    for (int i = 0; i < 40; ++i)
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("SELECT %1").arg(i)));
    QSqlQuery oldest(db), newest(db);
    QVERIFY(oldest.prepare(QStringLiteral("SELECT 0")));
    QVERIFY(!hasRun(oldest));
    QVERIFY(newest.prepare(QStringLiteral("SELECT 39")));
    QVERIFY(hasRun(newest));
}

// Each change is made once on the connection that keeps the statement and once on another. The
// last column lists the names expected afterwards; an empty one means that the SELECT must fail.
void TestSqlCipherDriver::keptSelectFollowsSchemaChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("fromOtherConnection");
    QTest::addColumn<QString>("columns");
    QTest::newRow("column added") << "ALTER TABLE t ADD COLUMN c TEXT DEFAULT 'new'" << false << "a,b,c";
    QTest::newRow("column added elsewhere")
        << "ALTER TABLE t ADD COLUMN c TEXT DEFAULT 'new'" << true << "a,b,c";
    QTest::newRow("table made again") << "DROP TABLE t; CREATE TABLE t (z TEXT, a INTEGER)" << false << "z,a";
    QTest::newRow("table made again elsewhere")
        << "DROP TABLE t; CREATE TABLE t (z TEXT, a INTEGER)" << true << "z,a";
    QTest::newRow("table dropped") << "DROP TABLE t" << false << "";
    QTest::newRow("table dropped elsewhere") << "DROP TABLE t" << true << "";
}

void TestSqlCipherDriver::keptSelectFollowsSchemaChanges()
{
    QFETCH(QString, change);
    QFETCH(bool, fromOtherConnection);
    QFETCH(QString, columns);
    // One file per data row, named after its tag, because each row alters or drops the table and
    // the next must start from the original.
    const QString path = m_dir.filePath(QStringLiteral("schema-%1.db").arg(QTest::currentDataTag()));
    QSqlDatabase db = openDb(path, kRawKey, QStringLiteral("QSQLITE_CREATE_KEY"));
    QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t (a INTEGER, b TEXT)")));
    QVERIFY(QSqlQuery(db).exec(QStringLiteral("INSERT INTO t VALUES (1, 'one')")));
    const QString select = QStringLiteral("SELECT * FROM t");
    sqlite3_stmt *statement = nullptr;
    {
        QSqlQuery q(db);
        QVERIFY(q.exec(select) && q.next());
        QCOMPARE(columnsOf(q.record()), QStringLiteral("a,b"));
        statement = statementOf(q);
    }

    // Copies of a QSqlDatabase refer to the same connection, so without a second one the change
    // happens on db itself.
    QSqlDatabase changer = fromOtherConnection ? openDb(path, kRawKey) : db;
    // The driver refuses two statements in one text, so the parts are run one by one.
    for (const QString &statement : change.split(QStringLiteral("; ")))
        QVERIFY(QSqlQuery(changer).exec(statement));
    // Only column a exists in both new forms of the table; the other columns take their defaults.
    // The row with 2 is the last one in either case.
    if (!columns.isEmpty())
        QVERIFY(QSqlQuery(changer).exec(QStringLiteral("INSERT INTO t (a) VALUES (2)")));

    // The kept statement answers exactly as one compiled now (a text that differs by a blank).
    QSqlQuery kept(db), fresh(db);
    const bool keptRan = kept.exec(select);
    const bool freshRan = fresh.exec(select + QLatin1Char(' '));
    QCOMPARE(keptRan, !columns.isEmpty());
    QCOMPARE(keptRan, freshRan);
    QCOMPARE(kept.lastError().type(), fresh.lastError().type());
    QCOMPARE(kept.lastError().text(), fresh.lastError().text());
    QCOMPARE(kept.lastError().nativeErrorCode(), fresh.lastError().nativeErrorCode());
    QCOMPARE(columnsOf(kept.record()), columns);
    QCOMPARE(columnsOf(fresh.record()), columns);
    if (keptRan) {
        // The handle is still the one from the first run, although the columns differ. Its column
        // list must therefore be read again, for instance going from a,b to a,b,c, and not
        // remembered from before.
        QCOMPARE(statementOf(kept), statement);
        QVERIFY(kept.last());
        QCOMPARE(kept.value(QStringLiteral("a")).toInt(), 2);
    }
}

void TestSqlCipherDriver::keptSelectHoldsNoLock()
{
    const QString path = m_dir.filePath(QStringLiteral("locks.db"));
    QSqlDatabase db = openDb(path, kRawKey, QStringLiteral("QSQLITE_CREATE_KEY"));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE r (x INTEGER)")));
    // The recursive query counts from 1 to 300, filling the table with a single statement.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO r WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                  "FROM n WHERE i < 300) SELECT i FROM n")));
    // Another connection that gives up at once when the file is locked.
    QSqlDatabase other = openDb(path, kRawKey, QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    // Reads 3 of the 300 rows and drops the query in the middle. Its statement is kept, so it has
    // to be reset on the way, or its read would stay open with no query left to finish it.
    const auto readSomeRows = [&db] {
        QSqlQuery select(db);
        select.setForwardOnly(true);
        QVERIFY(select.exec(QStringLiteral("SELECT x FROM r")));
        for (int i = 0; i < 3; ++i)
            QVERIFY(select.next());
    };

    // First within one connection: a read abandoned inside a transaction must not hinder the later
    // insert or the commit.
    QVERIFY(db.transaction());
    readSomeRows();
    QVERIFY(q.exec(QStringLiteral("INSERT INTO r VALUES (0)")));
    QVERIFY2(db.commit(), qPrintable(db.lastError().text()));

    readSomeRows();
    QSqlQuery write(other);
    // Then across connections: with no busy timeout, a write blocked by a leftover read lock would
    // fail at once instead of waiting.
    QVERIFY2(write.exec(QStringLiteral("INSERT INTO r VALUES (-1)")), qPrintable(write.lastError().text()));
    QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM r")) && q.next());
    // 300 rows from the start, one inserted by each connection. The count also shows that db sees
    // the other connection's commit and is not held at an older state.
    QCOMPARE(q.value(0).toInt(), 302);
}

void TestSqlCipherDriver::closesWithKeptStatements()
{
    const QString path = m_dir.filePath(QStringLiteral("close.db"));
    QSqlDatabase db = openDb(path, kRawKey, QStringLiteral("QSQLITE_CREATE_KEY"));
    QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t (x INTEGER)")));
    const QString select = QStringLiteral("SELECT count(*) FROM t");
    for (int i = 0; i < 3; ++i)
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("INSERT INTO t VALUES (%1)").arg(i)));
    // Leaves a kept statement for this text, which the query below takes and holds with a row
    // already fetched. The reopening thus meets both kept statements and one in use.
    QVERIFY(QSqlQuery(db).exec(select));
    QSqlQuery live(db);
    QVERIFY(live.exec(select) && live.next());

    // Opening again closes the connection first: nothing kept comes from the old one.
    QVERIFY(db.open());
    QVERIFY(!db.lastError().isValid());
    QSqlQuery reopened(db);
    QVERIFY(reopened.prepare(select));
    // Not having run shows that this statement was compiled on the new connection.
    QVERIFY(!hasRun(reopened));
    QVERIFY(reopened.exec() && reopened.next());
    QCOMPARE(reopened.value(0).toInt(), 3);
    // The query outlived its connection. Running it must give an error and not touch a statement
    // that went with the old connection.
    QVERIFY(!live.exec());

    QVERIFY(QSqlQuery(db).exec(QStringLiteral("INSERT INTO t VALUES (3)")));
    db.close();
    // SQLite reports a connection as busy when it is closed with statements not yet finalized, so
    // an error here would mean that one was left over.
    QVERIFY2(!db.lastError().isValid(), qPrintable(db.lastError().text()));
    QVERIFY(!reopened.exec());
    QVERIFY(db.open());
    // Passing the text again prepares a new statement, so the same query object works after the
    // reopening. The count is the 3 first rows plus the one added since.
    QVERIFY(reopened.exec(select) && reopened.next());
    QCOMPARE(reopened.value(0).toInt(), 4);
}

// Supplies a main() with a core application and no display, which the SQL classes can run on. The
// included moc output is needed because the Q_OBJECT class is defined in a source file instead of
// a header.
QTEST_GUILESS_MAIN(TestSqlCipherDriver)
#include "tst_sqlcipherdriver.moc"
