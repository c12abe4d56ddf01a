// The offline login's password check: one derivation, the cost a login pays once and a guess at
// a stolen library pays each time (with its memory, for Argon2id), which must stay well under the
// 0.3 s a login may take in a Release build. Beside it, the same check against the previous form
// (PBKDF2-HMAC-SHA256 at 600,000 rounds), which libraries of the previous version hold until
// their next login.
#include "KyPasswordHash.h"

#include <benchmark/benchmark.h>

namespace {

void BM_OfflineLoginCheck(benchmark::State &state)
{
    const QString digest = KyPasswordHash::hash(QStringLiteral("a typical password"));
    const QString stored = KyPasswordHash::stored(digest);
    for (auto _ : state)
        benchmark::DoNotOptimize(KyPasswordHash::matchDigest(digest, stored));
}
BENCHMARK(BM_OfflineLoginCheck)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OfflineLoginCheckPreviousForm(benchmark::State &state)
{
    const QString digest = KyPasswordHash::hash(QStringLiteral("a typical password"));
    const QByteArray salt("0123456789abcdef");
    const int rounds = KyPasswordHash::kPbkdf2Iterations;
    const QString stored =
        QStringLiteral("pbkdf2-sha256$%1$%2$%3")
            .arg(rounds)
            .arg(QString::fromLatin1(salt.toBase64()),
                 QString::fromLatin1(KyPasswordHash::pbkdf2Sha256(digest.toUtf8(), salt, rounds).toBase64()));
    for (auto _ : state)
        benchmark::DoNotOptimize(KyPasswordHash::matchDigest(digest, stored));
}
BENCHMARK(BM_OfflineLoginCheckPreviousForm)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
