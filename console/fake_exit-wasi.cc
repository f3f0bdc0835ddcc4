// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The fake's OsExit on WebAssembly, where this toolchain has no exceptions:
// the test runner's JavaScript calls the body inside a try block and throws
// from OsExit, which leaves every WebAssembly frame between the two; it puts
// the stack pointer back and returns the status (cmake/wasi-test-run.mjs).

#include "console/os-fake.h"

extern "C" {
[[clang::import_module("star_matrix_fake"), clang::import_name("run_to_exit")]] int32_t
FakeRunToExit(void (*run)(void*), void* context);
[[noreturn, clang::import_module("star_matrix_fake"), clang::import_name("exit")]] void FakeExit(
    int32_t status);
}

void OsExit(int32_t status) { FakeExit(status); }

int32_t RunToExitOf(void (*run)(void*), void* context) { return FakeRunToExit(run, context); }
