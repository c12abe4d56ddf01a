// The floor of bench_app: the smallest Qt Quick window with the modules the main window
// imports (Quick Controls 1 and their styles, layouts, window, graphical effects), shown
// maximised with the same application attributes. Prints "shown" on its first frame, then quits.
#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick 2.15\n"
        "import QtQuick.Controls 1.4\n"
        "import QtQuick.Controls.Styles 1.4\n"
        "import QtQuick.Layouts 1.15\n"
        "import QtQuick.Window 2.15\n"
        "import QtGraphicalEffects 1.15\n"
        "ApplicationWindow {\n"
        "    title: \"floor\"; width: 1440; height: 900\n"
        "    ColumnLayout { anchors.fill: parent; Label { text: \"Welcome\" } Button { text: \"Ok\" } }\n"
        "}\n",
        QUrl(QStringLiteral("qrc:/Floor.qml")));
    auto *window = qobject_cast<QQuickWindow *>(component.create());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app,
        [] {
            std::printf("shown\n");
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        },
        Qt::QueuedConnection);
    window->showMaximized();
    const int code = app.exec();
    delete window;
    return code;
}
