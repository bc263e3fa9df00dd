// NumPy arrays of pixels, in and out. The package's arrays are uint8 of shape
// (height, width, 4), RGBA, rows from the top; callers may also give (height,
// width, 3), RGB, which reads with alpha 0 as a 24-bit file does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <pybind11/numpy.h>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/canvas/rgba.h>

namespace bmpfx::python {

namespace py = pybind11;

// Where a caller's array keeps its pixels. Taken with the interpreter's lock
// held; read without it, while the caller's array stays alive.
struct PixelView {
    const std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int channels = 4;
    py::ssize_t rowStride = 0;  // in bytes, any sign
    py::ssize_t pixelStride = 0;
    py::ssize_t channelStride = 0;

    const std::uint8_t* Pixel(int x, int y) const {
        return data + static_cast<py::ssize_t>(y) * rowStride +
               static_cast<py::ssize_t>(x) * pixelStride;
    }
};

// The view of a uint8 array of shape (h, w, 3) or (h, w, 4); raises
// TypeError or ValueError for any other, and for more pixels than an image
// may have.
PixelView ViewPixels(const py::array& array);

// Copies the pixels, row-major, into `out`; three channels give alpha 0.
void CopyPixels(const PixelView& view, Rgba* out);
void CopyPixels(const PixelView& view, BgraPixel* out);

// Stores row y of the pixels as a 24- or 32-bit file row stores it (blue,
// green, red and, at 32 bits, alpha), leaving the padding alone.
void StoreAsFileRow(const PixelView& view, int y, int depth, std::uint8_t* out);

// Reorders the blue-first pixels of `height` rows into red-first ones where
// they lie: the bytes of the vector then read r, g, b, a.
void SwapRedAndBlue(std::vector<BgraPixel>& pixels, int height);

// An image's pixels handed to NumPy without a copy: the array owns them.
// Each element is four bytes r, g, b, a.
template <typename Pixel>
py::array OwnedArray(std::vector<Pixel>&& pixels, int width, int height) {
    static_assert(sizeof(Pixel) == 4);
    auto owned = std::make_unique<std::vector<Pixel>>(std::move(pixels));
    const py::capsule base(owned.get(),
                           [](void* p) { delete static_cast<std::vector<Pixel>*>(p); });
    auto* const data = reinterpret_cast<std::uint8_t*>(owned.release()->data());
    const auto w = static_cast<py::ssize_t>(width);
    return py::array_t<std::uint8_t>({static_cast<py::ssize_t>(height), w, py::ssize_t{4}},
                                     {w * 4, py::ssize_t{4}, py::ssize_t{1}}, data, base);
}

// A palette as an (n, 4) RGBA array, or None when there is none.
py::object PaletteArray(const std::vector<BgraPixel>& palette);
// The entries of an (n, 3) or (n, 4) RGBA palette array.
std::vector<BgraPixel> PaletteEntries(const py::array& palette);

}  // namespace bmpfx::python
