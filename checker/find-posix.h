// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Which file a POSIX system starts for a program's name, as a shell finds
// it, and why it does not.
#pragma once

#include <string>

#include "checker/process.h"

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
