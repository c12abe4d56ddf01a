// The ky-music page's lists as a user meets them, in the language the program was started in
// (KY_TEST_LOCALE, "en_US" unless given): the Games list covered while the va-rezes are checked
// after login, then with the text that tells what it holds; an instrument's list once its
// instrument is disconnected from its eject button. The real program (main manager,
// window, the three workers on their threads) runs against the local test service, a simulated
// di-ridev I on the simulated bus and a fresh library in a private home. Screenshots land in
// KY_SCREENSHOT_DIR.
#include "../network/LocalService.h"
#include "../support/ProgramSession.h"
#include "../support/SimInstruments.h"
#include "../support/WindowDriver.h"
#include "KyListObject.h"
#include "KyMusicModel.h"
#include "KyMusicObject.h"
#include "KyMusicProxyModel.h"
#include "KySimBus.h"
#include "ListModel.h"
#include "MainManager.h"
#include "MusicLibraryFixture.h"
#include "MusicManager.h"
#include "WorldManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace WindowDriver;

namespace {

constexpr int WaitMs = 30000;
const char *const Password = "secret-pass";
const QByteArray Serial = "SIMPG0001";
// The gate at which the service holds its answers to the update checks of the login, until the
// flow has seen the page while they run.
const char *const ChecksGate = "login-checks";

// A text as the program shows it, in the language it was started in.
QString shownText(const char *context, const char *source)
{
    return QCoreApplication::translate(context, source);
}

} // namespace

class TestMusicPageFlow : public QObject
{
    Q_OBJECT

    LocalService m_service;
    MainManager *m_manager = nullptr;
    QQuickWindow *m_window = nullptr;
    int m_aliceId = 0;
    Screenshots m_shots{QStringLiteral("musicpage-") + qEnvironmentVariable("KY_TEST_LOCALE", "en_US")};
    std::shared_ptr<KySimInstrument> m_sim;

    MusicManager *musics() const { return m_manager->musicManager(); }
    QQuickItem *page() const { return m_window->findChild<QQuickItem *>("musicPage"); }
    KyListObject *defaultList(KyList::Type type) const
    {
        ListModel *lists = musics()->getDefaultListModel();
        for (int row = 0; row < lists->rowCount(); ++row) {
            KyListObject *list = lists->objectAt(row);
            if (list && list->type() == type)
                return list;
        }
        return nullptr;
    }

    void shot(const QString &name) { QVERIFY(m_shots.take(m_window, name)); }

    // A click on the list's entry of the left column; the page shows it.
    void showList(KyListObject *list)
    {
        QQuickItem *item = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((item = ProgramSession::leftListItem(m_window, list)), WaitMs);
        click(m_window, item);
        QTRY_COMPARE(page()->property("currentList").value<QObject *>(), static_cast<QObject *>(list));
    }

    // The text of a shown item of the page named so, or a null text.
    QString pageText(const char *objectName) const
    {
        QQuickItem *item = findLast(
            m_window, [objectName](QQuickItem *i) { return i->objectName() == QLatin1String(objectName); });
        return item ? readText(item) : QString();
    }

    QString headerOf(KyListObject *list, int rows) const
    {
        return QStringLiteral("%1 (%2)").arg(list->displayString(), QString::number(rows));
    }

private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        // The language is read once, when the program starts.
        QSettings().setValue(QStringLiteral("lang/lastLocale"),
                             qEnvironmentVariable("KY_TEST_LOCALE", "en_US"));
        QVERIFY(m_service.isRunning());
        ProgramSession::useService(m_service.baseUrl());
        // User id 1 is velto's own account (official content): people's accounts come after it.
        m_aliceId = m_service.addUser("alice", Password, "alice@example.org");
        QVERIFY(m_aliceId > 1);
        // The official ze-vorod and va-reze checks of the login wait on the service a while.
        m_service.behave({{"path", "api/projects"}, {"times", 2}, {"action", "hold"}, {"gate", ChecksGate}});
        KySimBus::instance().install(true);
        m_manager = MainManager::getInstance();
        QVERIFY((m_window =
                     ProgramSession::start(m_manager, m_service.baseUrl(), QSize(1400, 1000), QPoint(0, 0))));
        QVERIFY(ProgramSession::logIn(m_manager, m_window, "alice", Password));
        QTRY_VERIFY(page() && page()->isVisible());
    }

    // The Games list while the va-rezes are checked: the cover says so; once the check ends, the
    // list and the text telling where its ky-musics can be edited.
    void gamesListCoveredThenExplained()
    {
        WorldManager *world = m_manager->worldManager();
        QTRY_VERIFY_WITH_TIMEOUT(world->isCheckingUpdates(), WaitMs);
        KyListObject *games = defaultList(KyList::Games);
        QVERIFY(games);
        showList(games);
        const QString checking =
            shownText("LibraryPage", "We are checking for new updates for the va-reze.") + QLatin1Char('\n') +
            shownText("LibraryPage", "Please wait...");
        QTRY_VERIFY_WITH_TIMEOUT(find(m_window, checking), WaitMs);
        shot(QStringLiteral("games-checking"));
        m_service.control(QStringLiteral("open_gate"), QJsonObject{{"gate", ChecksGate}});
        QTRY_VERIFY_WITH_TIMEOUT(!world->isCheckingUpdates() && !world->isDownloadingUpdates(), 2 * WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!find(m_window, checking), WaitMs);
        const QString info =
            shownText(
                "MusicMenu",
                "Here is the list of the ky-musics you won with the va-reze. You can't edit them from here, "
                "but "
                "you can load them in your di-radud. You can also duplicate them: they will be available and "
                "editable in ") +
            QStringLiteral("\u201C") + shownText("MusicManager", "My ky-musics") + QStringLiteral("\u201D") +
            shownText("MusicMenu", ".");
        QTRY_COMPARE_WITH_TIMEOUT(pageText("listInfoText"), info, WaitMs);
        QCOMPARE(pageText("listHeader"), headerOf(games, 0));
        QVERIFY(page()->property("listEnabled").toBool());
        shot(QStringLiteral("games-list"));
    }

    // An instrument's list, then its instrument disconnected from the eject button of its entry:
    // the list can no longer be used, and a click on a row selects nothing.
    void disconnectedInstrumentList()
    {
        m_sim = simInstrument(KySimInstrument::Model_S, Serial, m_aliceId, "alice", "Stage");
        m_sim->setMusic(2, makeMusic(QStringLiteral("Night Drive"))->toKyMusicBinary());
        KySimBus::instance().plug(m_sim);
        KyListObject *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (list = musics()->getDefaultListModel()->getListFromSerialNumber(QString::fromLatin1(Serial))) &&
                !list->deviceBusy() && list->deviceConnected(),
            WaitMs);
        KyMusicModel *slotRows =
            qobject_cast<KyMusicModel *>(musics()->getKyZidurMusicModel(QString::fromLatin1(Serial)));
        QTRY_VERIFY_WITH_TIMEOUT(slotRows && slotRows->objectAt(2) && slotRows->objectAt(2)->isValid(),
                                 WaitMs);
        showList(list);
        QTRY_VERIFY(page()->property("listEnabled").toBool());
        QCOMPARE(pageText("listHeader"), headerOf(list, slotRows->rowCount()));
        QVERIFY(pageText("listInfoText").isNull());
        shot(QStringLiteral("instrument-connected"));

        QQuickItem *entry = ProgramSession::leftListItem(m_window, list);
        QVERIFY(entry);
        // The button shows once the instrument is free again. The checks that start when an
        // instrument connects put a question over the window for a moment: a click it took is
        // given again, as a user would.
        QQuickItem *eject = nullptr;
        QElapsedTimer clock;
        clock.start();
        while (list->deviceConnected() && clock.elapsed() < WaitMs) {
            QVERIFY(QTest::qWaitFor(
                [&] {
                    eject = findFirst(entry, [](QQuickItem *i) { return i->objectName() == "ejectButton"; });
                    return eject && eject->isVisible() && eject->isEnabled();
                },
                WaitMs));
            QVERIFY(hoverClick(m_window, eject));
            (void)QTest::qWaitFor([&] { return !list->deviceConnected(); }, 2000);
        }
        QVERIFY(!list->deviceConnected());
        QTRY_VERIFY(!page()->property("listEnabled").toBool());
        // The rows stay in sight, but a click selects none of them.
        auto *shown = qobject_cast<KyProxyModel *>(page()->property("currentModel").value<QObject *>());
        QVERIFY(shown);
        QQuickItem *row = findLast(m_window, [](QQuickItem *i) {
            return i->property("text").toString() == QStringLiteral("Night Drive");
        });
        if (row) {
            click(m_window, row);
            QTest::qWait(200);
            QVERIFY(shown->selection().isEmpty());
        }
        shot(QStringLiteral("instrument-disconnected"));
        // Connected again from the same button.
        QVERIFY(hoverClick(m_window, eject));
        QTRY_VERIFY_WITH_TIMEOUT(list->deviceConnected() && !list->deviceBusy(), WaitMs);
        QTRY_VERIFY(page()->property("listEnabled").toBool());
        // The instrument is read again: the flow ends once that is over.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                KyMusicModel *now =
                    qobject_cast<KyMusicModel *>(musics()->getKyZidurMusicModel(QString::fromLatin1(Serial)));
                return now && now->objectAt(2) && now->objectAt(2)->isValid() && !list->deviceBusy();
            }(),
            WaitMs);
    }

    // The instrument unplugged and its list gone before the program closes and the bus goes.
    void cleanupTestCase()
    {
        if (m_sim) {
            KySimBus::instance().unplug(m_sim);
            QTRY_VERIFY_WITH_TIMEOUT(
                !musics()->getDefaultListModel()->getListFromSerialNumber(QString::fromLatin1(Serial)),
                WaitMs);
        }
        ProgramSession::endOnSimulatedBus(m_manager);
    }
};

int main(int argc, char *argv[])
{
    // The program's settings (its language among them) and library in a home of the run's own.
    QTemporaryDir home;
    ProgramSession::useHome(home.path());
    QApplication app(argc, argv);
    ProgramSession::nameApplication();
    // Qt's own dialogs, whatever the desktop offers.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    TestMusicPageFlow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_music_page_e2e.moc"
