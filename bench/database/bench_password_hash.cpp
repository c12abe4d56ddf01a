// The offline login's password check: one PBKDF2 derivation, the cost a login pays once and a
// guess at a stolen library pays each time; at today's iteration count, which must stay well
// under the 0.3 s a login may take in a Release build, and at half and twice that.
#include "KyPasswordHash.h"

#include <benchmark/benchmark.h>

namespace {

void BM_OfflineLoginCheck(benchmark::State &state)
{
    const QString digest = KyPasswordHash::hash(QStringLiteral("a typical password"));
    const QString stored = KyPasswordHash::stored(digest, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(KyPasswordHash::matchDigest(digest, stored));
}
BENCHMARK(BM_OfflineLoginCheck)
    ->Arg(KyPasswordHash::kIterations)
    ->Arg(KyPasswordHash::kIterations / 2)
    ->Arg(KyPasswordHash::kIterations * 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
