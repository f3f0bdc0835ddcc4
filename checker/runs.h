// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Every case of every pupil's program, run several at a time, and each run
// compared with star-matrix's own.
#pragma once

#include <string>
#include <vector>

#include "checker/judge/cases.h"
#include "checker/judge/verdict.h"
#include "checker/options.h"
#include "checker/run/process.h"

struct TPupil {
  std::string Name;                  // as the class's table shows it
  std::vector<std::string> Command;  // empty: Why says why it cannot run
  std::string Why;
  TOwn Own = TOwn::Folder;           // what of its program each case shows
};

struct TResult {
  const TCase* Case;
  std::vector<TDifference> Differences;  // none: passed
  // What of the case's input was typed, where a terminal's screen was not
  // ready for the rest; else all of it.
  std::string Typed = std::string(Case->Input);
};

struct TSkip {
  const TCase* Case;
  std::string Why;
};

struct TPupilCheck {
  TPupil Pupil;
  std::vector<TResult> Results;  // the cases run, in the cases' order
  std::vector<TSkip> Skipped;    // the cases this system cannot run
  std::string NotStarted;        // why the program could not be started
  size_t Cases = 0;              // the cases this system runs
  [[nodiscard]] size_t Passed() const;
  // Those not passed: every case this system runs, where the program could
  // not be started.
  [[nodiscard]] size_t Failed() const { return NotStarted.empty() ? Results.size() - Passed() : Cases; }
  [[nodiscard]] bool AllPassed() const { return NotStarted.empty() && Passed() == Results.size(); }
};

// How many of checks passed every case.
size_t PupilsPassed(const std::vector<TPupilCheck>& checks);

// The cases that options ask for, in order.
std::vector<const TCase*> ChosenCases(const TOptions& options);

// Runs each pupil's program through the chosen cases, many runs at a time;
// a pupil whose program cannot be started has NotStarted set and no results.
std::vector<TPupilCheck> CheckPupils(const std::vector<TPupil>& pupils, const TOptions& options);
