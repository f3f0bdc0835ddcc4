// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The POSIX systems other than Linux: no cell for a case, which says so.

#include <unistd.h>

#include <cerrno>

#include "checker/run/confine.h"
#include "checker/run/process.h"

TStartFailure MakeCell(const std::vector<std::string>& /*command*/, const std::string& /*file*/, TOwn /*own*/,
                       const std::vector<std::string>& /*alsoShown*/, TCell& /*cell*/, std::string& detail) {
  detail = "no cells on this system";
  return TStartFailure::Other;
}

int EnterCell(const TCell& /*cell*/, int& /*failure*/) { return ENOSYS; }

void RemoveCell(const TCell& /*cell*/) {}

const TConfinement& Confinement() {
  static const TConfinement none{false, "this system has no cell for a case: the program runs with your rights", "",
                                 geteuid() == 0};
  return none;
}
