// The camera raw previews are located by the lumarex-raw helper built beside the targets.
#include <cstdlib>

namespace {

const bool kHelperSet = [] {
    setenv("LUMAREX_RAW_HELPER", LUMAREX_RAW_HELPER_PATH, 1);
    // LibRaw's own leaks at the helper's exit are no answer of its.
    setenv("ASAN_OPTIONS", "detect_leaks=0:allocator_may_return_null=1", 1);
    return true;
}();

} // namespace
