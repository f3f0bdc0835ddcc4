// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// What star-matrix itself does with an input: the program run in memory over
// the scripted system behind the console seam, so that no expected text is
// written a second time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How the program's standard streams are set up for a run.
struct TSetting {
  std::string Input;           // every byte of standard input
  bool OnTerminal = false;     // output to a terminal, input a line a read
  int32_t ReadError = 0;       // every read fails with this code
  int32_t WriteError = 0;      // every write to standard output fails with this code
};

struct TExpected {
  std::string Output;
  std::string Error;
  int32_t Status = 0;
  // On a terminal: what is on the screen when each line of input is read,
  // the first read's first.
  std::vector<std::string> ShownAtRead;
};

// Runs star-matrix over setting.  On a terminal, input is taken a line (up
// to and with its LF) a read, as a terminal gives it.
TExpected RunModel(const TSetting& setting);
