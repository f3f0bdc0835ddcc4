// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The cases a pupil's program is checked by: each a stable id, a name a
// teacher understands (in English, the words' catalogue translates it), the
// input it gets, how its standard streams are set up, and what is judged.
#pragma once

#include <span>
#include <string_view>

enum class TWhere {
  Pipes,           // standard input and output are pipes
  Terminal,        // a pseudo-terminal, the answers typed a line at a time
  FullDisk,        // standard output is a device that is always full
  DirectoryInput,  // standard input is a directory, which every read fails on
};

enum class TJudged {
  Everything,  // output, error and status, as star-matrix's own
  // What the exercise leaves to the pupil's program: it writes the prompt
  // and ends in time, with any status and anything after the prompt.
  PromptAndEnd,
};

struct TCase {
  std::string_view Id;
  std::string_view Name;
  std::string_view Input;
  TWhere Where;
  bool Exercise;  // part of the exercise, checked by default; else --all only
  TJudged Judged = TJudged::Everything;
};

// Every case, the exercise's first.
std::span<const TCase> AllCases();
