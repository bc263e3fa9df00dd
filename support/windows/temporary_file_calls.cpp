/*
 * Windows helpers for the temporary file logic: exclusive creation of a new empty file, deletion,
 * a free-space check, the system's temporary folder and clearing TMPDIR. Paths arrive as UTF-8 and
 * are widened for the wide Windows calls.
 */
#include "temporary_file_calls.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>

#include "support/windows/wide_text.h"
#include "windows/errno_of.h"

namespace bmpfx {

int CreateNewFile(const std::string& path) {
    const auto wide = WideFromUtf8(path.c_str());
    if (!wide) return ENOENT;
    const HANDLE file = CreateFileW(wide->c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CREATE_NEW fails when the name exists, which ErrnoOf reports as EEXIST, so a caller can
    // retry with another name.
    if (file == INVALID_HANDLE_VALUE) return ErrnoOf(GetLastError());
    CloseHandle(file);
    return 0;
}

void RemoveFile(const std::string& path) {
    if (const auto wide = WideFromUtf8(path.c_str())) DeleteFileW(wide->c_str());
}

bool HasRoom(const std::string& folder) {
    const auto wide = WideFromUtf8(folder.c_str());
    ULARGE_INTEGER available{};
    // When free space cannot be measured, the folder is taken to have room, so only a known zero
    // answers false.
    if (!wide || GetDiskFreeSpaceExW(wide->c_str(), &available, nullptr, nullptr) == 0) return true;
    return available.QuadPart > 0;
}

std::string SystemTemporaryFolder() {
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH) return ".";
    folder[length - 1] = L'\0';  // without its trailing backslash
    return Utf8FromWide(folder).value_or(".");
}

// TMPDIR is unset: the system's folder is the default.
void LeaveTmpdir() {
    // An empty value removes TMPDIR from the runtime's environment.
    _putenv_s("TMPDIR", "");
}

}  // namespace bmpfx
