// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "app/read_size.h"

#include "console/codes.h"
#include "console/console.h"

namespace {

// A standard input that fails this often in a row will not recover.
constexpr int32_t FailedReadsLimit = 3;

}  // namespace

void ReadSize(int32_t& value, std::string_view prompt) {
  int32_t failedReads = 0;
  for (;;) {
    // No answer can come any more; asking again would loop for ever.
    if (InputAtEnd()) RaiseIoError(IoReadBeyondEnd);
    WriteText(prompt);
    EndStatement();
    CheckIo();
    value = ReadInt();
    SkipLine();
    const int32_t code = TakeIoError();
    if (code == 0 && value >= 1 && value <= 99) return;
    if (code == 0 || code == IoInvalidNumber) {
      failedReads = 0;
    } else if (++failedReads == FailedReadsLimit) {
      RaiseIoError(code);
    }
  }
}
