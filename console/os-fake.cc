// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "console/os-fake.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"

// Stands in for the operating system by moving bytes between the console channels and the strings
// in one global object. Tests call ResetFakeSystem first, then set the input, scripts and errors,
// because the reset discards them. Each read, and each write not meant for standard error, takes
// the next scripted call, or a default once its script has run out. The calls leave counts, a log
// and the written bytes behind for tests to check.
TFakeSystem Fake;

namespace {

// Takes the next scripted call, or makes one up from the defaults.
TFakeCall NextCall(const std::vector<TFakeCall>& script, size_t& used, int32_t limit) {
  if (used < script.size()) return script[used++];
  return {limit, 0};
}

size_t ReadsUsed = 0;
size_t WritesUsed = 0;

}  // namespace

void ResetFakeSystem() {
  Fake = TFakeSystem{};
  // These positions live outside Fake, so replacing it does not rewind them; an old value would
  // skip the start of the next script.
  ReadsUsed = 0;
  WritesUsed = 0;
  InputChannel = TInputChannel{};
  OutputChannel = TOutputChannel{TStdHandle::Output, TChannelState::NotOpen, false, 0, {}};
  PendingIoError = 0;
  StartConsole(nullptr);
}

void OsStartUp() {}

int32_t OsOpenHandle(TStdHandle handle, bool& isTerminal) {
  ++Fake.OpenCalls;
  if (handle == TStdHandle::Input) return Fake.InputOpenError;
  isTerminal = Fake.OutputIsTerminal;
  return Fake.OutputOpenError;
}

TIoResult OsRead(TStdHandle, unsigned char* buffer, int32_t size) {
  ++Fake.ReadCalls;
  Fake.Log += 'r';
  const TFakeCall call = NextCall(Fake.Reads, ReadsUsed, size);
  if (call.Error != 0) return {0, call.Error};
  // The smallest of the three wins: with a limit of 5, a size of 128 and 3 bytes left, 3 are
  // copied. With no input left the count is 0, which means end of input.
  const size_t count = std::min({static_cast<size_t>(call.Limit), static_cast<size_t>(size),
                                 Fake.Input.size() - Fake.InputTaken});
  std::memcpy(buffer, Fake.Input.data() + Fake.InputTaken, count);
  Fake.InputTaken += count;
  return {static_cast<int32_t>(count), 0};
}

TIoResult OsWrite(TStdHandle handle, const unsigned char* data, int32_t size) {
  const char* const text = reinterpret_cast<const char*>(data);
  // Standard error bypasses the script, so a report does not shift which write a scripted failure
  // hits.
  if (handle == TStdHandle::Error) {
    Fake.Log += 'e';
    Fake.Error.append(text, static_cast<size_t>(size));
    return {size, 0};
  }
  Fake.Log += 'w';
  const TFakeCall call = NextCall(Fake.Writes, WritesUsed, Fake.WriteLimit);
  if (call.Error != 0) return {0, call.Error};
  // A limit of 0 takes the whole write here, whereas in OsRead it moves nothing.
  const int32_t count = call.Limit > 0 ? std::min(call.Limit, size) : size;
  Fake.Output.append(text, static_cast<size_t>(count));
  Fake.OutputWriteSizes.push_back(count);
  return {count, 0};
}

TBytes OsProgramName(const char*, char*, int32_t) {
  return {Fake.ProgramName.data(), static_cast<int32_t>(Fake.ProgramName.size())};
}

uint32_t OsImageOffset(const void*) { return FakeImageOffset; }

uint32_t OsSourceLocation(const char*, int32_t) { return FakeImageOffset; }

