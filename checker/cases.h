// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The cases a pupil's program is checked by: each a name a teacher
// understands, the input it gets, and how its standard streams are set up.
#pragma once

#include <span>
#include <string_view>

enum class TWhere {
  Pipes,           // standard input and output are pipes
  Terminal,        // a pseudo-terminal, the answers typed a line at a time
  FullDisk,        // standard output is a device that is always full
  DirectoryInput,  // standard input is a directory, which every read fails on
};

struct TCase {
  std::string_view Name;
  std::string_view Input;
  TWhere Where;
  bool Exercise;  // part of the exercise, checked by default; else --all only
};

// Every case, the exercise's first.
std::span<const TCase> AllCases();
