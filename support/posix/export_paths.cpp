#include "support/export_paths.h"

#include <langinfo.h>
#include <uchar.h>

#include <clocale>
#include <cstring>
#include <cwchar>

namespace bmpfx {

void UseEnvironmentLocale() {
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}

std::optional<ExportPathText> ToExportPath(std::string_view text) {
    ExportPathText wide;
    std::mbstate_t state{};
    const char* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        char16_t unit = 0;
        const std::size_t used = mbrtoc16(&unit, next, left, &state);
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
            return std::nullopt;
        }
        if (used == 0) return std::nullopt;  // an embedded NUL cannot be in a path
        wide.push_back(unit);
        // (size_t)-3: the second half of a surrogate pair, from no new input.
        if (used != static_cast<std::size_t>(-3)) {
            next += used;
            left -= used;
        }
    }
    // The low surrogate of a pair may still be waiting.
    char16_t unit = 0;
    if (mbrtoc16(&unit, next, 0, &state) == static_cast<std::size_t>(-3)) wide.push_back(unit);
    return wide;
}

}  // namespace bmpfx
