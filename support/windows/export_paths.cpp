#include "support/export_paths.h"

#include <string>

#include "support/windows/wide_text.h"

namespace bmpfx {

// The arguments arrive as UTF-8, converted from the system's UTF-16.
void UseEnvironmentLocale() {}

std::optional<ExportPathText> ToExportPath(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    return WideFromUtf8(std::string(text).c_str());
}

}  // namespace bmpfx
