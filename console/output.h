// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The output channel's buffer, which the failure report writes standard
// error through too.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"

// Writes out the whole buffer, continuing after short writes.  The buffer is
// empty afterwards even when writing failed.  Returns 0 or the code.
int32_t Flush(TOutputChannel& channel);

// Copies text into the buffer, writing it out each time it is full.
// Returns 0 or the code of the last failed write.
int32_t Append(TOutputChannel& channel, std::string_view text);
