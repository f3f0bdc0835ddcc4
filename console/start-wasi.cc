// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The program's start under WASI, with its arguments in static storage.
// wasi-libc's own start (its weak __main_void) reads them into memory it
// allocates, which links its allocator into the program, more than half of
// its code, for nothing else (doc/performance.md).  The program reads only its
// name, argv[0]; a command line too long for the storage gives it none, and
// its report then names it as it does without one.

#include <wasi/api.h>

#include <cstdint>

// The names of the C library's start: main, as clang names it for WASI,
// and what the start calls to run it.
extern "C" int __main_argc_argv(int argc, char** argv);  // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace {

constexpr __wasi_size_t ArgumentBytes = 4096;
constexpr __wasi_size_t ArgumentCount = 64;
char Arguments[ArgumentBytes];
char* ArgumentPointers[ArgumentCount + 1];

}  // namespace

extern "C" int __main_void() {  // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
  __wasi_size_t count = 0;
  __wasi_size_t bytes = 0;
  if (__wasi_args_sizes_get(&count, &bytes) != __WASI_ERRNO_SUCCESS || count > ArgumentCount ||
      bytes > ArgumentBytes ||
      __wasi_args_get(reinterpret_cast<uint8_t**>(ArgumentPointers), reinterpret_cast<uint8_t*>(Arguments)) !=
          __WASI_ERRNO_SUCCESS) {
    count = 0;
  }
  ArgumentPointers[count] = nullptr;
  return __main_argc_argv(static_cast<int>(count), ArgumentPointers);
}
