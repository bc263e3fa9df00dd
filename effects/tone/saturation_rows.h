// Saturation, a row at a time: each colour channel blended from the pixel's
// grey. Private to the effects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <bmpfx/canvas/color.h>

#include "canvas/row_source.h"

namespace bmpfx {

// Every blend of a grey below 255 toward a channel value: entry grey * 256 + c.
inline constexpr std::size_t kGreyBlends = std::size_t{255} * 256;

// Fills `blends` (kGreyBlends entries) with LerpChannel(grey, c, amount).
void FillGreyBlends(double amount, std::uint8_t* blends);

// The pixel with each colour channel blended from its grey; alpha is kept.
inline Rgba Saturate(Rgba p, const std::uint8_t* blends) {
    const std::uint8_t* row = blends + static_cast<std::size_t>(Luma(p)) * 256;
    return Rgba{row[p.r], row[p.g], row[p.b], p.a};
}

// Canvas::AdjustSaturation's result, a row at a time.
class SaturationRows final : public RowMap {
  public:
    // Throws std::bad_alloc when the blends cannot be had.
    SaturationRows(int width, int height, double amount);
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool NewImage() const override { return false; }
    void MapRow(int y, const Rgba* source, Rgba* out) const override;

  private:
    int width_;
    int height_;
    std::vector<std::uint8_t> blends_;
};

}  // namespace bmpfx
