#include "UiDoubles.h"

#include <QDesktopServices>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

// Takes the place of the system's browser and mail program: records what was handed over.
class LinkRecorder : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE QStringList take()
    {
        const QStringList taken = m_opened;
        m_opened.clear();
        return taken;
    }
public slots:
    void open(const QUrl &url) { m_opened << url.toString(); }

private:
    QStringList m_opened;
};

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
        auto *links = new LinkRecorder;
        links->setParent(engine);
        for (const char *scheme : {"http", "https", "mailto", "javascript", "file", "data", "ftp"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), links, "open");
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
