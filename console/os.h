// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The one seam between the console layer and the operating system.  Each
// platform implements it in a file of its own; tests may link a fake instead.
// Everything above this header sees only the program's own error codes.
#pragma once

#include <cstdint>

enum class TStdHandle : int32_t { Input = 0, Output = 1, Error = 2 };

// Result of a read or a write: Count bytes moved, or the failure's code.
struct TIoResult {
  int32_t Count;
  int32_t Error;
};

// A run of bytes that lives as long as the program, or as the scratch it was
// put into.
struct TBytes {
  const char* Data;
  int32_t Size;
};

// Prepares the process: a reader of standard output that has gone must show
// up as a failed write, not end the program by a signal.
void OsStartUp();

// Checks that the standard handle is usable.  Returns 0 and whether it is a
// terminal (a character device), or the failure's code.
int32_t OsOpenHandle(TStdHandle handle, bool& isTerminal);

// Reads at most size bytes, waiting until some arrive.  Count 0 with Error 0
// is end of input; a broken pipe is reported that way too.
TIoResult OsRead(TStdHandle handle, unsigned char* buffer, int32_t size);

// Writes at most size bytes (size > 0), waiting until the handle takes some.
// Either Count > 0, possibly short of size, or Error is not 0.
TIoResult OsWrite(TStdHandle handle, const unsigned char* data, int32_t size);

// The running program's file name without its directory, or {nullptr, 0}
// when neither the system nor argv0 can tell it.  May use scratch.
TBytes OsProgramName(const char* argv0, char* scratch, int32_t capacity);

// Where a failure's report says the check that found it lies.  Where code
// has return addresses (Linux, Windows): the offset of a code address from
// the start of the program's image.
uint32_t OsImageOffset(const void* address);
// On WebAssembly, which has none: a number for the check's source file and
// line, the same on every run.
uint32_t OsSourceLocation(const char* file, int32_t line);

// Ends the process with this status; nothing else runs.
[[noreturn]] void OsExit(int32_t status);
