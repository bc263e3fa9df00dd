// Why a call of the package gave no result, carried out of the code that runs
// with the interpreter's lock released and raised as a Python exception once
// it is held again.
#pragma once

#include <string>
#include <utility>

namespace bmpfx::python {

struct Failure {
    enum class Kind {
        kError,        // bmpfx.Error
        kDamaged,      // bmpfx.DamagedFileError
        kUnsupported,  // bmpfx.UnsupportedFileError
        kValue,        // ValueError: an operand the operation refuses
        kMemory,       // MemoryError
        kSystem,       // OSError of the system's error number, naming the file
    };
    Failure(Kind kind, std::string message) : kind(kind), message(std::move(message)) {}
    static Failure Damaged(std::string message, std::string part, int rowsArrived, int rows) {
        Failure failure(Kind::kDamaged, std::move(message));
        failure.part = std::move(part);
        failure.rowsArrived = rowsArrived;
        failure.rows = rows;
        return failure;
    }
    // `path` could not be opened or read: `error` is the system's error number.
    static Failure System(int error, std::string path) {
        Failure failure(Kind::kSystem, std::move(path));
        failure.systemError = error;
        return failure;
    }

    // `path` could not be written: the message names the system's reason
    // when errno holds one.
    static Failure CannotWrite(const char* path);

    Kind kind;
    std::string message;
    // A damaged file: the part it ends in and the rows that arrived of `rows`.
    std::string part;
    int rowsArrived = 0;
    int rows = 0;
    // A system failure: the error number; `message` is the file's name.
    int systemError = 0;
};

// Raises the failure as its Python exception (the classes of bmpfx._errors).
// Needs the interpreter's lock.
[[noreturn]] void Raise(const Failure& failure);

}  // namespace bmpfx::python
