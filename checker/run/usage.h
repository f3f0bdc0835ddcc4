// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// What a run's processes have used so far, read from outside them while
// they run: on Linux from /proc, elsewhere nothing.
#pragma once

#include <sys/types.h>

#include <cstdint>

struct TUsage {
  double Processor = 0;  // seconds computed, the ended children's included
  double Waited = 0;     // seconds runnable but waiting for a processor
  uint64_t Resident = 0; // bytes of memory that its processes hold now
  bool Told = false;     // the system told them
};

// Of the process pid and every process below it.
TUsage UsageOf(pid_t pid);
