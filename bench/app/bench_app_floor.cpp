// The floor of bench_app: the smallest Qt Quick window, a window with one text at the main
// window's size, shown maximised with the program's application attributes and shader setting.
// Prints "shown (frame 1)" when its first frame is swapped, as the program names the frames it
// marks, and stays open, as the program does, until it is ended: its driver reads the processor
// time it used up to that frame while it still runs.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The program's shaders go through Mesa's software renderer without its optimiser passes:
    // this window's too, or the comparison would time a compiler setting.
    if (!qEnvironmentVariableIsSet("GALLIVM_PERF"))
        qputenv("GALLIVM_PERF", "nopt");
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\n"
                      "import QtQuick.Window 2.15\n"
                      "Window { title: \"floor\"; width: 1440; height: 900; Text { text: \"Welcome\" } }\n",
                      QUrl(QStringLiteral("qrc:/Floor.qml")));
    auto *window = qobject_cast<QQuickWindow *>(component.create());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app,
        [] {
            static bool written = false;
            if (written)
                return;
            written = true;
            std::printf("shown (frame 1)\n");
            std::fflush(stdout);
        },
        Qt::DirectConnection);
    window->showMaximized();
    const int code = app.exec();
    delete window;
    return code;
}
