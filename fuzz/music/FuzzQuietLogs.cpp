// The music readers warn about every field out of its range and every attribute they could not
// set: at thousands of inputs a second a fuzzer would spend its time writing those lines (25 MB in
// its first minute). The fuzz targets of the music formats link this and run with logging off.
#include <QLoggingCategory>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    return 0;
}
