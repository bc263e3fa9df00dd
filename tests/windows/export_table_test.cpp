// bmpfx.dll's export table: BMPNoise at ordinal 1, BMPFun at ordinal 2, by
// name as well, and nothing else.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>

#include "helpers/test_support.h"
#include "support/windows/wide_text.h"

namespace bmpfx::testing {
namespace {

struct Library {
    HMODULE module = nullptr;
    explicit Library(const char* path)
        : module(LoadLibraryW(WideFromUtf8(path).value_or(std::wstring()).c_str())) {}
    ~Library() {
        if (module != nullptr) FreeLibrary(module);
    }
    // Copying is deleted so the module is freed only once.
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

// The loaded image's export directory, read as the loader reads it.
template <typename T>
const T* At(HMODULE module, DWORD rva) {
    // A module handle is the base address of the loaded image, so an RVA is an offset from it.
    return reinterpret_cast<const T*>(reinterpret_cast<const BYTE*>(module) + rva);
}

TEST(ExportTable, HoldsExactlyBmpNoiseAtOneAndBmpFunAtTwo) {
    const Library library(BMPFX_SHARED_LIBRARY_PATH);
    ASSERT_NE(library.module, nullptr) << BMPFX_SHARED_LIBRARY_PATH;
    const auto* dos = At<IMAGE_DOS_HEADER>(library.module, 0);
    // e_lfanew is the offset of the NT headers from the DOS header.
    const auto* nt = At<IMAGE_NT_HEADERS>(library.module, static_cast<DWORD>(dos->e_lfanew));
    const IMAGE_DATA_DIRECTORY& entry =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    // A zero RVA means the image has no export directory.
    ASSERT_NE(entry.VirtualAddress, 0u);
    const auto* exports = At<IMAGE_EXPORT_DIRECTORY>(library.module, entry.VirtualAddress);

    EXPECT_EQ(std::string(At<char>(library.module, exports->Name)), "bmpfx.dll");
    // This also requires that no export exists without a name beyond the two.
    EXPECT_EQ(exports->NumberOfFunctions, 2u);
    std::map<std::string, DWORD> ordinals;
    const auto* names = At<DWORD>(library.module, exports->AddressOfNames);
    const auto* indices = At<WORD>(library.module, exports->AddressOfNameOrdinals);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        ordinals[At<char>(library.module, names[i])] = exports->Base + indices[i];
    // Map equality also rejects any extra named export.
    EXPECT_EQ(ordinals, (std::map<std::string, DWORD>{{"BMPNoise", 1}, {"BMPFun", 2}}));
}

}  // namespace
}  // namespace bmpfx::testing
