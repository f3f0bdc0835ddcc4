# SPDX-FileCopyrightText: 2026 the star-matrix developers
# SPDX-License-Identifier: MIT
#
# WebAssembly programs for WASI, which this CMake does not know by name:
# statically linked .wasm modules.
set(WASI 1)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
