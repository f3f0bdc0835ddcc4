// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The fake's OsExit where C++ has exceptions: it throws, and RunToExitOf
// catches.

#include "console/os-fake.h"

namespace {

struct TFakeExit {
  int32_t Status;
};

}  // namespace

void OsExit(int32_t status) { throw TFakeExit{status}; }

int32_t RunToExitOf(void (*run)(void*), void* context) {
  try {
    run(context);
    return 0;
  } catch (const TFakeExit& exit) {
    return exit.Status;
  }
}
