#include "KyListObject.h"
#include "KyMusicObject.h"
#include "ListModel.h"
#include "MusicLibraryFixture.h"
#include "MusicManager.h"
#include "UiDoubles.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

// Each QML test file gets the shell's stand-ins, the real main window (not shown) as
// "mainWindow" for its palette and fonts, "testMusic", a loaded ky-music row whose loops 1.1
// and 2.2 hold notes, "testGame", a loaded va-reze, and the real music manager with a di-ridev I
// listed ("testDeviceList") whose slots 0 and 3 hold musics and slot 30 a va-reze, and two
// custom lists ("testCustomList" the first); its default lists are "testLibraryList",
// "testSharedList" and "testGamesList". Screenshots
// go to "screenshotDir".
class MusicQmlSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable() { registerUiTestTypes(); }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        auto *doubles = new UiDoubles(engine);
        doubles->publish(engine->rootContext());
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("testMusic"),
                                    new KyMusicObject(makeMusic(QStringLiteral("Song")), engine));
        context->setContextProperty(QStringLiteral("testGame"), new KyMusicObject(makeGameMusic(), engine));
        auto *manager = new MusicManager(engine);
        const QString serial = QStringLiteral("KS0000000019");
        auto device = KyDevicePtr::create(KyDevice::Type_KyZidurS);
        device->setSerialNumber(serial);
        device->setName(QStringLiteral("My di-ridev I"));
        device->setApiVersion(Version(2, 0, 0));
        device->setOwnerId(5);
        QMetaObject::invokeMethod(manager, "addDeviceMusicList", Q_ARG(KyDevicePtr, device));
        QList<KyModelDisplayData> rows;
        for (int slot = 0; slot < 69; ++slot)
            rows << musicSlotRow(serial, slot);
        rows[0] = musicSlotRow(serial, 0, QStringLiteral("First song"));
        rows[3] = musicSlotRow(serial, 3, QStringLiteral("Second song"));
        rows[30] = musicSlotRow(serial, 30, QStringLiteral("A va-reze"), true);
        QMetaObject::invokeMethod(manager, "addKyZidurMusicModel", Q_ARG(QString, serial),
                                  Q_ARG(QList<KyModelDisplayData>, rows));
        // Two lists of the user's own for the left column.
        manager->getListModel()->resetListModelFromLists(
            {KyListPtr::create(QStringLiteral("Favourites"), KyList::Custom),
             KyListPtr::create(QStringLiteral("Live <b>sets</b>"), KyList::Custom)});
        context->setContextProperty(QStringLiteral("MusicManager"), manager);
        context->setContextProperty(QStringLiteral("MusicDefaultListModel"), manager->getDefaultListModel());
        context->setContextProperty(QStringLiteral("MusicListModel"), manager->getListModel());
        context->setContextProperty(QStringLiteral("MusicModel"), manager->getLocalMusicModel());
        context->setContextProperty(QStringLiteral("GameMusicModel"), manager->getGameMusicModel());
        context->setContextProperty(QStringLiteral("testDeviceList"),
                                    manager->getDefaultListModel()->getListFromSerialNumber(serial));
        // The default lists in their order: "My ky-musics", the Shared list, the Games list.
        context->setContextProperty(QStringLiteral("testLibraryList"),
                                    manager->getDefaultListModel()->objectAt(0));
        context->setContextProperty(QStringLiteral("testSharedList"),
                                    manager->getDefaultListModel()->objectAt(1));
        context->setContextProperty(QStringLiteral("testGamesList"),
                                    manager->getDefaultListModel()->objectAt(2));
        context->setContextProperty(QStringLiteral("testCustomList"), manager->getListModel()->objectAt(0));
        context->setContextProperty(QStringLiteral("screenshotDir"),
                                    qEnvironmentVariable("KY_SCREENSHOT_DIR", QDir::currentPath()));
        QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/MainWindow.qml")));
        QObject *window = component.create();
        if (!window) {
            qWarning() << component.errorString();
            return;
        }
        QQmlEngine::setObjectOwnership(window, QQmlEngine::JavaScriptOwnership);
        engine->rootContext()->setContextProperty(QStringLiteral("mainWindow"), window);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(tst_music_qml, MusicQmlSetup)
#include "tst_music_qml.moc"
