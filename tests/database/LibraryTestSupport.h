#pragma once

#include <QJsonObject>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class ThreadLocal;

// A private application data folder and settings for one test, plus the means to run the
// database worker's start-up on its own thread as the program does.
class LibraryTestSupport : public QObject
{
    Q_OBJECT

public:
    // How the library's key is given. The program's own key is a passphrase, from which
    // SQLCipher derives the key at every open with tens of thousands of rounds of PBKDF2; each
    // round allocates through OpenSSL, so that under the address sanitizer an open costs
    // seconds and a test opening its libraries dozens of times spent most of its time there.
    // Most tests give the library a raw key in the key setting instead: the program opens,
    // creates, backs up and upgrades the library by the same path, without the derivation.
    // Tests of the passphrase itself (creation, upgrades read by the outside tool) and the window
    // flows keep the passphrase.
    enum Key { RawKey, Passphrase };
    Q_ENUM(Key)

    explicit LibraryTestSupport(Key key = RawKey);
    ~LibraryTestSupport() override;

    bool isValid() const { return m_dir.isValid(); }
    QString dataFolder() const;
    QString databasePath() const;

    // Runs doWork on a database thread and waits for it; true when initFinished came.
    // The worker is handed back to the calling thread afterwards.
    bool runStartup(ThreadLocal *worker);
    // runStartup, then the accounts 5 "me" and 6 "other", with "me" logged in.
    bool startAsMe(ThreadLocal *worker);
    int quitRequests() const { return m_quitRequests; }
    QStringList messageTitles() const { return m_messageTitles; }

    // Writes an old library with tests/database/make_library_fixture.py; returns what it
    // expects to find after the upgrade.
    QJsonObject writeFixture(int version);

    // A connection of the test's own to the library file, for checks.
    QSqlDatabase inspect(const QString &password);
    static int userVersion(QSqlDatabase &db);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void setSettingsFolder(const QString &folder);

    QTemporaryDir m_dir;
    QByteArray m_oldData;
    QByteArray m_oldConfig;
    int m_quitRequests = 0;
    QStringList m_messageTitles;
    QStringList m_connections;
};
