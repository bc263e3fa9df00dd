// The program's entry point on Windows: UTF-16 arguments, passed on as the
// toolkit's UTF-8 text, and standard streams in binary mode, so that an image
// read from or written to "-" keeps every byte.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/program_entry.h"
#include "support/windows/wide_text.h"

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> words;
    words.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) {
        const auto utf8 = bmpfx::Utf8FromWide(argv[i]);
        if (!utf8) {
            std::fprintf(stderr, "bmpfx: argument %d is not valid UTF-16 text\n", i);
            return 2;
        }
        words.push_back(*utf8);
    }
    std::vector<char*> pointers;
    pointers.reserve(words.size() + 1);
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return bmpfx::ProgramMain(argc, pointers.data());
}
