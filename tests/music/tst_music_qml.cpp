#include "KyMusicObject.h"
#include "MusicLibraryFixture.h"
#include "UiDoubles.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

// Each QML test file gets the shell's stand-ins, the real main window (not shown) as
// "mainWindow" for its palette and fonts, and "testMusic", a loaded ky-music row whose first
// loops of tracks 0 and 1 hold notes.
class MusicQmlSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable() { registerUiTestTypes(); }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        auto *doubles = new UiDoubles(engine);
        doubles->publish(engine->rootContext());
        engine->rootContext()->setContextProperty(
            QStringLiteral("testMusic"), new KyMusicObject(makeMusic(QStringLiteral("Song")), engine));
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
