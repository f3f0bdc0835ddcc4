// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The checker's one seam to the operating system: running a pupil's program
// once, bounded in time and output, with every process it starts ended with
// it.  Each platform implements it in a file of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "checker/cases.h"

struct TLimits {
  double Seconds;      // the whole run, from start to end
  size_t OutputBytes;  // the most that standard output and error may hold
};

enum class TEnd {
  Exited,     // Code is its exit status
  Signalled,  // Code is the signal that ended it
  TimedOut,   // still running at the time limit
  Flooded,    // wrote more than the output limit
  NotStarted, // Failure says why
};

// Why a program could not be started.
enum class TStartFailure {
  None,
  NotFound,        // no such file
  NotOnPath,       // a bare name that no folder of the PATH has
  HereNotOnPath,   // the same, but the current folder has it
  Folder,          // the name is a folder's
  NotAProgram,     // a file that the system cannot start by itself
  Other,           // Detail gives the system's words
};

// What a run showed.  Output and Error keep at most Keep bytes each.
struct TOutcome {
  TEnd End = TEnd::Exited;
  int32_t Code = 0;
  std::string Output;
  std::string Error;
  TStartFailure Failure = TStartFailure::None;
  std::string Detail;
  // On a terminal: the answer that the screen was not ready for (its index),
  // or -1 when each prompt came before its answer.
  int32_t AnswerNotPrompted = -1;
  // On a terminal: the first answer that the program ended without reading
  // (typed, or not yet typed as it had ended), or -1.
  int32_t AnswerUnread = -1;
  int32_t Answers = 0;  // how many there were
  // On a terminal: Output is the screen as a console rendered it, with what
  // was typed echoed, not the program's bytes.
  bool Rendered = false;
};

// How each case is confined here.
struct TConfinement {
  bool Held = false;    // each case is a cell of its own (confine.h)
  std::string Missing;  // what is not held, in English words to translate
  std::string Detail;   // the system's words for why, where it gave any
};
// Tried once, before the first run; to be called before runs go on in
// several threads.
const TConfinement& Confinement();

// The system's name for a signal that ended a program.
std::string SignalName(int32_t signal);

// Where a system runs a part of the checker as a program between a console
// and the pupil's program (Windows' pseudo console), and argv asks for that
// part: runs it, and gives its exit status in status.  false elsewhere.
bool RunsCheckerPart(int argc, const char* const* argv, int& status);

// Whether this system can set a program's streams up as where asks.
bool CanRun(TWhere where);

// Runs command (the program and its arguments, found on the PATH as a shell
// would, but never through one) with its streams as where says.  Runs may
// go on in several threads at once, each its own.  On a
// terminal, the answers are input's lines, each typed once the screen shows
// what shownAtRead gives for it; otherwise input is all of standard input.
// keep bounds what Output and Error hold; the limits bound what the run
// may do.
TOutcome RunPupil(const std::vector<std::string>& command, TWhere where, const std::string& input,
                  const std::vector<std::string>& shownAtRead, size_t keep, const TLimits& limits);
