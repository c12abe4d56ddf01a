// WAV files a user imports as samples (libsndfile reads them through the Qt device), converted to
// the instrument's format, then written back as the export writes them.
#include "KySample.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <cstdint>

namespace {
QString scratch(const char *name)
{
    return QDir::temp().filePath(
        QStringLiteral("fuzz_wav_%1_%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(name)));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString input = scratch("in.wav");
    static const QString output = scratch("out.wav");
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size)) != qint64(size))
            return 0;
    }
    QFile file(input);
    KySample::WavConvertionResults results;
    if (const auto sample = KySample::fromWav(&file, results))
        sample->toWav(output);
    return 0;
}
