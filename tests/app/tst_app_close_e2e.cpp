// Closing the program, or logging out, while ze-vorods are being sent to an instrument, as a user
// meets it: the real program (main manager, window, the three workers on their threads) against
// the local test web service, a simulated di-ridev I on the simulated bus, four ze-vorods sent to
// empty slots, then the window closed (or "Logout" clicked) while the second one is being written.
// The program asks; each answer is given with a click on its button, and the instrument's slots
// are read afterwards: each one empty as before or holding its whole new ze-vorod, never anything
// between.
//
// "Cancel" keeps the program running and the transfer going; "Wait" and "Cancel the transfer and
// quit" end the program, so a run gives at most one of them, after the other rows (CMake runs the
// test once for each ending answer).
//
// The same question comes when the window is closed while the application's update downloads
// from a server that trickles it, a byte every two seconds, so that it never ends on its own:
// "Cancel" lets the download go on to the installer; "Cancel the download and quit" ends the
// program with what arrived kept in its part file for the next start. "Wait" closes once the
// download has ended, and shows meanwhile a way out, "Quit now", which ends the program as
// "Cancel the download and quit" does; closing the window again during that wait asks the
// question again, whose "Cancel" gives up closing.
#include "../network/LocalService.h"
#include "../sound/SoundLibraryFixture.h"
#include "../support/KyWait.h"
#include "../support/ProgramSession.h"
#include "../support/SimInstruments.h"
#include "../support/WindowDriver.h"
#include "../support/WindowFixture.h"
#include "FileDownloader.h"
#include "KyInstallerOpener.h"
#include "KyListObject.h"
#include "KyRarezivUpdateDialog.h"
#include "KySoundModel.h"
#include "ListModel.h"
#include "LoginManager.h"
#include "MainManager.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "SoundManager.h"
#include "ThreadKyZidur.h"

#include <QDir>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace WindowDriver;

namespace {

// Hang catchers only: every wait ends on its condition.
constexpr int WaitMs = 120000;
const char *const Password = "secret-pass";
const QByteArray Serial = "SIMSL0031";
constexpr int SoundsSent = 4;
// Time each exchange takes on the instrument while the ze-vorods are sent, so that the rest of
// the transfer is still to come when the first one is seen on the instrument; and while the
// question is open, so that the write in flight lasts far longer than the question's round trip.
constexpr int SteadyExchangeUs = 50000;
constexpr int SlowExchangeUs = 500000;
// The installer of the update: every request for it sends TrickleFrom bytes, then one byte every
// two seconds, which never lets the downloader's inactivity time-out fire, until the service is
// reset.
constexpr int InstallerSize = 4000000;
constexpr int TrickleFrom = 50000;

QString shown(const char *context, const char *text)
{
    return QCoreApplication::translate(context, text);
}

} // namespace

class TestCloseFlow : public QObject, WindowFixture
{
    Q_OBJECT

    SoundFixtures m_fixtures;
    QTemporaryDir m_dir;
    int m_aliceId = 0;
    std::shared_ptr<KySimInstrument> m_sim;

    SoundManager *sounds() const { return m_manager->soundManager(); }

    KyListObject *deviceList() const
    {
        return sounds()->getDefaultListModel()->getListFromSerialNumber(QString::fromLatin1(Serial));
    }

    // The name the instrument holds in a slot's ze-vorod (32 characters of its instrument block,
    // after the 32 bytes of the slot header).
    QString nameOnInstrument(int slot) const
    {
        const QByteArray image = m_sim->sound(slot).image;
        return QString::fromLatin1(image.mid(32 + 1236, 32)).remove(QChar('\0')).trimmed();
    }

    // Clicks a button of the question on top and waits until the question took it.
    bool answer(const QString &button) { return ProgramSession::clickAnswer(m_window, button); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_fixtures.generate());
        // Reading the instrument slot by slot: the transfer traces would dominate the run.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        QVERIFY(m_service.isRunning());
        m_aliceId = addAccount("alice", Password);
        QVERIFY(m_aliceId > 1);

        QVERIFY(startProgram(Options().logIn("alice", Password).at(QPoint(0, 0))));
        m_sim = simInstrument(KySimInstrument::Model_S, Serial, m_aliceId, "alice", "Stage");
        QVERIFY(plugAtRest(m_sim, WaitMs));
        QVERIFY(ProgramSession::openPage(m_window, "soundButton"));
    }

    void stopDuringTransfer_data()
    {
        QTest::addColumn<bool>("logOut");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("firstSlot");
        // The answer stops the program or the session.
        QTest::addColumn<bool>("stops");
        // The slots that still get their ze-vorod after the answer: all, or the one in flight.
        QTest::addColumn<bool>("allSent");
        const QString cancel = shown("TransferStopHandler", "Cancel");
        const QString wait = shown("TransferStopHandler", "Wait");
        QTest::newRow("close, Cancel") << false << cancel << 10 << false << true;
        QTest::newRow("log out, Cancel") << true << cancel << 40 << false << true;
        QTest::newRow("log out, Wait") << true << wait << 50 << true << true;
        QTest::newRow("log out, Cancel the transfer and log out")
            << true << shown("TransferStopHandler", "Cancel the transfer and log out") << 60 << true << false;
        QTest::newRow("close, Wait") << false << wait << 20 << true << true;
        QTest::newRow("close, Cancel the transfer and quit")
            << false << shown("TransferStopHandler", "Cancel the transfer and quit") << 30 << true << false;
    }

    // The window closed, or the "Logout" button of the profile page clicked, while the second of
    // four ze-vorods is being written.
    void stopDuringTransfer()
    {
        QFETCH(bool, logOut);
        QFETCH(QString, button);
        QFETCH(int, firstSlot);
        QFETCH(bool, stops);
        QFETCH(bool, allSent);
        KyListObject *list = deviceList();
        QVERIFY(list);
        LoginManager *login = m_manager->loginManager();
        QStringList names;
        QList<QUrl> files;
        for (int i = 0; i < SoundsSent; ++i) {
            names << QStringLiteral("Close %1 %2").arg(firstSlot).arg(i);
            const QString path = m_dir.filePath(names.last() + QStringLiteral(".kysound"));
            QVERIFY(writeFile(
                path, makeSound(m_fixtures, names.last(), 9100 + firstSlot + i, m_aliceId)->toBinary(false)));
            files << QUrl::fromLocalFile(path);
            QVERIFY(!m_sim->hasSound(firstSlot + i));
        }
        if (logOut)
            QVERIFY(ProgramSession::openPage(m_window, "profileButton"));

        // The ze-vorods go to the empty slots from firstSlot on, at the instrument's pace; once
        // the first is on the instrument the others go slowly, so that the close meets the
        // transfer.
        m_sim->setLatencyUs(SteadyExchangeUs);
        sounds()->addSoundsToListFromUrls(files, list, firstSlot);
        QTRY_VERIFY_WITH_TIMEOUT(m_sim->hasSound(firstSlot), WaitMs);
        m_sim->setLatencyUs(SlowExchangeUs);

        const auto stop = [&] {
            if (logOut)
                return hoverClickText(m_window, shown("ProfileLeftMenu", "Logout"));
            m_window->close();
            return true;
        };
        QVERIFY(stop());
        QVERIFY(ProgramSession::waitForModal(
            shown("TransferStopHandler", "A transfer to your di-radud is running"), WaitMs));
        QVERIFY(m_window->isVisible());
        QVERIFY(login->isUserLoggedIn());
        // Closing again while the question is open asks nothing more.
        if (!logOut) {
            m_window->close();
            QCOMPARE(ProgramSession::titles().size(), 1);
        }
        if (allSent)
            m_sim->setLatencyUs(0);
        QVERIFY(answer(button));
        m_sim->setLatencyUs(0);

        if (stops && !logOut) {
            QVERIFY(ProgramSession::workersEnded(m_manager, WaitMs));
        } else if (stops) {
            QVERIFY(ProgramSession::waitForModal(shown("LoginMenu", "Login to di-zorurev"), WaitMs));
            QVERIFY(!login->isUserLoggedIn());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(m_sim->hasSound(firstSlot + SoundsSent - 1), WaitMs);
            QVERIFY(ProgramSession::instrumentsAtRest({QString::fromLatin1(Serial)}, WaitMs));
            QVERIFY(m_window->isVisible());
            QVERIFY(login->isUserLoggedIn());
            QVERIFY(ProgramSession::titles().isEmpty());
        }

        // Each slot as it was (empty) or with its whole ze-vorod, in the order they were sent: the
        // first, and the one in flight at the answer, were finished; the rest only when the
        // transfer was let go on.
        int sent = 0;
        for (int i = 0; i < SoundsSent; ++i) {
            const int slot = firstSlot + i;
            if (!m_sim->hasSound(slot))
                continue;
            QCOMPARE(nameOnInstrument(slot), names.at(i));
            QCOMPARE(sent, i);
            ++sent;
        }
        if (allSent) {
            QCOMPARE(sent, SoundsSent);
        } else {
            QVERIFY2(sent >= 1 && sent < SoundsSent, qPrintable(QString::number(sent)));
        }

        // Logged out: back in for the next rows, the instrument read again.
        if (stops && logOut) {
            QVERIFY(ProgramSession::typeLogin(m_window, "alice", Password));
            QVERIFY(clickText(m_window, shown("LoginMenu", "Ok")));
            QTRY_VERIFY_WITH_TIMEOUT(login->isUserLoggedIn() && ProgramSession::titles().isEmpty(), WaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(deviceList(), WaitMs);
            QVERIFY(ProgramSession::instrumentsAtRest({QString::fromLatin1(Serial)}, WaitMs));
        }
    }

    void closeDuringDownload_data()
    {
        // The answer to the question of the first close, to the question of a second close made
        // while the close waits (none when empty), whether "Quit now" is clicked at the end, and
        // whether the program ends.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("quitNow");
        QTest::addColumn<bool>("stops");
        const QString cancel = shown("TransferStopHandler", "Cancel");
        const QString wait = shown("TransferStopHandler", "Wait");
        QTest::newRow("Cancel") << cancel << QString() << false << false;
        QTest::newRow("Wait, close again: Cancel") << wait << cancel << false << false;
        QTest::newRow("Cancel the download and quit")
            << shown("TransferStopHandler", "Cancel the download and quit") << QString() << false << true;
        QTest::newRow("Wait, close again: Wait, then Quit now") << wait << wait << true << true;
    }

    // The window closed while a newer release of the application, asked for from the settings
    // page, downloads.
    void closeDuringDownload()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, quitNow);
        QFETCH(bool, stops);
        QByteArray installer(InstallerSize, Qt::Uninitialized);
        QRandomGenerator generator(48);
        for (char &byte : installer)
            byte = char(generator.bounded(256));
        const QString path = m_dir.filePath(QStringLiteral("installer.deb"));
        QVERIFY(writeFile(path, installer));
        const QJsonObject release =
            m_service
                .control(QStringLiteral("release"),
                         QJsonObject{
                             {"project", "di-zorurev"},
                             {"version", "2.9.0"},
                             {"files", QJsonArray{QJsonObject{{"path", path}, {"type", "SoftwareUpdater"}}}}})
                .toObject();
        const int fileId = release.value("update_files").toArray().at(0).toObject().value("id").toInt();
        QVERIFY(fileId > 0);
        m_service.behave(QJsonObject{{"path", QStringLiteral("api/file/filepart/%1").arg(fileId)},
                                     {"method", "GET"},
                                     {"times", 1000},
                                     {"action", "trickle"},
                                     {"after", TrickleFrom},
                                     {"interval", 2}});
        QStringList opened;
        KyInstallerOpener::setOpener([&opened](const QString &installerPath) {
            opened << installerPath;
            return true;
        });
        auto *updateDialog = m_manager->findChild<KyRarezivUpdateDialog *>();
        QVERIFY(updateDialog);
        int quits = 0;
        updateDialog->setQuitFunction([&quits] { ++quits; });

        QVERIFY(ProgramSession::openPageShown(m_window, "settingsButton"));
        const QString check = shown("KyRarezivPreferences", "Check updates");
        QVERIFY(clickUntil(
            m_window, [&] { return find(m_window, shown("SettingsLeftMenu", "Updates")); },
            [&] { return find(m_window, check) != nullptr; }));
        // The check shows its dialogue as it starts, the offer replacing it once the service
        // answered.
        ProgramSession::ShownDialogues dialogues;
        QVERIFY(clickUntil(
            m_window, [&] { return find(m_window, check); }, [&] { return !dialogues.titles.isEmpty(); }));
        QVERIFY(ProgramSession::waitForModal(
            shown("KyRarezivUpdateDialog", "A new update is available for di-zorurev"), WaitMs));
        QVERIFY(answer(shown("KyRarezivUpdateDialog", "Yes")));
        QVERIFY(
            ProgramSession::waitForModal(shown("AbstractUpdateDialog", "Downloading update data"), WaitMs));
        // Data on disk: the download is under way.
        const QDir folder(FileDownloader::downloadFolder());
        const auto partSize = [&folder]() {
            const QFileInfoList parts = folder.entryInfoList({QStringLiteral("*.part")}, QDir::Files);
            return parts.size() == 1 ? parts.first().size() : qint64(-1);
        };
        QTRY_VERIFY_WITH_TIMEOUT(partSize() >= 32768, WaitMs);
        const qint64 arrived = partSize();

        const QString question = shown("TransferStopHandler", "An update download is running");
        const QString waiting = shown("MainManager", "Closing di-zorurev, please wait");
        m_window->close();
        QVERIFY(ProgramSession::waitForModal(question, WaitMs));
        QVERIFY(m_window->isVisible());
        QVERIFY(answer(first));
        if (!second.isEmpty()) {
            // Waiting, with its way out, for a download that trickles on.
            QVERIFY(ProgramSession::waitForModal(waiting, WaitMs));
            QVERIFY(FileDownloader::anyRunning());
            // Closing again asks again.
            m_window->close();
            QVERIFY(ProgramSession::waitForModal(question, WaitMs));
            QVERIFY(m_window->isVisible());
            QVERIFY(answer(second));
        }
        if (quitNow) {
            QVERIFY(ProgramSession::waitForModal(waiting, WaitMs));
            QVERIFY(FileDownloader::anyRunning());
            QVERIFY(answer(shown("MainManager", "Quit now")));
        }

        if (stops) {
            QVERIFY(ProgramSession::workersEnded(m_manager, WaitMs));
            // Stopped where it was, its part file kept, nothing installed.
            QVERIFY(!FileDownloader::anyRunning());
            QVERIFY2(partSize() >= arrived, qPrintable(QString::number(partSize())));
            QVERIFY(opened.isEmpty());
            QCOMPARE(quits, 0);
        } else {
            // The program goes on, and so does the download, no longer waited for: served whole
            // from now on, it reaches the installer.
            QVERIFY(m_window->isVisible());
            QVERIFY(FileDownloader::anyRunning());
            QTRY_VERIFY_WITH_TIMEOUT(!ProgramSession::titles().contains(waiting), WaitMs);
            m_service.reset();
            QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty(), WaitMs);
            QFile written(opened.first());
            QVERIFY(written.open(QIODevice::ReadOnly));
            QVERIFY(written.readAll() == installer);
            QDir(QFileInfo(opened.first()).absolutePath()).removeRecursively();
            QCOMPARE(quits, 1);
            QVERIFY(m_window->isVisible());
            QVERIFY(!FileDownloader::anyRunning());
            m_service.control(QStringLiteral("clear_releases"), QJsonObject{{"project", "di-zorurev"}});
        }
        KyInstallerOpener::setOpener({});
        updateDialog->setQuitFunction({});
    }

    void cleanupTestCase() { endProgram(); }
};

int main(int argc, char *argv[])
{
    return ProgramSession::runFlow<TestCloseFlow>(argc, argv);
}

#include "tst_app_close_e2e.moc"
