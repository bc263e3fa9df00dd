#include "support/temporary_file.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "support/system_error.h"
#include "support/termination_signals.h"
#include "temporary_file_calls.h"
#include "unguessable_name.h"

namespace bmpfx {
namespace {

// The most bytes of the name kept in ".NAME.<24 hex>.tmp": with the 30 bytes
// around it the whole stays within the 255 that file systems allow.
constexpr std::size_t kMaxStemBytes = 225;

// The name, or its first bytes when it is too long, cut at the start of a
// UTF-8 character.
std::string StemOf(const std::string& name) {
    if (name.size() <= kMaxStemBytes) return name;
    std::size_t end = kMaxStemBytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

}  // namespace

TemporaryFile::~TemporaryFile() {
    if (!path_.empty()) {
        RemoveFile(path_);
        ForgetTemporaryFile(path_.c_str());
    }
}

int TemporaryFile::Create(const std::string& folder, const std::string& name) {
    const std::string stem = StemOf(name);
    for (int attempt = 0; attempt < 16; ++attempt) {
        path_ = folder + "/." + stem + "." + UnguessableSuffix() + ".tmp";
        RegisterTemporaryFile(path_.c_str());
        const int error = CreateNewFile(path_);
        if (error == 0) return 0;
        ForgetTemporaryFile(path_.c_str());
        path_.clear();
        if (error != EEXIST) return error;
    }
    return EEXIST;
}

int TemporaryFile::CreateInTemporaryFolder(const std::string& name) {
    const char* folder = std::getenv("TMPDIR");
    if (folder == nullptr || *folder == '\0') return Create(SystemTemporaryFolder(), name);
    int error = Create(folder, name);
    // A file system with no room left takes the empty file but not the image.
    if (error == 0 && !HasRoom(folder)) {
        RemoveFile(path_);
        ForgetTemporaryFile(path_.c_str());
        path_.clear();
        error = ENOSPC;
    }
    if (error == 0) return 0;
    const std::string fallback = SystemTemporaryFolder();
    std::fprintf(stderr, "bmpfx: warning: TMPDIR=%s cannot take a temporary file (%s); using %s\n",
                 folder, SystemErrorText(error).c_str(), fallback.c_str());
    // Once is enough: later files of this run go to the system's folder at once.
    LeaveTmpdir();
    return Create(fallback, name);
}

void TemporaryFile::Keep() {
    ForgetTemporaryFile(path_.c_str());
    path_.clear();
}

}  // namespace bmpfx
