// A decoded pixel (blue first, as files store it) and a canvas pixel (red
// first): the same four channels in two orders. Private to the toolkit.
#pragma once

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/bitmap/rgba.h>

namespace bmpfx {

// A decoded pixel as a canvas holds it.
inline Rgba ToRgba(BgraPixel p) {
    return Rgba{p.red, p.green, p.blue, p.alpha};
}
// A canvas pixel as it is; code made for both kinds of row reads either.
inline Rgba ToRgba(Rgba p) {
    return p;
}
// A canvas pixel as a bitmap holds it.
inline BgraPixel ToBgra(Rgba p) {
    return BgraPixel{p.b, p.g, p.r, p.a};
}

}  // namespace bmpfx
