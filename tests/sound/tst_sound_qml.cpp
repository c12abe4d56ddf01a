/*
 * Qt Quick Test calls the setup object's slots by name: the first once, before any engine exists,
 * to register the QML types and generate the sound files; the second for each test file's new
 * engine, to fill its root context and then build the window on top of it.
 */
#include "../support/RequestListener.h"
#include "KySoundEditingTypes.h"
#include "SoundEditingDoubles.h"
#include "UiDoubles.h"

#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <memory>

// Each QML test file gets the shell's stand-ins, the sound manager double, the real main
// window (not shown) as "mainWindow" for its palette and fonts, and "fixtureDir", a folder
// of real ze-vorod files made by the sound format tests' generator.
class SoundQmlSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        registerUiTestTypes();
        registerSoundEditingTypes();
        registerSoundEditingDoubles();
        QProcess python;
        python.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(KY_SOURCE_DIR "/tests/formats/sound/make_fixtures.py"), m_fixtures.path()});
        // False when Python cannot start or runs past 60 seconds; the tests still run, with
        // whatever the folder holds.
        if (!python.waitForFinished(60000) || python.exitCode() != 0)
            qWarning() << "fixture generator failed:" << python.readAllStandardError();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        // Parented to the engine, so each test file gets fresh doubles that go away with it.
        auto *doubles = new UiDoubles(engine);
        doubles->publish(engine->rootContext());
        // Made for the first engine, then published again to each later one, so its state carries
        // over between test files.
        if (!m_listener)
            m_listener = std::make_unique<RequestListener>();
        m_listener->publish(engine->rootContext());
        engine->rootContext()->setContextProperty(QStringLiteral("SoundManager"),
                                                  new SoundManagerDouble(engine));
        engine->rootContext()->setContextProperty(QStringLiteral("fixtureDir"), m_fixtures.path());
        engine->rootContext()->setContextProperty(QStringLiteral("MAX_REF_NOTE_END_NOTE_INTERVAL"), 43);
        // Created last, so that its bindings find the context properties set above.
        QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/MainWindow.qml")));
        QObject *window = component.create();
        if (!window) {
            qWarning() << component.errorString();
            return;
        }
        // create() leaves the object to its C++ caller; this hands its deletion to the engine.
        QQmlEngine::setObjectOwnership(window, QQmlEngine::JavaScriptOwnership);
        engine->rootContext()->setContextProperty(QStringLiteral("mainWindow"), window);
    }

private:
    QTemporaryDir m_fixtures;
    std::unique_ptr<RequestListener> m_listener;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_sound_qml, SoundQmlSetup)
#include "tst_sound_qml.moc"
