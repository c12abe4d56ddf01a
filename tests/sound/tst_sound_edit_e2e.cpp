// Editing ze-vorods end to end through the real program (main manager, window, the three
// workers on their threads), a simulated di-radud on the simulated bus and the local test web
// service: a new percussion ze-vorod made in the creation dialogue, given a WAV on a drum key
// and saved into a custom list; a sound of the instrument opened, a preset changed, "Ok", and
// the preset block found on the instrument. Screenshots land in KY_SCREENSHOT_DIR.
#include "../network/LocalService.h"
#include "../support/NullAudioSink.h"
#include "KyListObject.h"
#include "KyPreset.h"
#include "KyPresetObject.h"
#include "KyServerConfig.h"
#include "KySimBus.h"
#include "KySimInstrument.h"
#include "KySoundModel.h"
#include "KySoundObject.h"
#include "KySoundProxyModel.h"
#include "ListModel.h"
#include "LoginManager.h"
#include "MainManager.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "SoundManager.h"
#include "ThreadKyZidur.h"
#include "UsbMessages.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

constexpr int WaitMs = 30000;
const char *const Password = "secret-pass";
const QByteArray Serial = "SIMSE0001";

QByteArray padded(const QByteArray &text, int size)
{
    QByteArray bytes = text.left(size);
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

QStringList titles()
{
    QStringList list;
    for (ModalWindow *modal : ModalsHandler::getInstance()->openedModals())
        list << modal->title();
    return list;
}

bool shownItem(QQuickItem *item)
{
    for (QQuickItem *i = item; i; i = i->parentItem()) {
        if (!i->isVisible() || i->opacity() <= 0.0)
            return false;
    }
    return item->width() > 0 && item->height() > 0;
}

void collect(QQuickItem *root, const std::function<bool(QQuickItem *)> &match, QList<QQuickItem *> *found)
{
    for (QQuickItem *child : root->childItems()) {
        if (match(child) && shownItem(child))
            found->append(child);
        collect(child, match, found);
    }
}

} // namespace

class TestSoundEditFlow : public QObject
{
    Q_OBJECT

    NullAudioSink m_sink;
    LocalService m_service;
    MainManager *m_manager = nullptr;
    QQuickWindow *m_window = nullptr;
    QTemporaryDir m_dir;
    int m_aliceId = 0;
    int m_shot = 0;
    std::shared_ptr<KySimInstrument> m_sim;

    SoundManager *sounds() const { return m_manager->soundManager(); }

    void shot(QQuickWindow *window, const QString &name)
    {
        const QByteArray dir = qgetenv("KY_SCREENSHOT_DIR");
        QTest::qWait(400); // the modal views fade in
        if (dir.isEmpty())
            return;
        const QImage image = window->grabWindow();
        QVERIFY(image.save(QStringLiteral("%1/sound-edit-%2-%3.png")
                               .arg(QString::fromLocal8Bit(dir))
                               .arg(++m_shot, 2, 10, QLatin1Char('0'))
                               .arg(name)));
    }

    void clickItem(QQuickWindow *window, QQuickItem *target, bool twice = false)
    {
        QVERIFY(target);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        if (twice)
            QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        else
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    QQuickItem *find(QQuickWindow *window, const QString &key, const char *className = nullptr) const
    {
        QList<QQuickItem *> found;
        collect(
            window->contentItem(),
            [&](QQuickItem *candidate) {
                if (className && !QByteArray(candidate->metaObject()->className()).startsWith(className))
                    return false;
                return key.isEmpty() || candidate->objectName() == key ||
                       candidate->property("text").toString() == key;
            },
            &found);
        return found.isEmpty() ? nullptr : found.last();
    }

    bool clickButton(QQuickWindow *window, const QString &text)
    {
        QQuickItem *found = nullptr;
        if (!QTest::qWaitFor([&] { return (found = find(window, text)) != nullptr && found->isEnabled(); },
                             10000))
            return false;
        QTest::qWait(400);
        clickItem(window, found);
        QTest::qWait(50);
        return true;
    }

    bool typeInto(QQuickWindow *window, const QString &field, const QString &text)
    {
        QQuickItem *found = nullptr;
        if (!QTest::qWaitFor(
                [&] { return (found = find(window, field, field.isEmpty() ? "TextField" : nullptr)); },
                10000))
            return false;
        clickItem(window, found);
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Backspace);
        for (const QChar ch : text)
            QTest::keyClick(window, ch.toLatin1());
        return true;
    }

    bool waitTitle(const QString &title)
    {
        const bool ok = QTest::qWaitFor([&] { return titles().value(0) == title; }, WaitMs);
        QTest::qWait(600);
        return ok;
    }

    // The info window of the sound page, once shown.
    QQuickWindow *infoWindow() const
    {
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            auto *quick = qobject_cast<QQuickWindow *>(window);
            if (quick && quick != m_window && quick->isVisible() &&
                find(quick, QStringLiteral("soundEditMenu")))
                return quick;
        }
        return nullptr;
    }

    KyListObject *customList(const QString &name) const
    {
        ListModel *lists = sounds()->getListModel();
        for (int row = 0; row < lists->rowCount(); ++row) {
            KyListObject *list = lists->objectAt(row);
            if (list && list->displayString() == name)
                return list;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QString why;
        QVERIFY2(m_sink.start(&why), qPrintable(why));
        QVERIFY(m_service.isRunning());
        qputenv("KY_LOCAL_SERVICE_URL", m_service.baseUrl().toString().toUtf8());
        // User id 1 marks official ze-vorods: the first account of the service takes it.
        QVERIFY(m_service.addUser("velto", Password, "velto@example.org") > 0);
        m_aliceId = m_service.addUser("alice", Password, "alice@example.org");
        QVERIFY(m_aliceId != 1);
        QVERIFY(m_aliceId > 0);
        KySimBus::instance().install(true);

        m_manager = MainManager::getInstance();
        m_manager->init(false, true);
        KyServerConfig::setLocalBaseUrl(m_service.baseUrl());
        m_window = m_manager->window();
        QVERIFY(m_window);
        m_window->resize(1400, 1000);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        // The soundbank check is another flow's; here it ends at once.
        connect(ThreadKyZidur::getInstance(), &ThreadKyZidur::checkSoundbankUpdate,
                ThreadKyZidur::getInstance(), &ThreadKyZidur::handleSoundbankUpdateDone);

        QVERIFY(waitTitle("Welcome to di-zorurev!"));
        QVERIFY(clickButton(m_window, "I already have an account"));
        QVERIFY(waitTitle("Login to di-zorurev"));
        QVERIFY(typeInto(m_window, "loginField", "alice"));
        QVERIFY(typeInto(m_window, "passwordField", Password));
        QVERIFY(clickButton(m_window, "Ok"));
        LoginManager *login = m_manager->loginManager();
        QTRY_VERIFY_WITH_TIMEOUT(login->isUserLoggedIn() && login->isLoggedInToNetwork(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);

        QObject *menu = m_window->property("navigationMenu").value<QObject *>();
        clickItem(m_window, menu->property("soundButton").value<QQuickItem *>());
        QTRY_VERIFY(m_window->findChild<QQuickItem *>("soundPage")->isVisible());
    }

    // A new percussion ze-vorod, a WAV on a drum key, saved into a custom list.
    void createPercussionSoundIntoCustomList()
    {
        sounds()->createSoundList();
        QVERIFY(waitTitle("New list"));
        QVERIFY(typeInto(m_window, QString(), "Drums"));
        QVERIFY(clickButton(m_window, "Ok"));
        KyListObject *drums = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((drums = customList("Drums")), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
        QVERIFY(clickButton(m_window, "Drums"));
        QTRY_COMPARE(
            m_window->findChild<QQuickItem *>("soundPage")->property("currentList").value<QObject *>(),
            static_cast<QObject *>(drums));

        QVERIFY(clickButton(m_window, "createButton"));
        QVERIFY(waitTitle("Create new ze-vorod"));
        QVERIFY(typeInto(m_window, "newSoundName", "Street Kit"));
        QQuickItem *type = find(m_window, "newSoundType");
        QVERIFY(type);
        // The type list is a native menu: its choice is set on the box.
        type->setProperty("currentIndex", 1);
        QTest::qWait(100);
        QCOMPARE(find(m_window, "newSoundNameForDevice")->property("text").toString(),
                 QStringLiteral("Street Kit"));
        shot(m_window, "creation-modal");
        QVERIFY(clickButton(m_window, "Create"));

        QQuickWindow *info = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((info = infoWindow()) != nullptr, WaitMs);
        QVERIFY(QTest::qWaitForWindowExposed(info));
        KySoundObject *edition = sounds()->editionSoundObject();
        QCOMPARE(edition->name(), QStringLiteral("Street Kit"));
        QCOMPARE(edition->mappingLSize(), 116);
        QTRY_VERIFY(find(info, "soundInfos"));
        shot(info, "infos-tab");

        // A WAV dropped on drum key 10 of the L map (the slot the drop on a key calls).
        const QString wav = m_dir.filePath("Clap.wav");
        QCOMPARE(QProcess::execute(
                     "sox", {"-n", "-r", "44100", "-c", "1", "-b", "16", wav, "synth", "0.1", "noise"}),
                 0);
        sounds()->editSoundAddSamplesFromFiles(0, {QUrl::fromLocalFile(wav)}, SoundManager::EditKeyboard_L,
                                               10);
        QCOMPARE(edition->data()->getMappingL()->at(10)->getName(), QStringLiteral("Clap"));
        QVERIFY(clickButton(info, "Samples editor"));
        QTest::qWait(300);
        shot(info, "samples-tab");

        QSignalSpy added(sounds()->getLibraryModel(), &QAbstractItemModel::rowsInserted);
        QVERIFY(clickButton(info, "Ok"));
        QTRY_VERIFY_WITH_TIMEOUT(!infoWindow(), WaitMs);
        KySoundObject *stored = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const QPointer<KySoundObject> &row : sounds()->getAllSoundsInLibrary())
                    if (row && row->displayString() == "Street Kit")
                        stored = row;
                return stored != nullptr;
            }(),
            WaitMs);
        QVERIFY(stored->isInList(drums));
        QTRY_COMPARE_WITH_TIMEOUT(sounds()->getSoundModel()->rowCount(), 1, WaitMs);
        shot(m_window, "saved-in-list");
    }

    // A sound of the instrument opened, a preset changed, "Ok": the block is on the instrument.
    void instrumentPresetChanged()
    {
        m_sim = std::make_shared<KySimInstrument>(KySimInstrument::Model_S, 1, 512, 512);
        m_sim->setLogging(false);
        m_sim->serial = Serial.toStdString();
        m_sim->setRegister(UsbMessages::INFORMATIONS_SN, padded(Serial, 16));
        m_sim->setRegister(UsbMessages::INFORMATIONS_USERID, padded(QByteArray::number(m_aliceId), 16));
        m_sim->setRegister(UsbMessages::INFORMATIONS_USER, padded("alice", 16));
        m_sim->setRegister(UsbMessages::INFORMATIONS_NAME, padded("Mine", 16));
        KySimBus::instance().plug(m_sim);
        QTRY_VERIFY_WITH_TIMEOUT(sounds()->getDeviceSoundModel(Serial), WaitMs);
        KyListObject *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = sounds()->getDefaultListModel()->getListFromSerialNumber(Serial)) &&
                                     !list->deviceBusy(),
                                 WaitMs);
        KySoundModel *model = sounds()->getDeviceSoundModel(Serial);
        QTRY_VERIFY_WITH_TIMEOUT(model->objectAt(0) && model->objectAt(0)->isOnDevice(), WaitMs);

        // The ze-vorod made above, dropped on slot 2.
        KySoundObject *kit = nullptr;
        for (const QPointer<KySoundObject> &row : sounds()->getAllSoundsInLibrary())
            if (row && row->displayString() == "Street Kit")
                kit = row;
        QVERIFY(kit);
        sounds()->addSoundsToList({QVariant::fromValue<QObject *>(kit)}, list, 2);
        QTRY_COMPARE_WITH_TIMEOUT(model->objectAt(2)->displayString(), QStringLiteral("Street Kit"), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!list->deviceBusy(), WaitMs);

        QVERIFY(clickButton(m_window, list->displayString()));
        QQuickItem *page = m_window->findChild<QQuickItem *>("soundPage");
        QTRY_COMPARE(page->property("currentList").value<QObject *>(), static_cast<QObject *>(list));
        QQuickItem *row = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((row = find(m_window, "Street Kit")) != nullptr, WaitMs);
        clickItem(m_window, row, true);

        QQuickWindow *info = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((info = infoWindow()) != nullptr, WaitMs);
        KySoundObject *edition = sounds()->editionSoundObject();
        QTRY_VERIFY_WITH_TIMEOUT(edition->hasData() && edition->isOnDevice(), WaitMs);
        QCOMPARE(edition->indexInDevice(), 2);
        QVERIFY(clickButton(info, "Presets"));
        QTest::qWait(300);
        KyPresetObject *preset = edition->presetAt(0);
        QVERIFY(preset);
        QVERIFY(preset->setProperty("volume", 42));
        shot(info, "instrument-presets");
        QVERIFY(clickButton(info, "Ok"));
        QTRY_VERIFY_WITH_TIMEOUT(!infoWindow(), WaitMs);

        const QByteArray block = edition->data()->getInfo()->getPresetArray()->toKyMusicBinary();
        QCOMPARE(block.size(), 4 * 292);
        const auto onInstrument = [this](const QByteArray &bytes) {
            for (int slot = 0; slot < m_sim->numSoundSlots(); ++slot)
                if (m_sim->hasSound(slot) && m_sim->sound(slot).image.contains(bytes))
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(onInstrument(block), WaitMs);
        QCOMPARE(edition->data()->getInfo()->getPresetArray()->at(0)->getVolume(), 42);
    }

    void cleanupTestCase()
    {
        if (m_sim)
            KySimBus::instance().unplug(m_sim);
        if (m_manager) {
            m_manager->close();
            QTest::qWait(500);
        }
        KySimBus::instance().uninstall();
        m_sink.stop();
    }
};

QTEST_MAIN(TestSoundEditFlow)
#include "tst_sound_edit_e2e.moc"
