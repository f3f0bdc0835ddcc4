// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// What the Win32 seam adds beyond console/os.h, for its own tests.
#pragma once

#include <cstdint>

// The code that stands for GetLastError value error in the program's reports.
int32_t CodeOfLastError(uint32_t error);
