// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// A pupil's report as a teacher and the pupil read it: a heading that says
// what was compared, a case a line with what differs under it, and a
// closing count.
#pragma once

#include <string>

#include "checker/options.h"
#include "checker/run/process.h"
#include "checker/runs.h"

// The heading, a line; then "ok" or "FAILED" and the name, a line a case,
// with under a failed one what was typed, each difference, and where the
// output differs a note that typed answers are not in it; a line for each
// case skipped and why; then "N passed, N failed", and ", N skipped" when
// one was.
std::string TextReport(const TPupilCheck& check, const TOptions& options, const TConfinement& confinement);

// The line that says what this system does not hold of a case's
// confinement, or nothing where it holds all.
std::string Unconfined(const TConfinement& confinement);

// What the cases were compared by, for a heading: which cases, and how
// line ends count.
std::string Comparison(const TOptions& options);

// input as it is typed: each line's bytes and then [Enter].
std::string Typed(std::string_view input);

// "N passed, N failed", and ", N skipped" when skipped is not 0.
std::string Counts(size_t passed, size_t failed, size_t skipped);
