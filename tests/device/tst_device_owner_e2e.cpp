// Another account's instrument on a shared computer, as the second user meets it: the real
// program (main manager, window, the three workers) on the local test web service, a simulated
// re-raror Eda associated with alice that holds a ky-music and ze-vorods, a newer soundbank for it
// on the service, and bob logged in on the same home folder. Nothing about the instrument goes to
// the service and no soundbank is offered for it. Bob tries to remove the instrument's ky-music
// from the music page, its ze-vorod from the sound page, and to reset it to factory settings from
// its page: each is refused as the erase of its ze-vorods is, and the instrument keeps everything
// it held. Then alice logs in on the same computer: her instrument is told to the service, and the
// soundbank offer says what its installation erases, answered "No", then "Yes". Run once in
// English and once in French (KY_TEST_LOCALE).
#include "../music/MusicLibraryFixture.h"
#include "../network/LocalService.h"
#include "../support/ProgramSession.h"
#include "../support/SimInstruments.h"
#include "../support/WindowDriver.h"
#include "../support/WindowFixture.h"
#include "DeviceListModel.h"
#include "DeviceManager.h"
#include "KyDeviceObject.h"
#include "KyListObject.h"
#include "KyMusicModel.h"
#include "KyMusicObject.h"
#include "KyNamedText.h"
#include "KySimBus.h"
#include "KySoundModel.h"
#include "KySoundObject.h"
#include "ListModel.h"
#include "MainManager.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "MusicManager.h"
#include "Notification.h"
#include "NotificationHandler.h"
#include "SoundManager.h"
#include "VersionChecker.h"

#include <QJsonArray>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QtEndian>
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
// Alice's own "Warm Pad" and two official ze-vorods, the second with a preset she changed.
constexpr int PadSlot = 5;
constexpr int GrandSlot = 61;
constexpr int StringsSlot = 62;
constexpr int OfficialUserId = 1;
constexpr int PresetOffset = 32 + 68;
constexpr int PresetSize = 292;

enum Action { RemoveMusic, RemoveSound, FactoryReset };

QString shown(const char *context, const char *text, int n = -1)
{
    return QCoreApplication::translate(context, text, nullptr, n);
}

// A ze-vorod as a slot holds it: the small "Piano" of slotSoundImage() under another name, owner
// and id, its four presets filled with `presetByte`.
QByteArray soundImage(const QByteArray &name, int userId, int id, char presetByte)
{
    QByteArray image = slotSoundImage();
    image.replace(32, 12, padded(name, 12));
    image.replace(32 + 1236, 32, padded(name, 32));
    qToLittleEndian<qint32>(userId, image.data() + 32 + 16);
    qToLittleEndian<qint32>(id, image.data() + 32 + 20);
    image.replace(PresetOffset, 4 * PresetSize, QByteArray(4 * PresetSize, presetByte));
    return image;
}

} // namespace

Q_DECLARE_METATYPE(Action)

class TestOtherAccountsInstrument : public QObject, WindowFixture
{
    Q_OBJECT

    std::shared_ptr<KySimInstrument> m_sim;
    QByteArray m_music;
    QByteArray m_soundbank;
    QString m_soundName;
    int m_aliceId = 0;
    bool m_offeredToBob = false;
    QTemporaryDir m_files;
    Screenshots m_shots{QStringLiteral("device-owner-") + qEnvironmentVariable("KY_TEST_LOCALE", "en_US")};

    // The requests the service received for `path` about the instrument.
    QList<QJsonObject> sentAbout(const QString &path)
    {
        QList<QJsonObject> found;
        for (const QJsonValue &request : m_service.requests()) {
            const QJsonObject sent = request.toObject();
            if (sent.value("path").toString() == path &&
                LocalService::field(sent, QStringLiteral("serial_number")) == QString::fromLatin1(Serial))
                found << sent;
        }
        return found;
    }

    // The service was asked for the re-raror Eda's soundbank releases.
    bool soundbankLookedUp()
    {
        const QString project = VersionChecker::projectToString(VersionChecker::Project_KyZidurSoundbank);
        for (const QJsonValue &request : m_service.requests()) {
            const QJsonObject sent = request.toObject();
            if (sent.value("path").toString().contains("versions") &&
                QUrlQuery(sent.value("query").toString()).queryItemValue("project") == project)
                return true;
        }
        return false;
    }

    // The soundbank release the service offers for the re-raror Eda, in place of any earlier one.
    bool publishSoundbank(const QString &version, const QByteArray &image)
    {
        const QString project = VersionChecker::projectToString(VersionChecker::Project_KyZidurSoundbank);
        QFile file(m_files.filePath(version + QStringLiteral(".bin")));
        if (!m_files.isValid() || !file.open(QIODevice::WriteOnly) || file.write(image) != image.size())
            return false;
        file.close();
        m_soundbank = image;
        m_service.control(QStringLiteral("clear_releases"), QJsonObject{{"project", project}});
        m_service.control(QStringLiteral("release"),
                          QJsonObject{{"project", project},
                                      {"version", version},
                                      {"changelog", "Brighter pianos."},
                                      {"files", QJsonArray{QJsonObject{{"path", file.fileName()},
                                                                       {"type", "Soundbank"}}}}});
        return true;
    }

    static QString offerTitle()
    {
        return KyNamedText::fill(shown("SoundbankUpdateDialog", "A new update is available for %1's soundbank"),
                                 {QStringLiteral("Alice's")});
    }

    // The notification offering a patch release of the soundbank, once it shows.
    static Notification *offeredInNotification()
    {
        for (Notification *n : NotificationHandler::getInstance()->findChildren<Notification *>())
            if (n->getOpened() && n->getText() == offerTitle())
                return n;
        return nullptr;
    }

    // The button `text` of `notification` on screen.
    QQuickItem *notificationButton(Notification *notification, const QString &text) const
    {
        return findLast(m_window, [&](QQuickItem *i) {
            if (readText(i) != text)
                return false;
            for (QQuickItem *a = i; a; a = a->parentItem())
                if (a->property("cppObj").value<QObject *>() == notification)
                    return true;
            return false;
        });
    }

    static bool soundbankOffered() { return ProgramSession::titles().contains(offerTitle()); }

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
        m_aliceId = addAccount("alice", "alice-pass");
        QVERIFY(m_aliceId > 1);
        QVERIFY(addAccount("bob", "bob-pass") > 1);

        // A newer soundbank for the re-raror Eda (the instrument reports 12), its version in its
        // header.
        QVERIFY(publishSoundbank("13.0.0", KySimInstrument::soundbankImage(13, 4000)));

        // The soundbank check runs as in the program, with the service.
        QVERIFY(startProgram(Options()
                                 .language(qEnvironmentVariable("KY_TEST_LOCALE", "en_US"))
                                 .logIn("bob", "bob-pass")
                                 .at(QPoint(0, 0))
                                 .timeout(WaitMs)
                                 .soundbankCheck()));

        // Alice's instrument, plugged into the computer she shares with bob: a ky-music, a small
        // ze-vorod, her "Warm Pad", and two official ze-vorods, one of them with its second preset
        // changed since it came with the instrument.
        m_sim = simInstrument(KySimInstrument::Model_Pro, Serial, m_aliceId, "alice", "Alice's");
        m_music = makeMusic(SongName)->toKyMusicBinary();
        m_sim->setMusic(0, m_music);
        m_sim->setSound(SoundSlot, slotSoundImage());
        m_sim->setSound(PadSlot, soundImage("Warm Pad", m_aliceId, 7001, 'p'));
        m_sim->setSound(GrandSlot, soundImage("Grand", OfficialUserId, 12, 'g'));
        const QByteArray strings = soundImage("Strings", OfficialUserId, 13, 's');
        QByteArray changed = strings;
        changed.replace(PresetOffset + PresetSize, PresetSize, QByteArray(PresetSize, 'x'));
        m_sim->setSound(StringsSlot, changed, QByteArray(), strings.mid(32, 1888));
        plugInstrument(m_sim);
        // Its content is read, or a soundbank is offered first (noted, and declined to go on).
        QTRY_VERIFY_WITH_TIMEOUT(soundbankOffered() ||
                                     ProgramSession::contentRead().contains(QString::fromLatin1(Serial)),
                                 2 * WaitMs);
        m_offeredToBob = soundbankOffered();
        if (m_offeredToBob)
            QVERIFY(ProgramSession::clickAnswer(m_window, shown("AbstractUpdateDialog", "No")));
        QVERIFY(ProgramSession::instrumentsAtRest({QString::fromLatin1(Serial)}, 2 * WaitMs));
        KyDeviceObject *device = m_manager->deviceManager()->getDeviceListModel()->getDevice(Serial);
        QVERIFY(device);
        QCOMPARE(device->ownerId(), m_aliceId);
        // What bob sees of it: the ky-music and the ze-vorod in the instrument's lists.
        auto *musics = qobject_cast<KyMusicModel *>(
            m_manager->musicManager()->getKyZidurMusicModel(QString::fromLatin1(Serial)));
        QVERIFY(musics && musics->objectAt(0));
        QCOMPARE(musics->objectAt(0)->displayString(), SongName);
        KySoundModel *sounds = m_manager->soundManager()->getDeviceSoundModel(QString::fromLatin1(Serial));
        QVERIFY(sounds);
        QTRY_VERIFY_WITH_TIMEOUT(!(m_soundName = occupiedSoundName(sounds)).isEmpty(), WaitMs);
    }

    // Nothing about the instrument went to the service while bob was logged in: neither its
    // record nor its memory map, and its soundbank was not even looked up.
    void keptPrivate()
    {
        QStringList told;
        for (const QString &path :
             {QStringLiteral("api/setKyZidur"), QStringLiteral("api/setKyZidurMemoryMapping")})
            if (!sentAbout(path).isEmpty())
                told << QStringLiteral("%1 sent %2 times").arg(path).arg(sentAbout(path).size());
        if (soundbankLookedUp())
            told << QStringLiteral("its soundbank looked up");
        if (m_offeredToBob)
            told << QStringLiteral("a soundbank offered to bob");
        QVERIFY2(told.isEmpty(), qPrintable(told.join(QStringLiteral("; "))));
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
        const char *refusalContext = action == RemoveMusic ? "MusicManager" : "SoundManager";
        const QString refusal =
            shown(refusalContext, "Remove from di-radud") + QLatin1Char('|') +
            shown(refusalContext,
                  "This di-radud is not associated to your account. Therefore, some actions are disabled.");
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

    // Alice logs in on the same computer, the window at its smallest: her instrument is told to
    // the service, and its soundbank offer says what the installation erases. "No" keeps
    // everything and the content is read; plugged in again with a patch release, the
    // notification's "Yes", then the question's, install the soundbank.
    void ownerToldWhatTheSoundbankErases()
    {
        QVERIFY(ProgramSession::openPage(m_window, "profileButton"));
        QVERIFY(hoverClickText(m_window, shown("ProfileLeftMenu", "Logout"), WaitMs));
        QVERIFY(resizeTo(m_window, QSize(900, 600)));
        QVERIFY(ProgramSession::typeLogin(m_window, "alice", "alice-pass", WaitMs));
        QVERIFY(clickText(m_window, shown("LoginMenu", "Ok")));

        // The question names what is erased: her two ze-vorods that are not official, and the
        // one preset she changed on an official one.
        QVERIFY(ProgramSession::waitTitle(offerTitle(), 2 * WaitMs));
        ModalWindow *offer = ModalsHandler::getInstance()->openedModals().first();
        const QString text = offer->bodyData().value("text").toString();
        const QString lost = shown("SoundbankUpdateDialog", "%1 and %2 would be lost.")
                                 .arg(shown("SoundbankUpdateDialog", "%n of your ze-vorods", 2),
                                      shown("SoundbankUpdateDialog", "%n presets you changed", 1));
        QVERIFY2(text.contains(lost), qPrintable(text));
        QVERIFY2(text.contains(shown("SoundbankUpdateDialog",
                                     "Your library keeps its ze-vorods, to send to the di-radud again.")),
                 qPrintable(text));
        QVERIFY(m_shots.take(m_window, QStringLiteral("soundbank-offer")));
        // The record went to the service with alice as owner, before anything was asked.
        const QList<QJsonObject> records = sentAbout(QStringLiteral("api/setKyZidur"));
        QVERIFY(!records.isEmpty());
        QCOMPARE(LocalService::field(records.last(), QStringLiteral("user")), QString::number(m_aliceId));

        QVERIFY(clickText(m_window, shown("AbstractUpdateDialog", "No")));
        QVERIFY(ProgramSession::instrumentsAtRest({QString::fromLatin1(Serial)}, 2 * WaitMs));
        QVERIFY(m_sim->hasSound(PadSlot) && m_sim->hasSound(StringsSlot));
        QVERIFY(m_sim->soundbank() != m_soundbank);
        // Read once she said "No": its memory map went to the service too.
        QTRY_VERIFY_WITH_TIMEOUT(!sentAbout(QStringLiteral("api/setKyZidurMemoryMapping")).isEmpty(), WaitMs);

        KySimBus::instance().unplug(m_sim);
        QTRY_VERIFY_WITH_TIMEOUT(!ProgramSession::contentRead().contains(QString::fromLatin1(Serial)),
                                 WaitMs);
        // Plugged in again with a patch release on the service: the offer comes as a notification,
        // whose "Yes" brings the question; the checking window says the instrument is read (at an
        // instrument's pace here) before it comes.
        QVERIFY(publishSoundbank("12.0.1", KySimInstrument::soundbankImage(12, 4100)));
        KySimBus::instance().plug(m_sim);
        Notification *notification = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((notification = offeredInNotification()), 2 * WaitMs);
        const auto yes = [&] {
            return notificationButton(notification, shown("AbstractUpdateDialog", "Yes"));
        };
        QTRY_VERIFY_WITH_TIMEOUT(yes(), WaitMs);
        QVERIFY(m_shots.take(m_window, QStringLiteral("soundbank-notification")));
        m_sim->setLatencyUs(20000);
        // The notification slides in: a click it did not take is given again. The checking
        // window's statuses are noted as they are set, the reading's however short it is.
        ProgramSession::ShownDialogues dialogues;
        QSignalSpy taken(notification, &Notification::buttonClicked);
        QVERIFY(clickUntil(m_window, yes, [&] { return !taken.isEmpty(); }));
        const QString reading = shown("SoundbankUpdateDialog", "Reading the ze-vorods on the di-radud...");
        QVERIFY2(KyWait::until([&] { return dialogues.statuses.contains(reading); }, 2 * WaitMs),
                 qPrintable(dialogues.statuses.join(QStringLiteral("; "))));
        QVERIFY(m_shots.take(m_window, QStringLiteral("soundbank-reading")));
        m_sim->setLatencyUs(0);
        QVERIFY(ProgramSession::waitTitle(offerTitle(), 2 * WaitMs));
        QVERIFY2(ModalsHandler::getInstance()
                     ->openedModals()
                     .first()
                     ->bodyData()
                     .value("text")
                     .toString()
                     .contains(lost),
                 "the question after the notification says what is lost");
        QVERIFY(ProgramSession::clickAnswer(m_window, shown("AbstractUpdateDialog", "Yes")));
        QTRY_VERIFY_WITH_TIMEOUT(m_sim->soundbank() == m_soundbank, 2 * WaitMs);
        QVERIFY(!m_sim->hasSound(PadSlot));
        QVERIFY(m_shots.take(m_window, QStringLiteral("soundbank-installed")));
    }

    void cleanupTestCase() { endProgram(); }
};

int main(int argc, char *argv[])
{
    return ProgramSession::runFlow<TestOtherAccountsInstrument>(argc, argv, ProgramSession::QuietExchanges);
}

#include "tst_device_owner_e2e.moc"
