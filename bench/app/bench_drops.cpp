// How long a drop of many files holds the window: a real drop of N file URLs, delivered through
// a Qt Quick window to a drop area that reads them as the library pages do
// (qml/Util/LibraryDrops.js, the program's own file), beside the same drop to a drop area that
// reads nothing (the anchor: delivering the drop itself). Run offscreen:
//   QT_QPA_PLATFORM=offscreen bench_drops
#include <QGuiApplication>
#include <QMimeData>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const char *const kScene = R"(
import QtQuick 2.15
import "%1" as LibraryDrops
Item {
    width: 200; height: 200
    property bool read: true
    property int taken: -1
    DropArea {
        anchors.fill: parent
        onDropped: { parent.taken = parent.read ? LibraryDrops.allUrls(drop).length : 0; drop.accept() }
    }
}
)";

QQuickWindow *g_window = nullptr;
QQuickItem *g_scene = nullptr;

// One drop of `count` files in the middle of the window, from the drag's entry to its release.
int drop(int count)
{
    QList<QUrl> urls;
    for (int i = 0; i < count; ++i)
        urls << QUrl::fromLocalFile(QStringLiteral("/home/user/Music/ze-vorod %1.kysound").arg(i));
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint at(100, 100);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(g_window, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(g_window, &move);
    QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(g_window, &dropped);
    return g_scene->property("taken").toInt();
}

void BM_Drop(benchmark::State &state, bool read)
{
    const int count = int(state.range(0));
    g_scene->setProperty("read", read);
    for (auto _ : state) {
        g_scene->setProperty("taken", -1);
        if (drop(count) != (read ? count : 0)) {
            state.SkipWithError("the drop was not taken whole");
            break;
        }
    }
    state.counters["files"] = count;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    const QUrl drops = QUrl::fromLocalFile(QStringLiteral(KY_SOURCE_DIR "/qml/Util/LibraryDrops.js"));
    component.setData(QString::fromLatin1(kScene).arg(drops.toString()).toUtf8(), QUrl());
    std::unique_ptr<QObject> root(component.create());
    g_scene = qobject_cast<QQuickItem *>(root.get());
    if (!g_scene) {
        qWarning() << component.errors();
        return 1;
    }
    QQuickWindow window;
    window.resize(200, 200);
    g_scene->setParentItem(window.contentItem());
    window.show();
    g_window = &window;
    QCoreApplication::processEvents();

    for (int count : {100, 500}) {
        benchmark::RegisterBenchmark("BM_Drop/anchor", BM_Drop, false)
            ->Arg(count)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_Drop/read", BM_Drop, true)
            ->Arg(count)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
