// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// A scripted operating system behind the console seam, for what real devices
// cannot show on demand: short writes, a failure on the Nth call, input that
// arrives in chunks of chosen sizes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/os.h"

// One scripted call: at most Limit bytes move, or the call fails with Error.
struct TFakeCall {
  int32_t Limit;
  int32_t Error;
};

struct TFakeSystem {
  std::string Input;
  size_t InputTaken = 0;
  std::vector<TFakeCall> Reads;  // one per read; then as much as is asked
  int32_t InputOpenError = 0;

  bool OutputIsTerminal = false;
  int32_t OutputOpenError = 0;
  std::vector<TFakeCall> Writes;  // one per write; then WriteLimit
  int32_t WriteLimit = 0;         // 0: no limit
  std::string Output;
  std::vector<int32_t> OutputWriteSizes;

  std::string Error;
  std::string ProgramName = "star-matrix";

  int32_t OpenCalls = 0;
  int32_t ReadCalls = 0;
  std::string Log;  // 'r' for each read, 'w' for each write to standard output, 'e' to error
};

extern TFakeSystem Fake;

// The location the fake reports for every check.
inline constexpr uint32_t FakeImageOffset = 0x00C0FFEE;

// Clears the fake and puts the console channels back to their start.
void ResetFakeSystem();

// Runs run(context) as a program would run; returns 0 if it comes back, else
// the status it exits with.  How OsExit gets back here is the platform's
// (fake_exit-*.cc): an exception, or on WebAssembly, which has none in
// this toolchain, the test runner's JavaScript.
int32_t RunToExitOf(void (*run)(void*), void* context);

// RunToExitOf for any callable body.
template <typename TBody>
int32_t RunToExit(TBody body) {
  return RunToExitOf([](void* context) { (*static_cast<TBody*>(context))(); }, &body);
}
