// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// How a pupil's run compares with star-matrix's own: each difference that
// a teacher needs to see, in words and with the bytes made visible.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checker/model.h"
#include "checker/process.h"

struct TDifference {
  std::string Kind;     // output, error, status, prompt, wait, time, size or signal
  std::string Message;  // one line, for the teacher
  // output and error: the first line that differs, from 1, and its bytes in
  // each, none where that text has no such line; prompt: the screen
  // expected and the screen shown.
  int32_t Line = 0;
  std::optional<std::string> Expected;
  std::optional<std::string> Got;
};

// The differences between what star-matrix does and what the pupil's run
// did; none when it passes.  seconds and bytes are the run's limits.
std::vector<TDifference> Compare(const TExpected& expected, const TOutcome& got, bool outputCompared,
                                 double seconds, size_t bytes);

// text with CR, LF, tab, backslash, quotes and every byte outside printable
// ASCII written as C escapes, in quotes.
std::string Visible(std::string_view text);
