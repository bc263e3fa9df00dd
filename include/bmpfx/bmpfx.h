/* bmpfx: image effects on Windows BMP files.
 *
 * The shared library (libbmpfx.so; bmpfx.dll, where BMPNoise is ordinal 1
 * and BMPFun ordinal 2) exports exactly these two functions. Paths are
 * null-terminated UTF-16 strings. On Windows the files are opened by these
 * UTF-16 names; elsewhere the names are converted to the multibyte encoding
 * of the current locale (set it with setlocale, for instance to a UTF-8
 * locale) before the files are opened. Both functions return 999 whenever
 * they return. When the input cannot be read they print
 * "Error loading image: <path>" on standard output (on Windows with the path
 * in the ANSI code page) and end the process with exit(-1), which a POSIX
 * shell sees as exit code 255.
 */
#ifndef BMPFX_H
#define BMPFX_H

/* A UTF-16 code unit: wchar_t on Windows, char16_t elsewhere. */
#if defined(_WIN32)
#include <wchar.h>
typedef wchar_t bmpfx_char16;
#elif defined(__cplusplus)
typedef char16_t bmpfx_char16;
#else
#include <uchar.h>
typedef char16_t bmpfx_char16;
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* What BMPFun and BMPNoise return whenever they return. */
#define BMPFX_RESULT 999

/* Loads the input, applies a distortion and writes a 24-bit BMP file:
 * mode 0 a vertical sine wave (same size), mode 1 a polar mapping into a
 * square of side 2 * height + 1, mode 2 the polar mapping into the input's
 * size. Any other mode writes nothing. */
int BMPFun(const bmpfx_char16* input, const bmpfx_char16* output, int mode);

/* Loads the input, adds random colour noise to every pixel (drawn from the C
 * library's rand(), never seeded here) and writes a 24-bit BMP file. */
int BMPNoise(const bmpfx_char16* input, const bmpfx_char16* output);

#ifdef __cplusplus
}
#endif

#endif /* BMPFX_H */
