# Tests not built for Windows, and why.
set(BMPFX_WINDOWS_SKIPPED_TESTS
  # The program is not built for Windows yet.
  cli/[a-z_]+_test.cpp
  corpus/corpus_test.cpp
  golden/[a-z_]+_test.cpp
  # Linux's shared-library loader (dlopen, nm); tests/windows/ covers the DLL.
  entry/exports_test.cpp
  entry/concurrency_test.cpp
  entry/unload_test.cpp
  # They read and write through glibc's in-memory streams (fmemopen, fopencookie).
  bmp/reader_test.cpp
  bmp/sixteen_bit_test.cpp
  bmp/writer_test.cpp
)
