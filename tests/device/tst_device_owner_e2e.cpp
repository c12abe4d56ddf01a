// Another account's instrument on a shared computer, as the second user meets it: the real
// program (main manager, window, the three workers) on the local test web service, a simulated
// re-raror Eda associated with alice that holds a ky-music and a ze-vorod, and bob logged in on the
// same home folder. Bob tries to remove the instrument's ky-music from the music page, its ze-vorod
// from the sound page, and to reset it to factory settings from its page: each is refused as the
// erase of its ze-vorods is, and the instrument keeps everything it held.
#include "../music/MusicLibraryFixture.h"
#include "../network/LocalService.h"
#include "../support/ProgramSession.h"
#include "../support/SimInstruments.h"
#include "../support/WindowDriver.h"
#include "DeviceListModel.h"
#include "DeviceManager.h"
#include "KyDeviceObject.h"
#include "KyListObject.h"
#include "KyMusicModel.h"
#include "KyMusicObject.h"
#include "KySimBus.h"
#include "KySoundModel.h"
#include "KySoundObject.h"
#include "ListModel.h"
#include "MainManager.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "MusicManager.h"
#include "SoundManager.h"

#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace WindowDriver;

namespace {

constexpr int WaitMs = 60000;
const QByteArray Serial = "SIMP0042";
const QString SongName = QStringLiteral("Morning Loop");
// The instrument's own numbering of the re-raror Eda's ze-vorod slots: its slot 60 is the third
// key of the program's list, shown at the top of the list.
constexpr int SoundSlot = 60;

enum Action { RemoveMusic, RemoveSound, FactoryReset };

} // namespace

Q_DECLARE_METATYPE(Action)

class TestOtherAccountsInstrument : public QObject
{
    Q_OBJECT

    LocalService m_service;
    MainManager *m_manager = nullptr;
    QQuickWindow *m_window = nullptr;
    std::shared_ptr<KySimInstrument> m_sim;
    QByteArray m_music;
    QString m_soundName;
    Screenshots m_shots{QStringLiteral("device-owner")};

    QQuickItem *item(const char *name) const { return m_window->findChild<QQuickItem *>(name); }

    KyListObject *deviceList(ListModel *lists) const
    {
        return lists ? lists->getListFromSerialNumber(QString::fromLatin1(Serial)) : nullptr;
    }

    static QString occupiedSoundName(KySoundModel *sounds)
    {
        for (const QPointer<KySoundObject> &row : sounds->getObjects())
            if (row && !row->isEmpty())
                return row->displayString();
        return QString();
    }

    // The row of the shown page's list that shows `name`.
    QQuickItem *pageRow(const QString &name) const
    {
        return findLast(m_window, [&name](QQuickItem *i) {
            QObject *row = i->property("listItem").value<QObject *>();
            return !i->property("isList").toBool() && i->property("listModel").isValid() && row &&
                   row->property("displayString").toString() == name;
        });
    }

    // The instrument's list on a library page, its row `name` selected and Delete pressed.
    void deleteFromInstrumentList(const char *button, ListModel *lists, const QString &name)
    {
        QVERIFY(ProgramSession::openPage(m_window, button));
        KyListObject *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = deviceList(lists)) && list->deviceConnected(), WaitMs);
        QQuickItem *entry = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((entry = ProgramSession::leftListItem(m_window, list)), WaitMs);
        click(m_window, entry);
        QVERIFY(m_shots.take(m_window, QStringLiteral("%1-list").arg(QString::fromLatin1(button))));
        QQuickItem *row = waitSettled([&] { return pageRow(name); }, WaitMs);
        QVERIFY(row);
        click(m_window, row);
        QTest::keyClick(m_window, Qt::Key_Delete);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.isRunning());
        ProgramSession::useService(m_service.baseUrl());
        const int aliceId = m_service.addUser("alice", "alice-pass", "alice@example.org");
        QVERIFY(aliceId > 1);
        QVERIFY(m_service.addUser("bob", "bob-pass", "bob@example.org") > 1);

        KySimBus::instance().install(true);
        m_manager = MainManager::getInstance();
        QVERIFY((m_window = ProgramSession::startLoggedIn(m_manager, m_service.baseUrl(), "bob", "bob-pass",
                                                          QPoint(0, 0), WaitMs)));

        // Alice's instrument, plugged into the computer she shares with bob.
        m_sim = simInstrument(KySimInstrument::Model_Pro, Serial, aliceId, "alice", "Alice's");
        m_music = makeMusic(SongName)->toKyMusicBinary();
        m_sim->setMusic(0, m_music);
        m_sim->setSound(SoundSlot, slotSoundImage());
        KySimBus::instance().plug(m_sim);
        QVERIFY(ProgramSession::instrumentsAtRest({QString::fromLatin1(Serial)}, 2 * WaitMs));
        KyDeviceObject *device = m_manager->deviceManager()->getDeviceListModel()->getDevice(Serial);
        QVERIFY(device);
        QCOMPARE(device->ownerId(), aliceId);
        // What bob sees of it: the ky-music and the ze-vorod in the instrument's lists.
        auto *musics = qobject_cast<KyMusicModel *>(
            m_manager->musicManager()->getKyZidurMusicModel(QString::fromLatin1(Serial)));
        QVERIFY(musics && musics->objectAt(0));
        QCOMPARE(musics->objectAt(0)->displayString(), SongName);
        KySoundModel *sounds = m_manager->soundManager()->getDeviceSoundModel(QString::fromLatin1(Serial));
        QVERIFY(sounds);
        QTRY_VERIFY_WITH_TIMEOUT(!(m_soundName = occupiedSoundName(sounds)).isEmpty(), WaitMs);
    }

    void refused_data()
    {
        QTest::addColumn<Action>("action");
        QTest::newRow("ky-music removed from the music page") << RemoveMusic;
        QTest::newRow("ze-vorod removed from the sound page") << RemoveSound;
        QTest::newRow("factory reset from the instrument page") << FactoryReset;
    }

    void refused()
    {
        QFETCH(Action, action);
        // Whatever question comes is answered "Yes", as a hasty user would; a refusal with "Ok".
        BoxAnswerer yes(QMessageBox::Yes);
        BoxAnswerer ok(QMessageBox::Ok);
        // The program's own questions are noted and answered with their last button ("Cancel").
        QStringList asked;
        QTimer answering;
        connect(&answering, &QTimer::timeout, this, [&] {
            const QList<ModalWindow *> opened = ModalsHandler::getInstance()->openedModals();
            if (opened.isEmpty() || opened.first()->buttons().isEmpty())
                return;
            if (!asked.contains(opened.first()->title()))
                asked << opened.first()->title();
            QQuickItem *button = find(m_window, opened.first()->buttons().last());
            if (button && button->isEnabled() && shown(button))
                click(m_window, button);
        });
        answering.start(200);
        const QString refusal =
            QStringLiteral("Remove from di-radud|This di-radud is not associated to your account. Therefore, "
                           "some actions are disabled.");
        switch (action) {
        case RemoveMusic:
            deleteFromInstrumentList("musicButton", m_manager->musicManager()->getDefaultListModel(),
                                     SongName);
            QTRY_VERIFY_WITH_TIMEOUT(!yes.seen.isEmpty() || !ok.seen.isEmpty() || !asked.isEmpty(), WaitMs);
            break;
        case RemoveSound:
            deleteFromInstrumentList("soundButton", m_manager->soundManager()->getDefaultListModel(),
                                     m_soundName);
            QTRY_VERIFY_WITH_TIMEOUT(!yes.seen.isEmpty() || !ok.seen.isEmpty() || !asked.isEmpty(), WaitMs);
            break;
        case FactoryReset: {
            QVERIFY(ProgramSession::openPage(m_window, "deviceButton"));
            QTRY_VERIFY_WITH_TIMEOUT(item("devicePage") && item("devicePage")->isVisible(), WaitMs);
            QQuickItem *page = item("devicePage");
            if (!page->property("advanced").toBool())
                QVERIFY(clickOn(m_window, item("advancedToggle")));
            QTRY_VERIFY(page->property("advanced").toBool());
            QQuickItem *note = item("notOwnNote");
            QTRY_VERIFY_WITH_TIMEOUT(note && shown(note), WaitMs);
            QQuickItem *reset = item("eraseMemoryButton");
            QVERIFY(reset);
            QTRY_VERIFY_WITH_TIMEOUT(shown(reset) && ProgramSession::instrumentReady(Serial), WaitMs);
            // Refused as the erase of the ze-vorods is: the button is there, greyed.
            QVERIFY(!item("eraseSoundsButton")->isEnabled());
            QCOMPARE(reset->isEnabled(), false);
            break;
        }
        }
        QVERIFY(m_shots.take(m_window, QString::fromLatin1(QTest::currentDataTag())));
        // No question of the program's own either: nothing is offered to be removed.
        QCOMPARE(asked, QStringList());
        QCOMPARE(yes.seen, QStringList());
        if (action != FactoryReset)
            QCOMPARE(ok.seen, QStringList{refusal});
        // Nothing was sent to the instrument: it holds its ky-music and its ze-vorod.
        QVERIFY(ProgramSession::instrumentsAtRest({QString::fromLatin1(Serial)}, WaitMs));
        QVERIFY(m_sim->music(0) == m_music);
        QVERIFY(m_sim->hasSound(SoundSlot));
    }

    void cleanupTestCase() { ProgramSession::endOnSimulatedBus(m_manager, m_sim); }
};

int main(int argc, char *argv[])
{
    return ProgramSession::runFlow<TestOtherAccountsInstrument>(argc, argv, ProgramSession::QuietExchanges);
}

#include "tst_device_owner_e2e.moc"
