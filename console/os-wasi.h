// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// What the WASI seam adds beyond console/os.h, for its own tests.
#pragma once

#include <cstdint>

// The code that stands for WASI error number error in the program's reports.
int32_t CodeOfWasiErrno(uint16_t error);
