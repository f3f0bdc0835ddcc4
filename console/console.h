// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Console text channels over standard input and output, and the operations
// the program reads and writes with.  No operation fails by itself: a failure
// leaves its code in PendingIoError, which the caller either takes with
// TakeIoError or turns into a fatal EInOutError with CheckIo.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/os.h"

inline constexpr int32_t ChannelBufferSize = 128;

// Bytes past the end of an output buffer that a field may be stored into in
// one go before its count says how much of it is kept; never written out.
inline constexpr int32_t OutputSlack = 16;

enum class TChannelState : uint8_t { NotOpen, Open, Failed };

// Output is kept in Buffer and written out when it fills up, when a statement
// ends on a terminal, and at the end of the run.
struct TOutputChannel {
  TStdHandle Handle;
  TChannelState State;
  bool IsTerminal;
  int32_t Count;
  unsigned char Buffer[ChannelBufferSize + OutputSlack];
};

// Input arrives in Buffer a read at a time; Buffer[Position, Count) is unread.
struct TInputChannel {
  TChannelState State;
  bool AtEnd;  // end of input has been seen; it sticks
  int32_t Position;
  int32_t Count;
  unsigned char Buffer[ChannelBufferSize];
};

extern TInputChannel InputChannel;
extern TOutputChannel OutputChannel;
extern int32_t PendingIoError;

// Called once before any other operation; argv0 may be null.
void StartConsole(const char* argv0);

// Appends text, with no line end.
void WriteText(std::string_view text);

// Appends value in decimal, right-aligned in width characters; a longer number
// is written whole.
void WriteInt(int32_t value, int32_t width);

// Appends CR LF and ends the statement.
void WriteLineEnd();

// EndStatement's work on a terminal: writes out the buffered output.
void WriteOutStatement();

// Ends a write statement: on a terminal the buffered output is written now.
// Called after every matrix cell, so the common case is inline.
inline void EndStatement() {
  if (OutputChannel.IsTerminal) WriteOutStatement();
}

// Skips bytes up to 0x20 across lines, then takes a token of at most 32 bytes
// above 0x20 and converts it; the byte after the token stays unread.  Gives 0
// when input ends before a token.  A token that is not a number sets code 106
// and gives 0.
int32_t ReadInt();

// Drops input up to and including the next LF, or up to the end of input.
void SkipLine();

// Whether end of input has been seen on standard input.  Once it has, every
// read ends at once without asking the system again.
inline bool InputAtEnd() { return InputChannel.AtEnd; }

// Returns PendingIoError and clears it.
inline int32_t TakeIoError() {
  const int32_t code = PendingIoError;
  PendingIoError = 0;
  return code;
}

// Writes out what is still buffered for standard output and closes both
// channels.  A failed write leaves its code pending.
void CloseChannels();

// The fatal failure of a checked console operation: the code, and where the
// check that found it lies (as the report's eight hexadecimal digits).
struct EInOutError {
  int32_t Code;
  uint32_t Location;
};

// Nothing in the program handles the error: buffered output is written out,
// the failure reported on standard error, and the program ends with status 1.
[[noreturn]] void HandleFatalError(const EInOutError& error);

// Raises the fatal EInOutError with code, located at the caller, whose file
// and line the compiler fills in where the platform has no return address.
// Each platform's way of locating it is a file of its own (raise-*.cc).
[[noreturn, gnu::noinline, gnu::cold]] void RaiseIoError(int32_t code,
                                                         const char* file = __builtin_FILE(),
                                                         int32_t line = __builtin_LINE());

// Turns a pending code into a fatal EInOutError.
inline void CheckIo(const char* file = __builtin_FILE(), int32_t line = __builtin_LINE()) {
  if (PendingIoError != 0) RaiseIoError(PendingIoError, file, line);
}
