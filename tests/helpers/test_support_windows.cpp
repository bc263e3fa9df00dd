// The test helpers that meet the system: Windows. Names are UTF-8, as the
// toolkit's are.
#include <windows.h>

#include <filesystem>
#include <random>
#include <stdexcept>

#include "helpers/test_support.h"
#include "support/windows/command_line.h"
#include "support/windows/error_text.h"
#include "support/windows/wide_text.h"

namespace bmpfx::testing {
namespace {

// A string that is not valid UTF-8 becomes the empty wide string.
std::wstring Wide(const std::string& utf8) {
    return WideFromUtf8(utf8.c_str()).value_or(std::wstring());
}

// Closes the handle at scope exit and skips both INVALID_HANDLE_VALUE, which is what CreateFileW
// returns on failure, and null.
struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE && h != nullptr) CloseHandle(h);
    }
};

HANDLE InheritableFile(const std::wstring& path, DWORD access, DWORD disposition) {
    // bInheritHandle is TRUE so the child, created with handle inheritance on, can use these
    // handles as its standard streams.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

TempDir::TempDir() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Tries random names up to 100 times; create_directory returns false when the name already
        // exists.
        const std::filesystem::path candidate = base / ("bmpfx-test-" + std::to_string(entropy()));
        if (std::filesystem::create_directory(candidate)) {
            // The generic form uses forward slashes, which matches File's "/" joins, and keeps the
            // name as UTF-8 bytes.
            const std::u8string utf8 = candidate.generic_u8string();
            path_.assign(utf8.begin(), utf8.end());
            return;
        }
    }
    throw std::runtime_error("no temporary folder");
}

bool FileExists(const std::string& path) {
    return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

ProgramResult RunProgram(const std::vector<std::string>& argv) {
    TempDir capture;
    const std::string outPath = capture.File("stdout");
    const std::string errPath = capture.File("stderr");
    ProgramResult result;
    {
        // The enclosing scope closes all three inherited handles before the capture files are read
        // back.
        Handle in{InheritableFile(L"NUL", GENERIC_READ, OPEN_EXISTING)};
        Handle out{InheritableFile(Wide(outPath), GENERIC_WRITE, CREATE_ALWAYS)};
        Handle err{InheritableFile(Wide(errPath), GENERIC_WRITE, CREATE_ALWAYS)};
        // CreateProcessW may write into its command line, so the line is kept in a mutable
        // wstring.
        std::wstring line = CommandLineOf(argv);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = in.h;
        startup.hStdOutput = out.h;
        startup.hStdError = err.h;
        PROCESS_INFORMATION process{};
        const std::wstring program = Wide(argv.at(0));
        // The program is passed as an explicit path, and TRUE lets the child inherit the standard
        // handles.
        if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                           nullptr, &startup, &process) == 0) {
            // No exit code: the reason stands where the program's messages would.
            result.err = "cannot start " + argv.at(0) + ": " + WindowsErrorText(GetLastError());
            return result;
        }
        // Only the process handle is needed, for the wait and the exit code.
        CloseHandle(process.hThread);
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hProcess);
        // exit(-1) ends with 0xFFFFFFFF, which a POSIX shell sees as 255.
        result.exitCode = static_cast<int>(code >= 0xFFFFFF00u ? code & 0xFF : code);
    }
    const Bytes out = ReadFileBytes(outPath);
    const Bytes err = ReadFileBytes(errPath);
    result.out.assign(out.begin(), out.end());
    result.err.assign(err.begin(), err.end());
    return result;
}

}  // namespace bmpfx::testing
