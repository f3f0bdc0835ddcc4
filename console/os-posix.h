// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// What the POSIX seam adds beyond console/os.h, for its own tests.
#pragma once

#include <cstdint>

// The code that stands for errno value err in the program's reports.
int32_t CodeOfErrno(int err);
