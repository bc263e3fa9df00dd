#include "narrow_path.h"

#include <uchar.h>

#include <climits>
#include <cwchar>

#ifdef _WIN32
#include "support/windows/wide_text.h"
#endif

namespace bmpfx {

#ifdef _WIN32

std::optional<ExportPath> NarrowPath(const bmpfx_char16* wide) {
    if (wide == nullptr) return std::nullopt;
    return ExportPath{Utf8FromWide(wide).value_or(std::string()), AnsiFromWide(wide)};
}

#else

std::optional<ExportPath> NarrowPath(const bmpfx_char16* wide) {
    if (wide == nullptr) return std::nullopt;
    std::size_t length = 0;
    while (wide[length] != u'\0')
        ++length;

    // Room for the longest multibyte form of every unit, and the terminator.
    std::string narrow((length + 1) * MB_LEN_MAX, '\0');
    std::mbstate_t state{};
    std::size_t used = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const std::size_t written = c16rtomb(&narrow[used], wide[i], &state);
        if (written == static_cast<std::size_t>(-1)) return ExportPath{};
        used += written;
    }
    // A high surrogate left waiting for its partner cannot end a path.
    if (std::mbsinit(&state) == 0) return ExportPath{};
    narrow.resize(used);
    return ExportPath{narrow, narrow};
}

#endif

}  // namespace bmpfx
