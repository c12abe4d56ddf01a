// The va-reze views' rules, on the real QML with the shell's stand-ins and the main window (not
// shown) as "mainWindow" for its palette and ratios.
#include "../support/RequestListener.h"
#include "UiDoubles.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

class WorldQmlSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable() { registerUiTestTypes(); }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        auto *doubles = new UiDoubles(engine);
        doubles->publish(engine->rootContext());
        if (!m_listener)
            m_listener = std::make_unique<RequestListener>();
        m_listener->publish(engine->rootContext());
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

private:
    std::unique_ptr<RequestListener> m_listener;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_world_qml, WorldQmlSetup)
#include "tst_world_qml.moc"
