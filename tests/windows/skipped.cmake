# Tests not built for Windows, and why.
set(BMPFX_WINDOWS_SKIPPED_TESTS
  # The program's tests that reach POSIX directly: signals (kill, waitpid),
  # symbolic links, file modes and owners, /dev and /proc names, and bash
  # pipelines. tests/windows/program_test.cpp runs the program's Windows
  # paths: atomic replacement, Ctrl-C, batch, standard streams.
  cli/batch_test.cpp
  cli/cli_test.cpp
  cli/damaged_input_test.cpp
  cli/files_test.cpp
  cli/interrupt_test.cpp
  cli/kept_files_test.cpp
  cli/links_test.cpp
  cli/reasons_test.cpp
  cli/streams_test.cpp
  # Linux's shared-library loader (dlopen, nm); tests/windows/ covers the DLL.
  entry/exports_test.cpp
  entry/concurrency_test.cpp
  entry/unload_test.cpp
  # They read and write through glibc's in-memory streams (fmemopen, fopencookie).
  bmp/reader_test.cpp
  bmp/sixteen_bit_test.cpp
  bmp/writer_test.cpp
)
