// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// A POSIX system that does not tell what another's processes use while
// they run: a run's time is its wall time alone, and a waiting run holds
// its place.

#include <unistd.h>

#include "checker/run/process.h"
#include "checker/run/usage.h"

TUsage UsageOf(pid_t /*pid*/) { return {}; }

unsigned Processors() {
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1;
}
