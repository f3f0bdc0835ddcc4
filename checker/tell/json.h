// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The checker's report as one JSON document, for a gradebook.
#pragma once

#include <string>
#include <vector>

#include "checker/options.h"
#include "checker/run/process.h"
#include "checker/runs.h"
#include "checker/tell/class.h"

// One object: "program" (the command checked), "version" (the checker's),
// "cases_checked" ("exercise" or "all"), "line_ends" ("exact" or "any"),
// "confined" (true where each case is held in its cell, else false, with
// "not_held", what is not),
// "passed" and "failed" (counts), "skipped" (each case's "id", "name" and
// "why"), and "cases", each with its "id", "name", "input", "passed" and
// "differences", each difference with its "kind" and "message", and
// "line", "column", "expected", "got" and "line_ends_set_aside" where it
// has them.  A program that could not be started has "not_started" with
// why, and no cases.  Every text is its UTF-8, with \uXXXX only for quotes,
// the backslash and control characters; a text that is no UTF-8 has each
// such byte as U+FFFD, and beside it the same name with "_base64" after it
// holds its exact bytes ("program_base64" every word's).
std::string JsonReport(const TPupilCheck& check, const TOptions& options, const TConfinement& confinement);

// One object with "version", "cases_checked", "line_ends", "passed" and
// "failed" (counts of pupils), "pupils", each an object as JsonReport's
// with the pupil's name as "pupil", and "left_out", each entry of the
// folder that is no pupil's, with its "name" and "why".
std::string JsonClass(const std::vector<TPupilCheck>& checks, const std::vector<TLeftOut>& leftOut,
                      const TOptions& options, const TConfinement& confinement);
