/*
 * Returns strerror's text with its first letter lowercased, so "Permission denied" becomes
 * "permission denied".
 */
#include "support/system_error.h"

#include <cctype>
#include <cstring>

namespace bmpfx {

std::string SystemErrorText(int error) {
    std::string text = std::strerror(error);
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

}  // namespace bmpfx
