// Reading an update-server answer of one release that names N files, each also given in
// "included": the JSON:API reader completes the entries, the release lists them
// (includedResources) and the document is written back. Run from a Release build; the figure to
// quote is the 40,000 case. detailed:0 is the shape of the answer the outside review sent, bare
// identifiers (2.1 MB here); detailed:1 gives each file attributes (4.4 MB).

#include "JsonApiDocument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

QJsonDocument release(int count, bool detailed)
{
    const QString type = detailed ? QStringLiteral("update_files") : QStringLiteral("files");
    QJsonArray files;
    QJsonArray included;
    for (int i = 0; i < count; ++i) {
        files.append(QJsonObject{{"id", i}, {"type", type}});
        QJsonObject file{{"id", i}, {"type", type}};
        if (detailed)
            file.insert("attributes", QJsonObject{{"hash", QString::number(i * 7919)}, {"size", 1024}});
        included.append(file);
    }
    const QJsonObject resource{{"id", 1},
                               {"type", "versions"},
                               {"attributes", QJsonObject{{"major", 2}, {"minor", 8}, {"patch", 0}}},
                               {"relationships", QJsonObject{{"files", QJsonObject{{"data", files}}}}}};
    return QJsonDocument(QJsonObject{{"data", QJsonArray{resource}}, {"included", included}});
}

void BM_ReadAnswer(benchmark::State &state)
{
    const QJsonDocument json = release(int(state.range(0)), state.range(1) != 0);
    state.counters["answer_MB"] = double(json.toJson(QJsonDocument::Compact).size()) / (1024.0 * 1024.0);
    for (auto _ : state) {
        const JsonApiDocument document(json);
        benchmark::DoNotOptimize(document.isNull());
    }
}

void BM_IncludedResources(benchmark::State &state)
{
    const JsonApiResourceObject resource =
        JsonApiDocument(release(int(state.range(0)), true)).primaryData().first();
    for (auto _ : state)
        benchmark::DoNotOptimize(resource.includedResources().size());
}

void BM_WriteBack(benchmark::State &state)
{
    const JsonApiDocument document(release(int(state.range(0)), true));
    for (auto _ : state)
        benchmark::DoNotOptimize(document.toJsonDocument().isEmpty());
}

} // namespace

BENCHMARK(BM_ReadAnswer)
    ->ArgsProduct({{4000, 16000, 40000}, {0, 1}})
    ->ArgNames({"files", "detailed"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IncludedResources)->Arg(4000)->Arg(16000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBack)->Arg(4000)->Arg(16000)->Arg(40000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
