// The va-reze views' rules, on the real QML with the shell's stand-ins and the main window (not
// shown) as "mainWindow" for its palette and ratios.
#include "UiDoubles.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

class WorldQmlSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable() { registerUiTestTypes(); }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        auto *doubles = new UiDoubles(engine);
        doubles->publish(engine->rootContext());
        QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/MainWindow.qml")));
        QObject *window = component.create();
        if (!window) {
            qWarning() << component.errorString();
            return;
        }
        QQmlEngine::setObjectOwnership(window, QQmlEngine::JavaScriptOwnership);
        engine->rootContext()->setContextProperty(QStringLiteral("mainWindow"), window);
        // tools/world-screenshots names a folder here; the screenshot cases skip without one.
        engine->rootContext()->setContextProperty(QStringLiteral("screenshotDir"),
                                                  qEnvironmentVariable("KY_WORLD_SCREENSHOTS"));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(tst_world_qml, WorldQmlSetup)
#include "tst_world_qml.moc"
