#include "support/temporary_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "support/system_error.h"
#include "support/termination_signals.h"
#include "temporary_file_calls.h"
#include "unguessable_name.h"

namespace bmpfx {

TemporaryFile::~TemporaryFile() {
    if (!path_.empty()) {
        RemoveFile(path_);
        ForgetTemporaryFile(path_.c_str());
    }
}

int TemporaryFile::Create(const std::string& folder, const std::string& name) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        path_ = folder + "/." + name + "." + UnguessableSuffix() + ".tmp";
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
    const int error = Create(folder, name);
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
