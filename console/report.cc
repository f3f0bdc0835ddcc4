// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include <cstring>

#include "console/codes.h"
#include "console/console.h"
#include "console/number_format.h"
#include "console/output.h"

// Zero means that no failure is waiting. A later failed write replaces a code that has not been
// taken yet.
int32_t PendingIoError = 0;

namespace {

// Only the pointer is kept, so the string must last until a report may need it.
const char* ProgramArgv0 = nullptr;

// The result is either a literal or a view into scratch, so scratch must outlive it.
std::string_view MessageOf(int32_t code, char (&scratch)[32]) {
  switch (code) {
    case IoFileNotFound:
      return "File not found";
    case IoTooManyOpenFiles:
      return "Too many open files";
    case IoAccessDenied:
      return "File access denied";
    case IoReadBeyondEnd:
      return "Read beyond end of file";
    case IoDiskFull:
      return "Disk full";
    case IoInvalidNumber:
      return "Invalid numeric input";
    default:
      break;
  }
  constexpr std::string_view prefix = "I/O error ";
  char* const end = scratch + sizeof scratch;
  // The text is built backwards from the end of scratch: for -7 the digits take the last 2 bytes
  // and the prefix the 10 before them. The longest number has 11 characters, so 21 of the 32 bytes
  // suffice.
  char* const digits = FormatDecimal(code, end);
  char* const begin = digits - prefix.size();
  std::memcpy(begin, prefix.data(), prefix.size());
  return {begin, static_cast<size_t>(end - begin)};
}

}  // namespace

void HandleFatalError(const EInOutError& error) {
  // Buffered output must go out before the report, so that the two read in order where they share
  // a destination.
  CloseChannels();
  TakeIoError();  // nothing is left to report a failure of the last output to

  char nameScratch[4096];
  const TBytes name = OsProgramName(ProgramArgv0, nameScratch, sizeof nameScratch);
  char location[8];
  for (int32_t i = 0; i < 8; ++i) {
    // Takes four bits at a time from the top and keeps leading zeros: 0xC0FFEE gives 00C0FFEE.
    location[i] = "0123456789ABCDEF"[(error.Location >> (28 - 4 * i)) & 0xF];
  }
  char messageScratch[32];
  const std::string_view message = MessageOf(error.Code, messageScratch);
  const bool addFullStop = !message.empty() && message.back() != '.';

  // The module name is data, written as the bytes it is.
  TOutputChannel report = {TStdHandle::Error, TChannelState::Open, false, 0, {}};
  Append(report, "Exception EInOutError in module ");
  Append(report, name.Size > 0 ? std::string_view(name.Data, static_cast<size_t>(name.Size))
                               : std::string_view("star-matrix"));
  Append(report, " at ");
  Append(report, std::string_view(location, sizeof location));
  Append(report, ".\r\n");
  Append(report, message);
  Append(report, addFullStop ? ".\r\n\r\n" : "\r\n\r\n");
  // Append writes out only full buffers, so the tail of the report would be lost without this.
  Flush(report);
  OsExit(1);
}

// Runs before any other console call, so that a report can name the program.
void StartConsole(const char* argv0) {
  ProgramArgv0 = argv0;
  OsStartUp();
}
