// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The decimal form of a number, as the printout and the failure report
// write it.
#pragma once

#include <cstdint>

// Writes value's decimal digits, with "-" before a negative one, so that they
// end just before end.  Returns where they begin.
// Inline, as the printout writes it for every wide field.
inline char* FormatDecimal(int32_t value, char* end) {
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  char* at = end;
  do {
    *--at = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--at = '-';
  return at;
}
