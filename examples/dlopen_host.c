/* Loads libbmpfx.so.0 at run time, as a plug-in host would, and calls both
 * exports through the symbols it finds:
 *   cc -std=c11 -I<prefix>/include dlopen_host.c -ldl
 *   ./a.out <prefix>/lib/libbmpfx.so.0 IN.bmp OUT-DIR */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include <uchar.h>

#include <bmpfx/bmpfx.h>

typedef int (*FunFunction)(const bmpfx_char16*, const bmpfx_char16*, int);
typedef int (*NoiseFunction)(const bmpfx_char16*, const bmpfx_char16*);

static void Widen(char16_t* out, size_t room, const char* a, const char* b) {
    size_t i = 0;
    for (const char* p = a; *p != '\0' && i + 1 < room; ++p) out[i++] = (unsigned char)*p;
    for (const char* p = b; *p != '\0' && i + 1 < room; ++p) out[i++] = (unsigned char)*p;
    out[i] = 0;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s LIBRARY IN.bmp OUT-DIR\n", argv[0]);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    FunFunction fun;
    NoiseFunction noise;
    /* The POSIX way to turn a data pointer into a function pointer. */
    void* symbol = dlsym(library, "BMPFun");
    memcpy(&fun, &symbol, sizeof fun);
    symbol = dlsym(library, "BMPNoise");
    memcpy(&noise, &symbol, sizeof noise);
    if (fun == NULL || noise == NULL) {
        fprintf(stderr, "BMPFun or BMPNoise missing\n");
        return 1;
    }
    char16_t in[4096];
    char16_t out[4096];
    Widen(in, sizeof in / sizeof *in, argv[2], "");
    Widen(out, sizeof out / sizeof *out, argv[3], "/dlopen-sine.bmp");
    const int a = fun(in, out, 0);
    Widen(out, sizeof out / sizeof *out, argv[3], "/dlopen-noise.bmp");
    const int b = noise(in, out);
    dlclose(library);
    printf("BMPFun %d, BMPNoise %d\n", a, b);
    return a == BMPFX_RESULT && b == BMPFX_RESULT ? 0 : 1;
}
