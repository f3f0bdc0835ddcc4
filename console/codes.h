// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The console layer's own codes.  Any other code is the system's.
#pragma once

#include <cstdint>

enum : int32_t {
  IoFileNotFound = 2,
  IoTooManyOpenFiles = 4,
  IoAccessDenied = 5,
  IoReadBeyondEnd = 100,
  IoDiskFull = 101,
  IoInputNotOpen = 104,
  IoOutputNotOpen = 105,
  IoInvalidNumber = 106,
};
