// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// star-matrix-check: runs a pupil's program through the cases and compares
// each run with star-matrix's own.
#pragma once

#include <string>
#include <vector>

#include "checker/report.h"

struct TOptions {
  bool All = false;      // the runtime's reading rules and failures too
  double Seconds = 5;    // each case's time limit
  bool Json = false;
  std::vector<std::string> Command;  // the program and its arguments
};

// The options that argv gives, or the reason they are wrong in error.
TOptions ParseArguments(int argc, const char* const* argv, std::string& error);

struct TCheck {
  std::vector<TResult> Results;    // the cases run, in order
  std::vector<TResult> Skipped;    // the cases this system cannot run
  std::string NotStarted;          // why the program could not be started
};

// Runs every case that options ask for, in order; stops at the first that
// cannot start the program.
TCheck RunChecks(const TOptions& options);

// The whole command: prints the report, returns the exit status (0 every
// case passed, 1 one differs, 2 the arguments are wrong or the program
// cannot be started).
int CheckMain(int argc, const char* const* argv);
