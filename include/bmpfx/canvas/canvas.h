// The working image of the effect toolkit: row-major Rgba pixels, the sampling
// mode that fractional lookups use, and the Bitmap it is loaded and saved through.
#pragma once

#include <optional>
#include <vector>

#include <bmpfx/bitmap/bitmap.h>
#include <bmpfx/canvas/kernels.h>
#include <bmpfx/canvas/rgba.h>

namespace bmpfx {

enum SampleMode : int {
    Nearest = 0,
    Bilinear = 1,
    Gaussian = 2,
};

class Canvas {
  public:
    // A blank canvas: every pixel (255, 255, 255, 0). A side below 1, or a size
    // that cannot be allocated, prints "Error allocating image." and ends the
    // process with exit(-1).
    Canvas(int width, int height);
    // Loads a BMP file. A file that cannot be read prints
    // "Error loading image: <path>" and ends the process with exit(-1).
    explicit Canvas(const char* path);
    // Takes over a loaded bitmap and fills the pixels from it; never fails.
    explicit Canvas(Bitmap&& loaded);
    // Copy construction fills the new canvas from the source's bitmap: the image
    // as the source was built or last saved, not the source's current pixels.
    // The sampling mode is not copied.
    explicit Canvas(const Canvas& source);
    // A moved-from canvas is empty (0 x 0), as after Release.
    Canvas(Canvas&& other) noexcept;
    Canvas& operator=(const Canvas&) = delete;
    Canvas& operator=(Canvas&& other) noexcept;
    ~Canvas() = default;

    // Frees the pixels and the bitmap; the canvas is then empty.
    void Release();
    // Copies the pixels into the bitmap, sets its depth to 24 and writes it.
    bool Save(const char* path);
    // As Save, at another depth (1, 4, 8, 16, 24 or 32); false for other depths.
    bool SaveAtDepth(const char* path, int depth);
    // A new canvas of w x h holding this one's pixels from (x0, y0). The caller
    // keeps the rectangle inside the canvas.
    Canvas Crop(int x0, int y0, int w, int h) const;

    void SetSampleMode(int mode) { sampleMode = mode; }
    bool Contains(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height; }
    // No range test.
    Rgba& At(int x, int y) { return pixels[Offset(x, y)]; }
    const Rgba& At(int x, int y) const { return pixels[Offset(x, y)]; }
    // The colour at a fractional point in the canvas's sampling mode; opaque
    // white outside the canvas, opaque black in an unknown mode.
    Rgba Sample(double x, double y) const;

    // Geometric effects: each builds a new canvas and leaves this one unchanged.
    // Distort gives nothing for a mode other than 0, 1 and 2.
    std::optional<Canvas> Distort(int mode) const;
    Canvas Resize(double scaleX, double scaleY) const;
    Canvas Rotate(double degrees) const;
    // The turned image in its white surroundings, before the trim that gives
    // Rotate's result. Only the part that can hold image is built when the
    // sampling mode gives white outside the canvas.
    Canvas RotateUntrimmed(double degrees) const;
    // Cuts away the opaque white around the content. A canvas without content
    // (see HasContent) cannot be trimmed: the empty result ends the process as
    // a canvas of size 0 does.
    Canvas Trim() const;
    // Whether any pixel is other than opaque white.
    bool HasContent() const;

    // Tone and filter effects, in place.
    void AddNoise(double amount);
    void AdjustBrightness(double factor);
    void AdjustContrast(double amount);
    void AdjustSaturation(double amount);
    void IsolateChannel(int channel);
    void Posterize(int bits);
    void NoiseDither(int bits);
    void OrderedDither(int bits);
    void FloydSteinbergDither(int bits);
    Rgba ConvolvePixel(int x, int y, const Kernel& kernel);
    void Blur(int kernelType);
    void Sharpen(int kernelType);
    void DetectEdges();
    // A new canvas of the same size; the source is unchanged.
    Canvas ChannelMosaic(int cellSize) const;

    // Pixel (x, y) is element x + y * width.
    std::vector<Rgba> pixels;
    int width = 0;
    int height = 0;
    int pixelCount = 0;
    int sampleMode = Nearest;
    // The image the canvas was loaded from or last saved. A canvas built blank
    // leaves it unstored (a 1 x 1 bitmap) until it is saved: its image is known
    // to be all white with alpha 0.
    Bitmap bitmap;

  private:
    std::size_t Offset(int x, int y) const {
        return static_cast<std::size_t>(x) +
               static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    }
    void FillFromBitmap();
    // Writes the blank pixels in one pass; ends the process when they cannot
    // be allocated.
    void FillBlank();

    // True while `bitmap` stands for a width x height bitmap of white with
    // alpha 0 at 24 bits that has not been stored.
    bool blankBitmap_ = false;
};

}  // namespace bmpfx
