// Linked into every test program: the environment that tests and the programs they start rely on,
// whether the test runs under CTest or by hand. ORVEX_BUILD and ORVEX_SOURCE name the build and source
// trees; LANG gives the terminal library its UTF-8 glyphs.
#include <cstdlib>

namespace {

const bool kEnvironmentSet = [] {
    setenv("ORVEX_BUILD", ORVEX_BUILD_DIR, 0);
    setenv("ORVEX_SOURCE", ORVEX_SOURCE_DIR, 0);
    setenv("LANG", "C.UTF-8", 0);
    return true;
}();

}  // namespace
