// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The checker's report: a case a line with what differs under it and a
// closing count, or one JSON document.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "checker/verdict.h"

struct TResult {
  std::string_view Name;
  std::vector<TDifference> Differences;  // none: passed
};

// "ok" or "FAILED" and the name, a line a case, each difference indented
// under it; "skip", the name and why for each case skipped; then
// "N passed, N failed", and ", N skipped" when one was.
std::string TextReport(const std::vector<TResult>& results, const std::vector<TResult>& skipped);

// A JSON array of the cases, each {"name", "passed", "differences"}, each
// difference {"kind", "message"} with "line", "expected" and "got" where the
// output or the report differs.
std::string JsonReport(const std::vector<TResult>& results);
