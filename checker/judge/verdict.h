// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// How a pupil's run compares with star-matrix's own: each difference that
// a teacher needs to see, in the chosen language's words, with where it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checker/judge/cases.h"
#include "checker/judge/model.h"
#include "checker/run/process.h"

struct TDifference {
  std::string Kind;     // output, error, status, prompt, wait, time, size or signal
  std::string Message;  // one line, for the teacher
  // output, error and prompt: the first line that differs, from 1, and the
  // first byte in it that does, from 1 (0 where one text has no such line).
  int32_t Line = 0;
  int32_t Column = 0;
  // output and prompt: that line in each text; error: each text from that
  // line on, up to a bound.  None where that text has no such line.
  std::optional<std::string> Expected;
  std::optional<std::string> Got;
  // Found once CR LF and LF alone were taken for the same line end.
  bool LineEndsSetAside = false;
};

struct TComparison {
  bool AnyLineEnds = false;  // LF alone is as good as CR LF
  double Seconds = 5;        // the run's time limit
  double ProcessorSeconds = 2.5;  // what its processes may compute
  size_t Bytes = 0;          // the run's output limit
  uint64_t MemoryBytes = 0;  // what its processes may hold together
};

// The differences between what star-matrix does in each case and what the
// pupil's run did; none when it passes.
std::vector<TDifference> Compare(const TCase& each, const TExpected& expected, const TOutcome& got,
                                 const TComparison& comparison);

// The length of the UTF-8 character at text[at] (1 for ASCII), with its
// code point in point: the shortest form, no surrogate; 0 where the bytes
// there are no UTF-8.
size_t CharacterAt(std::string_view text, size_t at, uint32_t& point);

// text in quotes as a terminal may show it: UTF-8 as its letters; CR, LF,
// tab, backslash and quotes, every other control character and every byte
// that is no UTF-8 written as C escapes.
std::string Visible(std::string_view text);

// A name or a path from outside as a terminal may show it: UTF-8 as its
// characters, every control character (C0, DEL, C1) and every byte that is
// no UTF-8 as \xNN, and a backslash doubled, so that no name drives the
// terminal.
std::string Printable(std::string_view text);
