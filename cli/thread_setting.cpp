/*
 * Checks BMPFX_THREADS against the toolkit's bounds and warns once on standard error when it is
 * set to anything else, naming the count ThreadCount gives instead.
 */
#include "thread_setting.h"

#include <cstdio>
#include <cstdlib>

#include <bmpfx/parallel/threads.h>

#include "pipeline/numbers.h"

namespace bmpfx::cli {

void WarnAboutThreadSetting() {
    // The toolkit's own bounds for the setting.
    constexpr int kFewest = 1;
    constexpr int kMost = 256;
    const char* value = std::getenv("BMPFX_THREADS");
    // An unset or empty variable stays silent.
    if (value == nullptr || *value == '\0') return;
    const auto count = ParseInt(value);
    if (count && *count >= kFewest && *count <= kMost) return;
    std::fprintf(stderr,
                 "bmpfx: warning: BMPFX_THREADS=%s is not a whole number from %d to %d; "
                 "using %d (one per processor)\n",
                 value, kFewest, kMost, ThreadCount());
}

}  // namespace bmpfx::cli
