/* A C11 program calling both exports of libbmpfx.so:
 *   cc -std=c11 c11_app.c $(pkg-config --cflags --libs bmpfx)
 *   ./a.out IN.bmp OUT-DIR
 * Paths are UTF-16; plain ASCII names are widened here. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <uchar.h>

#include <bmpfx/bmpfx.h>

static char16_t* Widen(const char* a, const char* b) {
    const size_t n = strlen(a) + strlen(b);
    char16_t* wide = malloc((n + 1) * sizeof *wide);
    if (wide == NULL) exit(1);
    size_t i = 0;
    for (const char* p = a; *p != '\0'; ++p) wide[i++] = (unsigned char)*p;
    for (const char* p = b; *p != '\0'; ++p) wide[i++] = (unsigned char)*p;
    wide[i] = 0;
    return wide;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s IN.bmp OUT-DIR\n", argv[0]);
        return 2;
    }
    char16_t* in = Widen(argv[1], "");
    char16_t* polar = Widen(argv[2], "/c11-polar.bmp");
    char16_t* noise = Widen(argv[2], "/c11-noise.bmp");
    const int fun = BMPFun(in, polar, 1);
    const int noisy = BMPNoise(in, noise);
    free(in);
    free(polar);
    free(noise);
    printf("BMPFun %d, BMPNoise %d\n", fun, noisy);
    return fun == BMPFX_RESULT && noisy == BMPFX_RESULT ? 0 : 1;
}
