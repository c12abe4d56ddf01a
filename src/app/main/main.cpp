#include "KyHeap.h"
#include "KyInstallerOpener.h"
#include "KyInstanceLock.h"
#include "KyLogFiles.h"
#include "KyServerConfig.h"
#include "KyStartOptions.h"
#include "MainManager.h"
#include "PrettyQtMessageHandler.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QMessageBox>
#include <QNetworkProxyFactory>
#include <QStandardPaths>

#include <thread>

int main(int argc, char *argv[])
{
    // Before any other thread exists.
    KyHeap::takeLargePagesForStart();
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const KyStartOptions options = KyStartOptions::parse(arguments);
    prettyQtMessageHandler::install(!options.consoleOutput);
    prettyQtMessageHandler::setFilterRules(prettyQtMessageHandler::programFilterRules());

    QCoreApplication::setApplicationName(QStringLiteral("di-zorurev"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.8.0"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("velto.example"));
    QCoreApplication::setOrganizationName(QStringLiteral("velto"));
    if (options.devMode) {
        QStandardPaths::setTestModeEnabled(true);
    }

    KyLogFiles::openForStart(options.devMode);

    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // The web views share OpenGL contexts with the window: with this set before the application
    // object exists, Qt makes the shared context, which is all the web engine's initialisation
    // does on Qt 5.15. The engine itself is loaded with the first page that shows a web view, not
    // at every start.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Mesa's software renderer (what Xvfb and many virtual machines give) compiles each shader
    // the first time it draws with it, through LLVM's whole optimiser: most of the first frame's
    // time at start. The window's shaders are small and its frames are drawn as fast without
    // those passes. Other drivers never read the setting; one the user made is kept.
    const bool unoptimisedShaders = !qEnvironmentVariableIsSet("GALLIVM_PERF");
    if (unoptimisedShaders)
        qputenv("GALLIVM_PERF", "nopt");
    // Qt Quick grows each font's glyph texture as texts come, and copies the old texture into the
    // new one by drawing it: with a software OpenGL each such copy builds shaders of its own,
    // eight of them in the first frame a user sees. Kept with a copy in memory, the glyphs are
    // uploaded again instead, which any driver does without a shader. Read by the renderer at
    // its first glyphs, so left set.
    if (!qEnvironmentVariableIsSet("QML_USE_GLYPHCACHE_WORKAROUND"))
        qputenv("QML_USE_GLYPHCACHE_WORKAROUND", "1");
    QApplication app(argc, argv);
    // Mesa has read it by now, with the shared context the application object made; the programs
    // started from here (the web engine's helper, the user's browser) are left their own.
    if (unoptimisedShaders)
        qunsetenv("GALLIVM_PERF");

    // The program's fonts are read on another thread while the main manager is built (the font
    // database guards itself): nothing lays out a text before the window is built.
    std::thread fonts([] {
        for (const char *font :
             {":/fonts/Lato/Lato-Regular.ttf", ":/fonts/Lato/Lato-Italic.ttf", ":/fonts/Lato/Lato-Bold.ttf",
              ":/fonts/Lato/Lato-BoldItalic.ttf", ":/fonts/ExpoSans/ExpoSans.otf",
              ":/fonts/ExpoSans/ExpoSans_italic.otf", ":/fonts/ExpoSans/ExpoSans_bold.otf",
              ":/fonts/ExpoSans/ExpoSans_boldItalic.otf", ":/fonts/Lobster/Lobster-Regular.ttf"}) {
            QFontDatabase::addApplicationFont(QString::fromLatin1(font));
        }
    });
    QNetworkProxyFactory::setUseSystemConfiguration(true);

    MainManager *mainManager = MainManager::getInstance();
    fonts.join();
    // One instance per user: a second one would sweep away what the first is importing.
    KyInstanceLock instanceLock;
    if (!instanceLock.tryAcquire()) {
        const QString writeProblem = instanceLock.writeProblem();
        if (writeProblem.isEmpty())
            QMessageBox::information(nullptr, QStringLiteral("di-zorurev"),
                                     QCoreApplication::translate("main", "di-zorurev is already running."));
        else
            QMessageBox::critical(nullptr, QStringLiteral("di-zorurev"), writeProblem);
        delete mainManager;
        prettyQtMessageHandler::closeOutputFile();
        return writeProblem.isEmpty() ? 0 : 1;
    }
    KyServerConfig::setModes(options.devMode, options.localServer);
    const QString localProblem = KyServerConfig::localServiceProblem();
    if (!localProblem.isEmpty()) {
        qCritical().noquote() << localProblem;
        QMessageBox::critical(nullptr, QStringLiteral("di-zorurev"), localProblem);
        delete mainManager;
        prettyQtMessageHandler::closeOutputFile();
        return 1;
    }
    // Runs against the local test service may name a file where the installer an update would
    // open is recorded instead: nothing downloaded is ever run by such a test run.
    const QByteArray installerRecord = qgetenv("KY_INSTALLER_RECORD");
    if (options.localServer && !installerRecord.isEmpty()) {
        KyInstallerOpener::setOpener(KyInstallerOpener::recorder(QFile::decodeName(installerRecord)));
    }
    QObject::connect(&app, &QCoreApplication::aboutToQuit, mainManager, &QObject::deleteLater);
    mainManager->init(options.devMode, options.localServer);
    KyHeap::handBackFreed();

    const int code = app.exec();
    prettyQtMessageHandler::closeOutputFile();
    return code;
}
