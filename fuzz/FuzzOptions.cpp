// The sanitizer settings every fuzz target carries in itself, so that a plain `./fuzz_x corpus/`
// runs as long as it is let, as ctest runs it: the runtime reads these before the environment,
// which still overrides any of them.
//
// Qt's libraries are built without frame pointers: the stack the fast unwinder records for an
// allocation inside them stops at their first frame, and the leaks of tests/support/lsan.supp
// (Qt's JSON text parser on malformed texts among them) would go unmatched. A target whose input
// can reach Qt's parsers records full stacks, as deep as the runtime keeps them: the parser
// recurses for each level of an answer's nesting, and its caller, which the suppression names,
// must stay in the stack. That costs time at each allocation; targets of the program's own binary
// formats, whose input never reaches those parsers, are built with KY_FUZZ_FAST_UNWIND and keep
// the fast unwinder.
#ifdef KY_FUZZ_FAST_UNWIND
#define KY_FUZZ_STACKS "fast_unwind_on_malloc=1"
#else
#define KY_FUZZ_STACKS "fast_unwind_on_malloc=0:malloc_context_size=255"
#endif

extern "C" {

__attribute__((used, visibility("default"))) const char *__asan_default_options()
{
    return KY_FUZZ_STACKS;
}

__attribute__((used, visibility("default"))) const char *__lsan_default_options()
{
    return KY_FUZZ_STACKS ":suppressions=" KY_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

__attribute__((used, visibility("default"))) const char *__ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
}
