#include "../support/UrlRecorder.h"
#include "UiDoubles.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

// Each QML test file gets the stand-in managers and, as "mainWindow", the real main window
// (not shown) whose palette and fonts every component reads.
class UiQmlSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable() { registerUiTestTypes(); }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        auto *doubles = new UiDoubles(engine);
        doubles->publish(engine->rootContext());
        auto *links = new UrlRecorder(engine);
        links->handle({QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                       QStringLiteral("javascript"), QStringLiteral("file"), QStringLiteral("data"),
                       QStringLiteral("ftp")});
        engine->rootContext()->setContextProperty(QStringLiteral("openedLinks"), links);
        QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/MainWindow.qml")));
        QObject *window = component.create();
        if (!window) {
            qWarning() << component.errorString();
            return;
        }
        // Released with the engine's own objects, before the engine itself goes.
        QQmlEngine::setObjectOwnership(window, QQmlEngine::JavaScriptOwnership);
        engine->rootContext()->setContextProperty(QStringLiteral("mainWindow"), window);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(tst_uiqml, UiQmlSetup)
#include "tst_uiqml.moc"
