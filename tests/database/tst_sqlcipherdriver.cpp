#include "KySqlCipherDriver.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kKey = QStringLiteral("0123456789abcdef");

// Runs the sqlcipher shell on a file; returns its standard output and sets ok to the exit status.
QString runSqlcipher(const QString &path, const QString &script, bool *ok)
{
    QProcess process;
    process.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), path});
    process.write(script.toUtf8());
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(20000);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    *ok = finished && process.exitCode() == 0 && err.isEmpty();
    return QString::fromUtf8(process.readAllStandardOutput()) + err;
}
} // namespace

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

private:
    QSqlDatabase openDb(const QString &file, const QString &password, const QString &options = QString());

    QTemporaryDir m_dir;
    int m_connection = 0;
};

void TestSqlCipherDriver::initTestCase()
{
    QVERIFY(m_dir.isValid());
    KySqlCipherDriver::registerDriver();
    KySqlCipherDriver::registerDriver(); // a second registration is harmless
    QVERIFY(QSqlDatabase::isDriverAvailable(QStringLiteral("SQLITECIPHER")));
}

void TestSqlCipherDriver::cleanup()
{
    for (const QString &name : QSqlDatabase::connectionNames())
        QSqlDatabase::removeDatabase(name);
}

QSqlDatabase TestSqlCipherDriver::openDb(const QString &file, const QString &password, const QString &options)
{
    QSqlDatabase db =
        QSqlDatabase::addDatabase(QStringLiteral("SQLITECIPHER"), QStringLiteral("c%1").arg(++m_connection));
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
        QSqlDatabase db = openDb(path, kKey, QStringLiteral("QSQLITE_CREATE_KEY"));
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)")));
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 10")));
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO t (name) VALUES (?)")));
        q.addBindValue(QStringLiteral("secret-name"));
        QVERIFY(q.exec());
        QCOMPARE(q.lastInsertId().toInt(), 1);
        db.close();
    }
    QFile raw(path);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    QVERIFY(!bytes.startsWith("SQLite format 3"));
    QVERIFY(!bytes.contains("secret-name"));

    QVERIFY(!openDb(path, QStringLiteral("fedcba9876543210")).isOpen());
    QSqlDatabase plain = openDb(path, QString());
    QVERIFY(!plain.isOpen());
    QVERIFY(plain.lastError().isValid());

    QSqlDatabase db = openDb(path, kKey);
    QVERIFY(db.isOpen());
    QSqlQuery q(QStringLiteral("SELECT name FROM t"), db);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("secret-name"));
    db.close();

    bool ok = false;
    const QString schema = runSqlcipher(
        path, QStringLiteral("PRAGMA key = '%1';\n.schema\nPRAGMA user_version;\n").arg(kKey), &ok);
    QVERIFY2(ok, qPrintable(schema));
    QVERIFY2(schema.contains(QStringLiteral("CREATE TABLE t")), qPrintable(schema));
    QVERIFY(schema.contains(QStringLiteral("10")));
    const QString noKey = runSqlcipher(path, QStringLiteral("SELECT count(*) FROM sqlite_master;\n"), &ok);
    QVERIFY2(!ok, qPrintable(noKey));
}

void TestSqlCipherDriver::encryptsExistingPlainFile()
{
    const QString path = m_dir.filePath(QStringLiteral("plain.db"));
    {
        QSqlDatabase db = openDb(path, QString());
        QVERIFY(db.isOpen());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, data BLOB)")));
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 7")));
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO t (data) VALUES (:d)")));
        q.bindValue(QStringLiteral(":d"), QByteArray("\x00\x01\xff", 3));
        QVERIFY(q.exec());
        db.close();
    }
    // The key alone does not open a plain file: the start-up relies on this to fall back.
    QVERIFY(!openDb(path, kKey).isOpen());

    QSqlDatabase db = openDb(path, kKey, QStringLiteral("QSQLITE_CREATE_KEY"));
    QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
    QCOMPARE(q.value(0).toInt(), 7);
    QVERIFY(q.exec(QStringLiteral("SELECT data FROM t")) && q.next());
    QCOMPARE(q.value(0).toByteArray(), QByteArray("\x00\x01\xff", 3));
    db.close();

    QVERIFY(!openDb(path, QString()).isOpen());
    QVERIFY(!QFile::exists(path + QStringLiteral(".encrypting")));
    bool ok = false;
    const QString out =
        runSqlcipher(path, QStringLiteral("PRAGMA key = '%1';\nSELECT hex(data) FROM t;\n").arg(kKey), &ok);
    QVERIFY2(ok && out.contains(QStringLiteral("0001FF")), qPrintable(out));
}

void TestSqlCipherDriver::boundValuesRoundTrip_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("quotes") << QVariant(QStringLiteral("it's \"quoted\"; DROP TABLE v; --"));
    QTest::newRow("placeholder-like") << QVariant(QStringLiteral("%1 :name ?"));
    QTest::newRow("non-latin1") << QVariant(QStringLiteral("Ωμέγα 音楽 🎹"));
    QTest::newRow("empty string") << QVariant(QStringLiteral(""));
    QTest::newRow("null") << QVariant();
    QTest::newRow("int64") << QVariant(qlonglong(1) << 40);
    QTest::newRow("negative") << QVariant(qlonglong(-1));
    QTest::newRow("double") << QVariant(2.5);
    QTest::newRow("blob with zeros") << QVariant(QByteArray("a\0b\0", 4));
}

void TestSqlCipherDriver::boundValuesRoundTrip()
{
    QFETCH(QVariant, value);
    QSqlDatabase db =
        openDb(m_dir.filePath(QStringLiteral("values.db")), kKey, QStringLiteral("QSQLITE_CREATE_KEY"));
    QVERIFY(db.isOpen());
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS v (id INTEGER PRIMARY KEY, x)")));
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO v (x) VALUES (:x)")));
    q.bindValue(QStringLiteral(":x"), value);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    const qlonglong id = q.lastInsertId().toLongLong();
    QVERIFY(q.prepare(QStringLiteral("SELECT x FROM v WHERE id = ?")));
    q.addBindValue(id);
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).isNull(), value.isNull());
    if (!value.isNull())
        QCOMPARE(q.value(0), value);
}

void TestSqlCipherDriver::transactions()
{
    QSqlDatabase db =
        openDb(m_dir.filePath(QStringLiteral("tx.db")), kKey, QStringLiteral("QSQLITE_CREATE_KEY"));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (x INTEGER)")));
    QVERIFY(db.transaction());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO t VALUES (1)")));
    QVERIFY(db.rollback());
    QVERIFY(db.transaction());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO t VALUES (2)")));
    QVERIFY(db.commit());
    QVERIFY(q.exec(QStringLiteral("SELECT group_concat(x) FROM t")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("2"));
    QVERIFY(!db.commit()); // nothing to commit
}

void TestSqlCipherDriver::statementErrors()
{
    QSqlDatabase db =
        openDb(m_dir.filePath(QStringLiteral("err.db")), kKey, QStringLiteral("QSQLITE_CREATE_KEY"));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (x INTEGER NOT NULL UNIQUE)")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO t VALUES (1)")));
    QVERIFY(!q.exec(QStringLiteral("INSERT INTO t VALUES (1)")));
    QVERIFY(q.lastError().databaseText().contains(QStringLiteral("UNIQUE")));
    QVERIFY(!q.exec(QStringLiteral("INSERT INTO t VALUES (NULL)")));
    QVERIFY(!q.exec(QStringLiteral("SELECT * FROM missing")));
    // A second statement is refused, not silently dropped.
    QVERIFY(!q.exec(QStringLiteral("INSERT INTO t VALUES (5); DELETE FROM t")));
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO t VALUES (?)")));
    QVERIFY(!q.exec()); // nothing bound
    QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM t")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

void TestSqlCipherDriver::tableModelSupport()
{
    QSqlDatabase db =
        openDb(m_dir.filePath(QStringLiteral("model.db")), kKey, QStringLiteral("QSQLITE_CREATE_KEY"));
    QSqlQuery q(db);
    QVERIFY(q.exec(
        QStringLiteral("CREATE TABLE g (GameId INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(32) NOT NULL, "
                       "FilePath TEXT)")));
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE p (a INTEGER, b TEXT, PRIMARY KEY (b, a))")));
    QCOMPARE(db.tables(), QStringList({QStringLiteral("g"), QStringLiteral("p")}));
    const QSqlRecord rec = db.record(QStringLiteral("g"));
    QCOMPARE(rec.count(), 3);
    QCOMPARE(rec.fieldName(1), QStringLiteral("Name"));
    QCOMPARE(db.primaryIndex(QStringLiteral("g")).fieldName(0), QStringLiteral("GameId"));
    const QSqlIndex composite = db.primaryIndex(QStringLiteral("p"));
    QCOMPARE(composite.count(), 2);
    QCOMPARE(composite.fieldName(0), QStringLiteral("b"));

    QSqlTableModel model(nullptr, db);
    model.setTable(QStringLiteral("g"));
    model.setEditStrategy(QSqlTableModel::OnManualSubmit);
    QVERIFY(model.select());
    for (int i = 1; i <= 3; ++i) {
        QSqlRecord row = model.record();
        row.setValue(QStringLiteral("GameId"), i);
        row.setValue(QStringLiteral("Name"), QStringLiteral("Game '%1'").arg(i));
        row.setValue(QStringLiteral("FilePath"), QStringLiteral("/x/%1").arg(i));
        QVERIFY(model.insertRecord(-1, row));
    }
    QVERIFY2(model.submitAll(), qPrintable(model.lastError().text()));
    model.setFilter(QStringLiteral("GameId = 2"));
    QVERIFY(model.select());
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.record(0).value(QStringLiteral("Name")).toString(), QStringLiteral("Game '2'"));
    model.setData(model.index(0, 1), QStringLiteral("Renamed"));
    QVERIFY(model.submitAll());
    QVERIFY(q.exec(QStringLiteral("SELECT Name FROM g WHERE GameId = 2")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Renamed"));
}

void TestSqlCipherDriver::forwardOnlyAndScrollableFetch()
{
    QSqlDatabase db =
        openDb(m_dir.filePath(QStringLiteral("rows.db")), kKey, QStringLiteral("QSQLITE_CREATE_KEY"));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE r (x INTEGER)")));
    QVERIFY(db.transaction());
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO r VALUES (?)")));
    for (int i = 0; i < 500; ++i) {
        q.addBindValue(i);
        QVERIFY(q.exec());
    }
    QVERIFY(db.commit());

    QSqlQuery scroll(db);
    QVERIFY(scroll.exec(QStringLiteral("SELECT x FROM r ORDER BY x")));
    QCOMPARE(scroll.size(), 500);
    QVERIFY(scroll.seek(420));
    QCOMPARE(scroll.value(0).toInt(), 420);
    QVERIFY(scroll.seek(3));
    QCOMPARE(scroll.value(0).toInt(), 3);
    QVERIFY(scroll.last());
    QCOMPARE(scroll.value(0).toInt(), 499);
    QVERIFY(!scroll.seek(500));

    QSqlQuery forward(db);
    forward.setForwardOnly(true);
    QVERIFY(forward.exec(QStringLiteral("SELECT x FROM r ORDER BY x")));
    int sum = 0, count = 0;
    while (forward.next()) {
        sum += forward.value(0).toInt();
        ++count;
    }
    QCOMPARE(count, 500);
    QCOMPARE(sum, 499 * 500 / 2);
    // A finished query releases its read so the table can be changed.
    forward.finish();
    QVERIFY(q.exec(QStringLiteral("DROP TABLE r")));
}

QTEST_GUILESS_MAIN(TestSqlCipherDriver)
#include "tst_sqlcipherdriver.moc"
