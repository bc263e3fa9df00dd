/*
 * Creates an empty, uniquely named file for output to be written into, registering its path so a
 * termination handler can delete it. The destructor deletes it unless Keep() was called. Names
 * take the form "." + name + "." + a random suffix + ".tmp" in the chosen folder, and
 * CreateInTemporaryFolder prefers TMPDIR, falling back to the system's folder.
 */
#include "support/temporary_file.h"

#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "support/system_error.h"
#include "support/termination_signals.h"
#include "support/windows/wide_text.h"
#include "unguessable_name.h"
#include "windows/errno_of.h"

namespace bmpfx {
namespace {

void Remove(const std::string& path) {
    if (const auto wide = WideFromUtf8(path.c_str())) DeleteFileW(wide->c_str());
}

// The system's folder for temporary files (TMP, TEMP, or the profile's).
std::string SystemTemporaryFolder() {
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    // Zero means failure and a length above MAX_PATH means the buffer was too small; in both cases
    // the current folder is used.
    if (length == 0 || length > MAX_PATH) return ".";
    // The length counts characters without the terminator, so the trailing backslash sits at
    // length - 1.
    folder[length - 1] = L'\0';  // without its trailing backslash
    return Utf8FromWide(folder).value_or(".");
}

}  // namespace

// Only a path still held is removed: Keep() and a failed Create leave path_ empty.
TemporaryFile::~TemporaryFile() {
    if (!path_.empty()) {
        Remove(path_);
        ForgetTemporaryFile(path_.c_str());
    }
}

int TemporaryFile::Create(const std::string& folder, const std::string& name) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        path_ = folder + "/." + name + "." + UnguessableSuffix() + ".tmp";
        // Registered before the file exists, so a Ctrl-C between creation and return still finds
        // it to delete.
        RegisterTemporaryFile(path_.c_str());
        const auto wide = WideFromUtf8(path_.c_str());
        const HANDLE file =
            wide ? CreateFileW(wide->c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)
                 : INVALID_HANDLE_VALUE;
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return 0;
        }
        // A name already taken (EEXIST) tries a fresh suffix, up to 16 times; any other error
        // returns at once with path_ empty.
        const int error = wide ? ErrnoOf(GetLastError()) : ENOENT;
        ForgetTemporaryFile(path_.c_str());
        path_.clear();
        if (error != EEXIST) return error;
    }
    return EEXIST;
}

// TMPDIR, when it is set, as on other systems; otherwise the system's folder.
int TemporaryFile::CreateInTemporaryFolder(const std::string& name) {
    const char* folder = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    if (folder == nullptr || *folder == '\0') return Create(SystemTemporaryFolder(), name);
    const int error = Create(folder, name);
    if (error == 0) return 0;
    const std::string fallback = SystemTemporaryFolder();
    std::fprintf(stderr, "bmpfx: warning: TMPDIR=%s cannot take a temporary file (%s); using %s\n",
                 folder, SystemErrorText(error).c_str(), fallback.c_str());
    // Once is enough: later files of this run go to the system's folder at once.
    _putenv_s("TMPDIR", "");
    return Create(fallback, name);
}

void TemporaryFile::Keep() {
    // The path is unregistered and cleared, so neither the destructor nor a termination handler
    // deletes the file.
    ForgetTemporaryFile(path_.c_str());
    path_.clear();
}

}  // namespace bmpfx
