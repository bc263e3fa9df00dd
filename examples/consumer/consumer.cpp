// Uses both libraries: the toolkit to turn and dither an image, the C library
// to distort it. Usage: consumer IN.bmp OUT-DIR
#include <cstdio>
#include <string>

#include <bmpfx/bmpfx.h>
#include <bmpfx/canvas/canvas.h>
#include <bmpfx/version.h>

namespace {

// Each byte becomes one UTF-16 unit of the same value, which gives the right path for ASCII names.
std::u16string Utf16(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: consumer IN.bmp OUT-DIR\n");
        return 2;
    }
    const std::string in = argv[1];
    const std::string outDir = argv[2];
    std::printf("bmpfx %s\n", BMPFX_VERSION_STRING);

    // On failure the message shows both the canvas error and the reader's result.
    bmpfx::CanvasResult loaded = bmpfx::Canvas::Load(in.c_str());
    if (!loaded) {
        std::fprintf(stderr, "%s: %s (%s)\n", in.c_str(), bmpfx::Describe(loaded.error()),
                     bmpfx::Describe(loaded.readResult()));
        return 1;
    }
    // Bilinear sampling is set before Rotate, so the 30-degree turn samples with it.
    loaded->SetSampleMode(bmpfx::Sampling::kBilinear);
    bmpfx::CanvasResult turned = loaded->Rotate(30.0);
    if (!turned) {
        std::fprintf(stderr, "rotate: %s\n", bmpfx::Describe(turned.error()));
        return 1;
    }
    // The turned canvas is dithered in place before it is saved to its own file.
    turned->FloydSteinbergDither(2);
    const std::string toolkitOut = outDir + "/consumer-rotated.bmp";
    if (!turned->Save(toolkitOut.c_str())) {
        std::fprintf(stderr, "cannot write %s\n", toolkitOut.c_str());
        return 1;
    }

    const std::u16string input = Utf16(in);
    const std::u16string output = Utf16(outDir + "/consumer-wave.bmp");
    // BMPFun reads the input file again from disk, apart from the toolkit's canvas. Its failures
    // end the process with exit(-1), so it returns only BMPFX_RESULT.
    if (BMPFun(input.c_str(), output.c_str(), 0) != BMPFX_RESULT) return 1;
    std::printf("wrote %s and %s/consumer-wave.bmp\n", toolkitOut.c_str(), outDir.c_str());
    return 0;
}
