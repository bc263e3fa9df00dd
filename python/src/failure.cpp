/*
 * Turns a Failure into the Python exception its kind calls for, and builds the message of a failed
 * write from errno. The value, memory and system kinds map to built-in exceptions and raise at
 * once; the toolkit's own kinds look their classes up in bmpfx._errors when raised, so that module
 * must import whenever Raise runs. Every path sets the interpreter's error indicator and throws
 * py::error_already_set, which pybind11 turns back into that pending exception.
 */
#include "failure.h"

#include <cerrno>
#include <cstring>

#include <pybind11/pybind11.h>

namespace bmpfx::python {

namespace py = pybind11;

Failure Failure::CannotWrite(const char* path) {
    // Read once, before anything else can overwrite it; an errno of 0 leaves the message as just
    // "cannot write PATH".
    const int error = errno;
    return Failure(Kind::kError, std::string("cannot write ") + path +
                                     (error != 0 ? std::string(": ") + std::strerror(error) : ""));
}

namespace {

// The message as text. A file name in it that is not UTF-8 keeps its bytes
// as the interpreter keeps such names (os.fsdecode), rather than failing.
py::str Text(const std::string& message) {
    // With surrogateescape, each byte that is not valid UTF-8 becomes a lone surrogate instead of
    // an error; decoding can still fail, for instance on memory, and then the pending error is
    // raised.
    PyObject* const text = PyUnicode_DecodeUTF8(
        message.data(), static_cast<Py_ssize_t>(message.size()), "surrogateescape");
    if (text == nullptr) throw py::error_already_set();
    // The new reference from PyUnicode_DecodeUTF8 passes to the py::str, which releases it when it
    // goes.
    return py::reinterpret_steal<py::str>(text);
}

}  // namespace

void Raise(const Failure& failure) {
    switch (failure.kind) {
        case Failure::Kind::kValue:
            PyErr_SetObject(PyExc_ValueError, Text(failure.message).ptr());
            throw py::error_already_set();
        case Failure::Kind::kMemory:
            PyErr_SetObject(PyExc_MemoryError, Text(failure.message).ptr());
            throw py::error_already_set();
        case Failure::Kind::kSystem:
            // The subclass the number calls for: FileNotFoundError, IsADirectoryError...
            errno = failure.systemError;
            // The message holds the file's name, so the exception's filename is the path.
            PyErr_SetFromErrnoWithFilename(PyExc_OSError, failure.message.c_str());
            throw py::error_already_set();
        case Failure::Kind::kError:
        case Failure::Kind::kDamaged:
        case Failure::Kind::kUnsupported:
            break;
    }
    // Imported at each raise of the remaining kinds; if the import fails, pybind11 throws with the
    // import's own error instead.
    const py::module_ errors = py::module_::import("bmpfx._errors");
    py::object type;
    py::object error;
    if (failure.kind == Failure::Kind::kDamaged) {
        type = errors.attr("DamagedFileError");
        // DamagedFileError takes message, part, rows arrived and rows, in that order.
        error = type(Text(failure.message), failure.part, failure.rowsArrived, failure.rows);
    } else if (failure.kind == Failure::Kind::kUnsupported) {
        type = errors.attr("UnsupportedFileError");
        error = type(Text(failure.message));
    } else {
        type = errors.attr("Error");
        error = type(Text(failure.message));
    }
    PyErr_SetObject(type.ptr(), error.ptr());
    throw py::error_already_set();
}

}  // namespace bmpfx::python
