#include "failure.h"

#include <cerrno>
#include <cstring>

#include <pybind11/pybind11.h>

namespace bmpfx::python {

namespace py = pybind11;

Failure Failure::CannotWrite(const char* path) {
    const int error = errno;
    return Failure(Kind::kError, std::string("cannot write ") + path +
                                     (error != 0 ? std::string(": ") + std::strerror(error) : ""));
}

void Raise(const Failure& failure) {
    switch (failure.kind) {
        case Failure::Kind::kValue:
            throw py::value_error(failure.message);
        case Failure::Kind::kMemory:
            PyErr_SetString(PyExc_MemoryError, failure.message.c_str());
            throw py::error_already_set();
        case Failure::Kind::kSystem:
            // The subclass the number calls for: FileNotFoundError, IsADirectoryError...
            errno = failure.systemError;
            PyErr_SetFromErrnoWithFilename(PyExc_OSError, failure.message.c_str());
            throw py::error_already_set();
        case Failure::Kind::kError:
        case Failure::Kind::kDamaged:
        case Failure::Kind::kUnsupported:
            break;
    }
    const py::module_ errors = py::module_::import("bmpfx.errors");
    py::object type;
    py::object error;
    if (failure.kind == Failure::Kind::kDamaged) {
        type = errors.attr("DamagedFileError");
        error = type(failure.message, failure.part, failure.rowsArrived, failure.rows);
    } else if (failure.kind == Failure::Kind::kUnsupported) {
        type = errors.attr("UnsupportedFileError");
        error = type(failure.message);
    } else {
        type = errors.attr("Error");
        error = type(failure.message);
    }
    PyErr_SetObject(type.ptr(), error.ptr());
    throw py::error_already_set();
}

}  // namespace bmpfx::python
