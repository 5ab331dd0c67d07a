// Linked into the test, benchmark and fuzz programs: their content lookups read the checkout's
// content folder unless a test points them at fixtures.
#include "platform/core/Asset.h"

namespace {
[[maybe_unused]] const bool g_contentRootSet = [] {
    Engine::Assets::SetContentRoot(HARNVIK_SOURCE_DIR "/content");
    return true;
}();
}  // namespace
