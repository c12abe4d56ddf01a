// The ra-razir map dragged for five seconds in a real window, the general view and the detailed
// view side by side in one run: frame time (from one swapped frame to the next, the next drag
// step sent as each frame is out) and resident memory. The map is synthetic and busy: a general
// picture of 1920 x 1080 and a detailed one of 7680 x 4320 with a few thousand shapes, 48
// styles with illustrations, 48 roads and 96 decorations. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1600x1000x24 -dpi 96" bench_world_views
// It prints how many of the pictures the views asked for were read (pictures_loaded of pictures).
#include "UiDoubles.h"

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int kStyles = 48;
constexpr int kDecorations = 96;
constexpr int kDragMs = 5000;

std::unique_ptr<QTemporaryDir> g_assets;
std::unique_ptr<QQmlEngine> g_engine;
std::unique_ptr<UiDoubles> g_doubles;

double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void write(const QString &relative, const QByteArray &bytes)
{
    const QString path = g_assets->filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
        file.commit();
    }
}

// An SVG of the given size with `shapes` coloured shapes spread over it.
QByteArray busySvg(int width, int height, int shapes, int seed)
{
    QByteArray svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                                    "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">"
                                    "<stop offset=\"0\" stop-color=\"#2d6a4f\"/><stop offset=\"1\" "
                                    "stop-color=\"#95d5b2\"/></linearGradient></defs>"
                                    "<rect width=\"%1\" height=\"%2\" fill=\"url(#g)\"/>")
                         .arg(width)
                         .arg(height)
                         .toUtf8();
    unsigned state = unsigned(seed) * 2654435761u + 1;
    auto next = [&state](int range) {
        state = state * 1103515245u + 12345u;
        return int((state >> 8) % unsigned(std::max(range, 1)));
    };
    for (int i = 0; i < shapes; ++i) {
        const int x = next(width), y = next(height), size = 20 + next(width / 40 + 1);
        const QString colour = QStringLiteral("#%1").arg(next(0xFFFFFF), 6, 16, QLatin1Char('0'));
        if (i % 3 == 0)
            svg += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\" opacity=\"0.7\"/>")
                       .arg(x)
                       .arg(y)
                       .arg(size)
                       .arg(colour)
                       .toUtf8();
        else if (i % 3 == 1)
            svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"8\" fill=\"%5\"/>")
                       .arg(x)
                       .arg(y)
                       .arg(size * 2)
                       .arg(size)
                       .arg(colour)
                       .toUtf8();
        else
            svg += QStringLiteral("<path d=\"M%1 %2 q %3 -%3 %4 0 t %4 0\" stroke=\"%5\" stroke-width=\"6\" "
                                  "fill=\"none\"/>")
                       .arg(x)
                       .arg(y)
                       .arg(size)
                       .arg(size * 2)
                       .arg(colour)
                       .toUtf8();
    }
    return svg + "</svg>";
}

QJsonObject perLocale(const QJsonValue &value)
{
    return QJsonObject{{"en_US", value}, {"fr_FR", value}};
}

// The synthetic map and its files; the assets folder is what the views read.
QVariantMap makeMap()
{
    write("backgrounds/general.svg", busySvg(1920, 1080, 600, 1));
    write("backgrounds/detailed.svg", busySvg(7680, 4320, 6000, 2));
    QImage zones(1920, 1080, QImage::Format_RGB32);
    zones.fill(QColor(255, 0, 0));
    QJsonArray worlds, styles, roads, decorations;
    for (int w = 0; w < 4; ++w) {
        const QRect border((w % 2) * 960, (w / 2) * 540, 960, 540);
        for (int y = border.top() + 20; y < border.bottom() - 20; ++y)
            for (int x = border.left() + 20; x < border.right() - 20; ++x)
                zones.setPixelColor(x, y, QColor(w + 1, 0, 0));
        write(QStringLiteral("borders/%1.svg").arg(w + 1), busySvg(960, 540, 40, 10 + w));
        worlds.append(QJsonObject{
            {"id", w + 1},
            {"styles", QJsonArray()},
            {"name", QJsonObject{{"text", perLocale(QStringLiteral("World %1").arg(w + 1))},
                                 {"x", border.x() + 80},
                                 {"y", border.y() + 60}}},
            {"border", QJsonObject{{"x", border.x()}, {"y", border.y()}, {"width", 960}, {"height", 540}}}});
    }
    zones.save(g_assets->filePath("backgrounds/MapClickZones.png"));
    for (int s = 0; s < kStyles; ++s) {
        const int id = 100 + s;
        const int x = 60 + (s % 8) * 230, y = 60 + (s / 8) * 170;
        write(QStringLiteral("illustrations/%1.svg").arg(id), busySvg(240, 240, 30, id));
        write(QStringLiteral("roads/%1.svg").arg(id), busySvg(230, 40, 12, 1000 + id));
        styles.append(QJsonObject{{"id", id},
                                  {"styleName", perLocale(QStringLiteral("Style %1").arg(id))},
                                  {"available", perLocale(true)},
                                  {"kygames", perLocale(QJsonArray{id * 10})},
                                  {"hasIcon", true},
                                  {"color", "#aa3355"},
                                  {"x", x},
                                  {"y", y},
                                  {"width", 60},
                                  {"height", 60},
                                  {"imgX", -10},
                                  {"imgY", -30}});
        roads.append(QJsonObject{{"styleId", id},
                                 {"gameId", id * 10},
                                 {"x", x + 30},
                                 {"y", y + 40},
                                 {"width", 230},
                                 {"height", 40}});
    }
    for (int d = 0; d < kDecorations; ++d) {
        const QString asset = QStringLiteral("decorations/%1.svg").arg(d % 12);
        if (d < 12)
            write(asset, busySvg(120, 120, 20, 500 + d));
        decorations.append(QJsonObject{{"asset", asset},
                                       {"x", 20 + (d % 12) * 160},
                                       {"y", 30 + (d / 12) * 130},
                                       {"width", 30},
                                       {"height", 30}});
    }
    const QJsonObject map{
        {"worlds", worlds},         {"styles", styles},
        {"roads", roads},           {"games", QJsonArray()},
        {"playlist", QJsonArray()}, {"other", QJsonObject{{"detailedMapItems", decorations}}}};
    return map.toVariantMap();
}

struct Figures
{
    int pictures = 0;
    int picturesLoaded = 0;
    int frames = 0;
    double meanMs = 0;
    double p95Ms = 0;
    double maxMs = 0;
    double rssMb = 0;
    double rssDeltaMb = 0;
};

// The pictures under `item` (the items repeaters and loaders made included) and how many of
// them were read.
void countPictures(QQuickItem *item, Figures *figures)
{
    if (item->inherits("QQuickImage") && !item->property("source").toUrl().isEmpty()) {
        ++figures->pictures;
        figures->picturesLoaded += item->property("status").toInt() == 1; // Image.Ready
    }
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        countPictures(child, figures);
}

// One window with the map tab, `zoomed` or not, dragged back and forth for five seconds.
Figures drag(bool zoomed)
{
    malloc_trim(0);
    const double before = residentMb();
    QQmlComponent component(g_engine.get());
    component.setData("import QtQuick 2.15\nimport QtQuick.Window 2.15\nimport \"qrc:/World\"\n"
                      "Window { width: 1280; height: 720; visible: true; color: \"#D1EDEB\"\n"
                      "  property alias map: map\n"
                      "  WorldMap { id: map; anchors.fill: parent; mapModel: WorldManager.worldMap } }",
                      QUrl(QStringLiteral("qrc:/bench/WorldViews.qml")));
    std::unique_ptr<QObject> object(component.create());
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    if (!window) {
        qWarning() << component.errorString();
        return {};
    }
    if (!QTest::qWaitForWindowExposed(window))
        qWarning() << "the window is not shown";
    auto *map = object->property("map").value<QQuickItem *>();
    if (zoomed) {
        map->setProperty("clickedPointOnZoom", QPointF(960, 540));
        map->setProperty("zoomed", true);
    }
    QTest::qWait(1500); // the first tiles and pictures decoded

    // Every picture the view asks for must be read, or the frames measure empty items.
    Figures figures;
    countPictures(map, &figures);
    if (figures.picturesLoaded < figures.pictures)
        qWarning() << figures.pictures - figures.picturesLoaded << "of" << figures.pictures
                   << "pictures not loaded";

    // The map is moved as a drag moves it, one step a frame: the Flickable's content position.
    // (Synthetic mouse drags are taken by the general view's hover area in a test window.)
    QObject *flick = map->findChild<QObject *>(QStringLiteral("mapFlickable"));
    const QPointF start(flick->property("contentX").toReal(), flick->property("contentY").toReal());
    QVector<qint64> swaps;
    double peak = residentMb();
    int step = 0;
    QElapsedTimer clock;
    bool running = true;
    auto move = [&] {
        // Back and forth over 500 pixels, 10 pixels a frame: both views have room for it.
        const int phase = (step++ * 10) % 1000;
        const int offset = phase < 500 ? phase : 1000 - phase;
        flick->setProperty("contentX", start.x() + offset - 250);
        flick->setProperty("contentY", start.y() + (offset - 250) / 2);
    };
    QTimer fallback; // a step that changed nothing makes no frame: move again
    fallback.setInterval(40);
    QObject::connect(&fallback, &QTimer::timeout, window, move);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            if (!running)
                return;
            swaps.append(clock.nsecsElapsed());
            if (swaps.size() % 20 == 0)
                peak = std::max(peak, residentMb());
            fallback.start();
            QTimer::singleShot(0, window, move);
        },
        Qt::QueuedConnection);
    clock.start();
    move();
    fallback.start();
    while (clock.elapsed() < kDragMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    running = false;
    fallback.stop();
    peak = std::max(peak, residentMb());

    QVector<double> intervals;
    for (int i = 1; i < swaps.size(); ++i)
        intervals.append(double(swaps.at(i) - swaps.at(i - 1)) / 1e6);
    figures.frames = swaps.size();
    if (!intervals.isEmpty()) {
        std::sort(intervals.begin(), intervals.end());
        figures.meanMs = double(swaps.last() - swaps.first()) / 1e6 / intervals.size();
        figures.p95Ms = intervals.at(int(std::floor(0.95 * (intervals.size() - 1))));
        figures.maxMs = intervals.last();
    }
    figures.rssMb = peak;
    figures.rssDeltaMb = peak - before;
    object.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(200);
    return figures;
}

void report(benchmark::State &state, const Figures &figures)
{
    state.counters["pictures"] = figures.pictures;
    state.counters["pictures_loaded"] = figures.picturesLoaded;
    state.counters["frames"] = figures.frames;
    state.counters["frame_ms"] = figures.meanMs;
    state.counters["frame_p95_ms"] = figures.p95Ms;
    state.counters["frame_max_ms"] = figures.maxMs;
    state.counters["rss_MB"] = figures.rssMb;
    state.counters["rss_view_MB"] = figures.rssDeltaMb;
}

void BM_DragGeneralView(benchmark::State &state)
{
    for (auto _ : state) {
        const Figures figures = drag(false);
        state.SetIterationTime(kDragMs / 1000.0);
        report(state, figures);
    }
}
BENCHMARK(BM_DragGeneralView)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DragDetailedView(benchmark::State &state)
{
    for (auto _ : state) {
        const Figures figures = drag(true);
        state.SetIterationTime(kDragMs / 1000.0);
        report(state, figures);
    }
}
BENCHMARK(BM_DragDetailedView)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    registerUiTestTypes();
    g_assets = std::make_unique<QTemporaryDir>();
    g_engine = std::make_unique<QQmlEngine>();
    g_doubles = std::make_unique<UiDoubles>();
    g_doubles->publish(g_engine->rootContext());
    // The few main-window values the map reads.
    QQmlComponent palette(g_engine.get());
    palette.setData(
        "import QtQml 2.15\nQtObject { property real globalRatio: 1; property real fontPointSizeFactor: 1;"
        " property real macPointSize: 12; property real kyFontLetterSpacing: 0;"
        " property color generalTextColor: \"#170F78\";"
        " property string kyFontFamily: \"Expo Sans Pro\" }",
        QUrl());
    QObject *mainWindow = palette.create();
    g_engine->rootContext()->setContextProperty(QStringLiteral("mainWindow"), mainWindow);
    // The program hands the views a file URL, as the images' sources need.
    g_doubles->worldManager->setWorldImagesLocalPath(QUrl::fromLocalFile(g_assets->path()).toString());
    g_doubles->worldManager->setWorldMap(makeMap());
    g_doubles->worldManager->setUnlocked(true);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_engine.reset();
    delete mainWindow;
    return 0;
}
