// bmpfx._bmpfx: the native half of the Python package. The Python half
// (bmpfx/__init__.py) gives it its shape; each function here checks its
// arguments with the interpreter's lock held, then decodes, encodes or runs
// effects with the lock released.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <bmpfx/bmp/wide_reader.h>
#include <bmpfx/parallel/threads.h>
#include <bmpfx/version.h>

#include "codec.h"
#include "failure.h"
#include "image_operations.h"
#include "operation_words.h"
#include "pixel_arrays.h"
#include "random_lock.h"
#include "support/memory_reuse.h"

namespace bmpfx::python {
namespace {

namespace py = pybind11;
using namespace pybind11::literals;

// The value of a result, or its failure raised.
template <typename T>
T Take(std::variant<T, Failure>&& result) {
    // Raise never returns, so the get below runs only on a value.
    if (auto* failure = std::get_if<Failure>(&result)) Raise(*failure);
    return std::move(std::get<T>(result));
}

Resolution ToResolution(const std::pair<int, int>& resolution) {
    return Resolution{resolution.first, resolution.second};
}

py::tuple ToTuple(Pixels&& result) {
    // Width and height are copied before the pixels move, since the order in which the arguments
    // of make_tuple are evaluated is not fixed.
    const int width = result.width;
    const int height = result.height;
    const Resolution resolution = result.resolution;
    return py::make_tuple(OwnedArray(std::move(result.pixels), width, height),
                          py::make_tuple(resolution.x, resolution.y));
}

OperationChain ParseChain(const std::vector<std::string>& words, bool allowTruncated) {
    std::string problem;
    auto chain = OperationChain::Parse(words, allowTruncated, problem);
    // Raised with the interpreter's lock held, as ValueError carrying the program's reason for the
    // first bad word.
    if (!chain) Raise(Failure(Failure::Kind::kValue, problem));
    return std::move(*chain);
}

// What the wide reader says of a file, under the names of `bmpfx info --json`.
py::dict ReportFields(const BmpReadReport& report) {
    py::dict fields("header"_a = DescribeHeader(report),
                    "compression"_a = DescribeCompression(report), "width"_a = report.width,
                    "height"_a = report.height, "bitsPerPixel"_a = report.bitsPerPixel,
                    "topDown"_a = report.topDown);
    // The key is present only for a file that has masks.
    if (report.hasMasks) {
        fields["masks"] = std::vector<std::uint32_t>(report.masks.begin(), report.masks.end());
    }
    fields["paletteEntries"] = report.paletteEntries;
    fields["strictReaderAccepts"] = report.strictReaderAccepts;
    fields["damaged"] = report.Damaged();
    fields["rowsArrived"] = report.rowsArrived;
    // None for a file that is not damaged, so the key is always present.
    fields["reason"] = report.Damaged() ? py::object(py::str(DescribeDamage(report))) : py::none();
    return fields;
}

py::tuple ToTuple(Decoded&& decoded) {
    const int width = decoded.width;
    const int height = decoded.height;
    // The tuple is (pixels, depth, palette, (x, y), report fields, head bytes).
    return py::make_tuple(
        OwnedArray(std::move(decoded.pixels), width, height), decoded.depth,
        PaletteArray(decoded.palette), py::make_tuple(decoded.resolution.x, decoded.resolution.y),
        ReportFields(decoded.report),
        py::bytes(reinterpret_cast<const char*>(decoded.head.data()), decoded.head.size()));
}

py::tuple ReadImage(const py::buffer& data, bool allowTruncated, std::int64_t maxPixels) {
    const py::buffer_info info = data.request();
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(info.ptr),
                                              static_cast<std::size_t>(info.size * info.itemsize));
    // A placeholder the block always overwrites, since the variant needs a value before the lock
    // is released.
    std::variant<Decoded, Failure> result = Failure(Failure::Kind::kError, "");
    {
        // Only Decode runs unlocked; the Python objects are built after the lock returns at the
        // end of the block.
        const py::gil_scoped_release unlocked;
        result = Decode(bytes, ReadOptions{maxPixels, allowTruncated});
    }
    return ToTuple(Take(std::move(result)));
}

py::tuple ReadImageFile(const std::string& path, bool allowTruncated, std::int64_t maxPixels) {
    std::variant<Decoded, Failure> result = Failure(Failure::Kind::kError, "");
    {
        const py::gil_scoped_release unlocked;
        result = DecodeFile(path.c_str(), ReadOptions{maxPixels, allowTruncated});
    }
    return ToTuple(Take(std::move(result)));
}

EncodeRequest MakeEncodeRequest(const py::array& pixels, int depth, const py::object& palette,
                                const std::pair<int, int>& resolution) {
    // ViewPixels runs with the lock held, since it reads the Python array.
    EncodeRequest request{ViewPixels(pixels), depth, std::nullopt, ToResolution(resolution)};
    // None keeps the depth's default palette; anything else must cast to an array, or pybind11
    // raises.
    if (!palette.is_none()) request.palette = PaletteEntries(palette.cast<py::array>());
    return request;
}

void EncodeFile(const std::string& path, const py::array& pixels, int depth,
                const py::object& palette, const std::pair<int, int>& resolution) {
    const EncodeRequest request = MakeEncodeRequest(pixels, depth, palette, resolution);
    std::optional<Failure> failure;
    {
        const py::gil_scoped_release unlocked;
        // The request's pixel view points into the caller's array, which the argument keeps alive
        // through the call.
        failure = EncodeToFile(request, path.c_str());
    }
    if (failure) Raise(*failure);
}

py::bytes EncodeBytes(const py::array& pixels, int depth, const py::object& palette,
                      const std::pair<int, int>& resolution) {
    const EncodeRequest request = MakeEncodeRequest(pixels, depth, palette, resolution);
    // Default-constructed, it holds an empty EncodedFile until the block fills it.
    std::variant<EncodedFile, Failure> result;
    {
        const py::gil_scoped_release unlocked;
        result = EncodeToMemory(request);
    }
    const EncodedFile file = Take(std::move(result));
    // py::bytes copies the bytes; the EncodedFile then frees the C library's buffer with
    // std::free.
    return py::bytes(file.bytes.get(), file.size);
}

void CheckWords(const std::vector<std::string>& words, bool allowTruncated) {
    // The chain is parsed only for its errors and then discarded.
    ParseChain(words, allowTruncated);
}

py::tuple ApplyWords(const py::array& pixels, const std::pair<int, int>& resolution,
                     const std::vector<std::string>& words, bool allowTruncated,
                     bool restartRandom) {
    // Parsed with the lock held, because a bad word is raised through Raise, which needs it.
    const OperationChain chain = ParseChain(words, allowTruncated);
    const PixelView view = ViewPixels(pixels);
    std::variant<Pixels, Failure> result;
    {
        const py::gil_scoped_release unlocked;
        result = Apply(view, ToResolution(resolution), chain, restartRandom);
    }
    return ToTuple(Take(std::move(result)));
}

void ApplyFile(const std::string& in, const std::string& out, const std::vector<std::string>& words,
               int depth, bool allowTruncated, bool restartRandom) {
    // Checked before the chain is parsed, so a bad depth is reported first; the message names 1, 4
    // and 8 as the indexed depths.
    if (!IsIndexedDepth(depth) && depth != 16 && depth != 24 && depth != 32) {
        throw py::value_error("depth must be 1, 4, 8, 16, 24 or 32, not " + std::to_string(depth));
    }
    const OperationChain chain = ParseChain(words, allowTruncated);
    std::optional<Failure> failure;
    {
        const py::gil_scoped_release unlocked;
        failure = ApplyToFile(in.c_str(), out.c_str(), chain, depth, allowTruncated, restartRandom);
    }
    if (failure) Raise(*failure);
}

py::tuple Fun(const py::array& pixels, int mode) {
    // Checked here, so Distort only ever sees mode 0, 1 or 2.
    if (mode < 0 || mode > 2) {
        throw py::value_error("the mode must be 0, 1 or 2, not " + std::to_string(mode));
    }
    const PixelView view = ViewPixels(pixels);
    std::variant<Pixels, Failure> result;
    {
        const py::gil_scoped_release unlocked;
        result = Distort(view, mode);
    }
    return ToTuple(Take(std::move(result)));
}

py::tuple Noise(const py::array& pixels, const std::pair<int, int>& resolution, double amount) {
    // The negated test catches NaN as well as negatives, and the upper bound catches infinity:
    // nan, -1 and inf are refused, 0 and 0.5 pass.
    if (!(amount >= 0) || amount > 1e308) {
        throw py::value_error("the amount must be a finite number of 0 or more, not " +
                              std::string(py::str(py::float_(amount))));
    }
    const PixelView view = ViewPixels(pixels);
    std::variant<Pixels, Failure> result;
    {
        const py::gil_scoped_release unlocked;
        result = AddNoise(view, ToResolution(resolution), amount);
    }
    return ToTuple(Take(std::move(result)));
}

py::array PastePixels(const py::array& source, const py::array& destination, int x, int y,
                      const std::optional<std::array<int, 4>>& from,
                      const std::optional<std::array<int, 3>>& transparent) {
    PasteRequest request{ViewPixels(source), ViewPixels(destination), x, y, from, std::nullopt};
    // Equal bounds are allowed: {3, 3, 0, 0} pastes the single pixel at column 3 of row 0.
    if (from && ((*from)[0] > (*from)[1] || (*from)[2] > (*from)[3])) {
        throw py::value_error("rect: left must not exceed right, nor row_a row_b");
    }
    if (transparent) {
        for (const int channel : *transparent) {
            if (channel < 0 || channel > 255) {
                throw py::value_error("transparent: each channel is 0 to 255");
            }
        }
        // The caller gives red, green, blue; the pixel is stored blue first, so (10, 20, 30)
        // becomes {30, 20, 10, 0}.
        request.transparent = BgraPixel{static_cast<std::uint8_t>((*transparent)[2]),
                                        static_cast<std::uint8_t>((*transparent)[1]),
                                        static_cast<std::uint8_t>((*transparent)[0]), 0};
    }
    std::variant<std::vector<BgraPixel>, Failure> result;
    {
        const py::gil_scoped_release unlocked;
        result = Paste(request);
    }
    // The result has the destination's size, since the source is pasted into a copy of the
    // destination.
    return OwnedArray(Take(std::move(result)), request.destination.width,
                      request.destination.height);
}

void ResetRandom() {
    // The interpreter's lock is released first, so other Python threads run while this waits for a
    // chain that may hold the random lock for its whole run.
    const py::gil_scoped_release unlocked;
    const auto random = LockRandom();
    RestartRandom(random);
}

}  // namespace

// Each function is registered under the keyword names given with _a, which keyword calls from the
// Python half must use.
PYBIND11_MODULE(_bmpfx, module) {
    module.doc() = "The native half of bmpfx; use the package bmpfx.";
    module.attr("__version__") = BMPFX_VERSION_STRING;
    module.def("decode", &ReadImage, "data"_a, "allow_truncated"_a, "max_pixels"_a);
    module.def("decode_file", &ReadImageFile, "path"_a, "allow_truncated"_a, "max_pixels"_a);
    module.def("encode_file", &EncodeFile, "path"_a, "pixels"_a, "depth"_a, "palette"_a,
               "resolution"_a);
    module.def("encode_bytes", &EncodeBytes, "pixels"_a, "depth"_a, "palette"_a, "resolution"_a);
    module.def("check_words", &CheckWords, "words"_a, "allow_truncated"_a);
    module.def("apply", &ApplyWords, "pixels"_a, "resolution"_a, "words"_a, "allow_truncated"_a,
               "restart_random"_a);
    module.def("apply_file", &ApplyFile, "input"_a, "output"_a, "words"_a, "depth"_a,
               "allow_truncated"_a, "restart_random"_a);
    module.def("fun", &Fun, "pixels"_a, "mode"_a);
    module.def("noise", &Noise, "pixels"_a, "resolution"_a, "amount"_a);
    module.def("paste", &PastePixels, "source"_a, "destination"_a, "x"_a, "y"_a, "rect"_a,
               "transparent"_a);
    module.def("reset_random", &ResetRandom);
    module.def("reuse_freed_memory", [] { ReuseFreedMemory(); });
    module.def(
        "set_threads", [](int count) { SetThreadCount(count); }, "count"_a);
    module.def("thread_count", [] { return ThreadCount(); });
}

}  // namespace bmpfx::python
