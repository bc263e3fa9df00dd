/*
 * Moves pixels between callers' NumPy uint8 arrays and the toolkit's pixel buffers and palettes.
 * ViewPixels checks an array's dtype, shape and size, then records its base pointer and byte
 * strides in a PixelView. CopyPixels and StoreAsFileRow read through that view. For tightly packed
 * RGBA they take a memcpy or block store, and otherwise go pixel by pixel. SwapRedAndBlue reorders
 * finished buffers in place, and PaletteArray and PaletteEntries convert palettes between
 * BgraPixel vectors and (n, 4) or (n, 3) arrays.
 */
#include "pixel_arrays.h"

#include <bit>
#include <climits>
#include <cstring>

#include <bmpfx/bmp/read_result.h>

#include "bmp/file_rows.h"
#include "parallel/for_each_range.h"

namespace bmpfx::python {
namespace {

// Calls store(x, r, g, b, a) for each pixel of row y.
template <typename Store>
void ForEachPixelOfRow(const PixelView& view, int y, Store store) {
    // p steps by pixelStride from column 0 of row y, so negative or gapped strides work. The
    // channels of a pixel lie c bytes apart.
    const std::uint8_t* p = view.Pixel(0, y);
    const py::ssize_t c = view.channelStride;
    if (view.channels == 4) {
        for (int x = 0; x < view.width; ++x, p += view.pixelStride)
            store(x, p[0], p[c], p[2 * c], p[3 * c]);
    } else {
        // Three-channel arrays give alpha 0, as a 24-bit file does.
        for (int x = 0; x < view.width; ++x, p += view.pixelStride)
            store(x, p[0], p[c], p[2 * c], std::uint8_t{0});
    }
}

bool Packed(const PixelView& view) {
    // The row stride is not checked, because callers handle one row at a time.
    return view.channels == 4 && view.channelStride == 1 && view.pixelStride == 4;
}

}  // namespace

PixelView ViewPixels(const py::array& array) {
    if (!array.dtype().is(py::dtype::of<std::uint8_t>())) {
        throw py::type_error("pixels must be a uint8 array, not " +
                             std::string(py::str(array.dtype())));
    }
    // shape(2) is read only once ndim is known to be 3.
    if (array.ndim() != 3 || (array.shape(2) != 3 && array.shape(2) != 4)) {
        throw py::value_error(
            "pixels must have the shape (height, width, 3) or (height, width, 4), not " +
            std::string(py::str(array.attr("shape"))));
    }
    if (array.shape(0) < 1 || array.shape(1) < 1) {
        throw py::value_error("an image needs at least one row and one column");
    }
    // Each side is held to INT_MAX before the casts to int below.
    if (array.shape(0) > INT_MAX || array.shape(1) > INT_MAX ||
        array.shape(0) * array.shape(1) > kMaxPixels) {
        throw py::value_error("the image has more pixels than bmpfx takes (2^28)");
    }
    PixelView view;
    view.data = static_cast<const std::uint8_t*>(array.data());
    view.height = static_cast<int>(array.shape(0));
    view.width = static_cast<int>(array.shape(1));
    view.channels = static_cast<int>(array.shape(2));
    // Strides are in bytes and may be negative, for example in a flipped view.
    view.rowStride = array.strides(0);
    view.pixelStride = array.strides(1);
    view.channelStride = array.strides(2);
    return view;
}

void CopyPixels(const PixelView& view, Rgba* out) {
    const auto width = static_cast<std::size_t>(view.width);
    // `out` must hold height x width elements. Each range writes only its own rows of `out`, so
    // the ranges never overlap.
    ForEachRowRange(view.height, view.width, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            Rgba* row = out + static_cast<std::size_t>(y) * width;
            // Packed rows already hold r, g, b, a, so width x sizeof(Rgba) bytes copy straight
            // across.
            if (Packed(view)) {
                std::memcpy(row, view.Pixel(0, y), width * sizeof(Rgba));
                continue;
            }
            ForEachPixelOfRow(
                view, y,
                [row](int x, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
                    row[x] = Rgba{r, g, b, a};
                });
        }
    });
}

// There is no packed shortcut here, because blue-first order always needs each pixel reordered.
void CopyPixels(const PixelView& view, BgraPixel* out) {
    const auto width = static_cast<std::size_t>(view.width);
    ForEachRowRange(view.height, view.width, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            BgraPixel* row = out + static_cast<std::size_t>(y) * width;
            ForEachPixelOfRow(
                view, y,
                [row](int x, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
                    row[x] = BgraPixel{b, g, r, a};
                });
        }
    });
}

// `out` needs width x depth / 8 bytes.
void StoreAsFileRow(const PixelView& view, int y, int depth, std::uint8_t* out) {
    const auto width = static_cast<std::size_t>(view.width);
    if (Packed(view)) {
        const auto* const row = reinterpret_cast<const Rgba*>(view.Pixel(0, y));
        // Any depth other than 24 takes the four-byte store.
        if (depth == 24) {
            bmpfx::StoreFileRow<3>(row, width, out);
        } else {
            bmpfx::StoreFileRow<4>(row, width, out);
        }
        return;
    }
    // At depth 24, bytes is 3, so pixel x = 5 starts at out + 15 and its alpha is dropped. At
    // depth 32, it starts at out + 20 and alpha goes to p[3].
    const int bytes = depth / 8;
    ForEachPixelOfRow(
        view, y,
        [out, bytes](int x, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
            std::uint8_t* const p = out + static_cast<std::ptrdiff_t>(x) * bytes;
            p[0] = b;
            p[1] = g;
            p[2] = r;
            if (bytes == 4) p[3] = a;
        });
}

void SwapRedAndBlue(std::vector<BgraPixel>& pixels, int height) {
    static_assert(sizeof(BgraPixel) == sizeof(std::uint32_t));
    BgraPixel* const data = pixels.data();
    // Width comes from the vector's size, which is taken to be height x width. A height of 0 or
    // less gives width 0 and no work.
    const std::size_t width = height > 0 ? pixels.size() / static_cast<std::size_t>(height) : 0;
    ForEachRowRange(height, static_cast<int>(width), [data, width](int begin, int end) {
        BgraPixel* const last = data + static_cast<std::size_t>(end) * width;
        for (BgraPixel* p = data + static_cast<std::size_t>(begin) * width; p != last; ++p) {
            // Bytes 0 and 2 trade places, whatever the byte order of a word.
            std::uint32_t word;
            // The word is loaded through memcpy rather than by reading the struct as a uint32_t.
            std::memcpy(&word, p, sizeof word);
            if constexpr (std::endian::native == std::endian::little) {
                // Bytes 10 20 30 40 load as 0x40302010 and become 0x40102030, which is bytes 30 20
                // 10 40. Bytes 1 and 3 are kept by the mask.
                word = (word & 0xFF00FF00u) | (word >> 16 & 0xFFu) | (word & 0xFFu) << 16;
            } else {
                // On big-endian systems byte 0 is bits 24 to 31 and byte 2 is bits 8 to 15, so the
                // shifts move 0xFF00 in both directions.
                word = (word & 0x00FF00FFu) | (word >> 16 & 0xFF00u) | (word & 0xFF00u) << 16;
            }
            std::memcpy(static_cast<void*>(p), &word, sizeof word);
        }
    });
}

py::object PaletteArray(const std::vector<BgraPixel>& palette) {
    // An empty palette gives None, not a (0, 4) array.
    if (palette.empty()) return py::none();
    py::array_t<std::uint8_t> array({static_cast<py::ssize_t>(palette.size()), py::ssize_t{4}});
    auto entries = array.mutable_unchecked<2>();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const auto n = static_cast<py::ssize_t>(i);
        // Columns are written red first, the reverse of BgraPixel's field order.
        entries(n, 0) = palette[i].red;
        entries(n, 1) = palette[i].green;
        entries(n, 2) = palette[i].blue;
        entries(n, 3) = palette[i].alpha;
    }
    return array;
}

std::vector<BgraPixel> PaletteEntries(const py::array& palette) {
    if (!palette.dtype().is(py::dtype::of<std::uint8_t>()) || palette.ndim() != 2 ||
        (palette.shape(1) != 3 && palette.shape(1) != 4)) {
        throw py::value_error("a palette is a uint8 array of shape (n, 3) or (n, 4)");
    }
    const auto entries = py::array_t<std::uint8_t>(palette).unchecked<2>();
    // A palette with zero rows gives an empty vector.
    std::vector<BgraPixel> result(static_cast<std::size_t>(palette.shape(0)));
    for (py::ssize_t i = 0; i < palette.shape(0); ++i) {
        // Column 2, blue, fills the first field, matching BgraPixel{b, g, r, a} in CopyPixels.
        // Three-column palettes get alpha 0.
        result[static_cast<std::size_t>(i)] =
            BgraPixel{entries(i, 2), entries(i, 1), entries(i, 0),
                      palette.shape(1) == 4 ? entries(i, 3) : std::uint8_t{0}};
    }
    return result;
}

}  // namespace bmpfx::python
