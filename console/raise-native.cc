// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// RaiseIoError where code has return addresses (Linux, Windows): the report
// gives the check's offset in the program's image, which addr2line turns
// into its source line.

#include "console/console.h"
#include "console/os.h"

void RaiseIoError(int32_t code, const char* /*file*/, int32_t /*line*/) {
  PendingIoError = 0;
  // The return address lies just after the call; one byte back is inside it,
  // where a symbolizer finds the line of the check.
  const auto* const returnAddress = static_cast<const char*>(__builtin_return_address(0));
  HandleFatalError(EInOutError{code, OsImageOffset(returnAddress - 1)});
}
