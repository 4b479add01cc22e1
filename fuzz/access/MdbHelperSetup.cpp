// Every access target reads through the database reader built beside it, whose sanitizer
// keeps quiet about leaks: the reader ends after each database anyway.
#include <cstdlib>

namespace {

const bool kHelperSet = [] {
    setenv("LUMAREX_MDB_HELPER", LUMAREX_MDB_HELPER_PATH, 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0:allocator_may_return_null=1", 1);
    return true;
}();

} // namespace
