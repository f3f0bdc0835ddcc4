// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// RaiseIoError for WebAssembly, which gives code no return address: the
// report locates the check by its source file and line.

#include "console/console.h"
#include "console/os.h"

void RaiseIoError(int32_t code, const char* file, int32_t line) {
  PendingIoError = 0;
  HandleFatalError(EInOutError{code, OsSourceLocation(file, line)});
}
