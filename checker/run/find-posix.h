// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Which file a POSIX system starts for a program's name, as a shell finds
// it, and why it does not; and which interpreter a script's "#!" line
// names.
#pragma once

#include <string>
#include <vector>

#include "checker/run/process.h"

struct TFound {
  std::string File;  // as execve takes it
  TStartFailure Failure = TStartFailure::None;
  bool Regular = false;  // a regular file, not a folder or a device
};

// name with a slash as it is, else the first executable file of that name
// on the PATH; or why there is none to start.
TFound FindProgram(const std::string& name);

// What execve's error says of found.
TStartFailure ExecFailure(int error, const TFound& found);

// Whether file is a regular file (after links), not a folder, a FIFO or a
// device.
bool IsRegular(const std::string& file);

// The interpreter that file's "#!" line names, and the one argument after
// it, as the kernel reads them; none where it has no such line.  Only a
// regular file is read, never waited on, and a few hundred bytes at most,
// so that no FIFO or device holds the checker.
std::vector<std::string> InterpreterLine(const std::string& file);
