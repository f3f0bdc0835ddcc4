# SPDX-FileCopyrightText: 2026 the star-matrix developers
# SPDX-License-Identifier: MIT
#
# Cross-builds the program for WebAssembly (wasm32-wasi) with clang 14 and
# Debian's wasi-libc and libc++, and runs what it builds, tests included,
# under Node.js's node:wasi.
set(CMAKE_SYSTEM_NAME WASI)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})  # Platform/WASI.cmake
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_AR llvm-ar-14)
set(CMAKE_RANLIB llvm-ranlib-14)
set(CMAKE_STRIP llvm-strip-14)
# WebAssembly has no exceptions in clang 14, and Debian's libc++abi for it
# is built without them.
set(CMAKE_CXX_FLAGS_INIT -fno-exceptions)
# Compiled for size, a release too: Node.js and the browsers compile the
# program each time it starts, a function as it is first called.  At -Oz
# the page's program is smaller than at -O2, and its prompt comes sooner
# (doc/performance.md, The page).
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG" CACHE STRING "Flags for Release builds")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-Oz -g -DNDEBUG" CACHE STRING "Flags for RelWithDebInfo builds")

set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi /usr/include/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs and tests run under Node.js with the process's own descriptors;
# the runner also gives the tests' fake system its way to end a run.
find_program(STAR_MATRIX_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${STAR_MATRIX_NODE}
    ${CMAKE_CURRENT_LIST_DIR}/wasi-test-run.mjs)
