// The sanitizer settings every fuzz target carries in itself, so that a plain `./fuzz_x corpus/`
// runs as long as it is let, as ctest runs it: the runtime reads these before the environment,
// which still overrides any of them.
//
// Qt's libraries are built without frame pointers: the stack the fast unwinder records for an
// allocation inside them stops at their first frame, and the leaks of tests/support/lsan.supp
// (Qt's JSON text parser on malformed texts among them) would go unmatched. Full stacks cost a
// little speed and keep every suppression to its own frames.
extern "C" {

__attribute__((used, visibility("default"))) const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

__attribute__((used, visibility("default"))) const char *__lsan_default_options()
{
    return "fast_unwind_on_malloc=0:suppressions=" KY_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

__attribute__((used, visibility("default"))) const char *__ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
}
