// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The checker's one seam to the operating system: running a pupil's program
// once, bounded in time and output, with every process it starts ended with
// it.  Each platform implements it in a file of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <semaphore>
#include <string>
#include <vector>

#include "checker/judge/cases.h"

// A place among the runs that compute at once, one a processor: taken as
// a run starts, and left when the run is seen waiting rather than
// computing, or as it ends, so that a waiting program holds no processor's
// place.
class TPlace {
 public:
  explicit TPlace(std::counting_semaphore<>& places) : Places(places) { Places.acquire(); }
  ~TPlace() { Leave(); }
  TPlace(const TPlace&) = delete;
  TPlace& operator=(const TPlace&) = delete;
  void Leave() {
    if (Held) Places.release();
    Held = false;
  }

 private:
  std::counting_semaphore<>& Places;
  bool Held = true;
};

// A run that computed, or waited for a processor, less than this share of
// the time between two looks at it is waiting on something else: its place
// goes to another.
constexpr double ComputingShare = 0.25;

struct TLimits {
  // The run's time, from its start to its end, less what its processes
  // spent waiting for a processor where the system tells that.
  double Seconds;
  double ProcessorSeconds;  // what its processes together may compute
  size_t OutputBytes;       // the most that standard output and error may hold
  uint64_t MemoryBytes;     // the most that its processes together may hold
};

enum class TEnd {
  Exited,     // Code is its exit status
  Signalled,  // Code is the signal that ended it
  TimedOut,   // still running at the time limit, or past its processor time
  Flooded,    // wrote more than the output limit
  OutOfMemory,  // its processes held more memory than the limit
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
  // A "#!" line of the pupil's names an interpreter that is neither the
  // system's nor in an interpreter's install tree; Detail names it.
  StrangeInterpreter,
  Other,           // Detail gives the system's words
};

// What a run showed.  Output and Error keep at most Keep bytes each.
struct TOutcome {
  TEnd End = TEnd::Exited;
  int32_t Code = 0;
  // What its processes computed, where the system tells it; TimedOut:
  // whether the processor time ended the run.
  double ProcessorSeconds = 0;
  bool ProcessorBound = false;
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
  // Run by root, where no cell can be had: no program may run at all, as
  // it would have root's rights.
  bool Refused = false;
};
// Tried once, before the first run; to be called before runs go on in
// several threads.
const TConfinement& Confinement();

// The system's name for a signal that ended a program.
std::string SignalName(int32_t signal);

// How many processors the checker may use: the runs that compute at once.
unsigned Processors();

// Folders that every case shows its program read-only, beside what it
// shows by itself (--read); set before the first run.
void ShowInEveryCase(const std::vector<std::string>& folders);

// Where a system runs a part of the checker as a program between a console
// and the pupil's program (Windows' pseudo console), and argv asks for that
// part: runs it, and gives its exit status in status.  false elsewhere.
bool RunsCheckerPart(int argc, const char* const* argv, int& status);

// What of a pupil's program its case shows: the folder that its file lies
// in, or in a class, where that folder holds the other pupils' programs,
// the file alone.
enum class TOwn { Folder, File };

// To be called before any thread starts: on an interrupt (SIGINT), SIGTERM
// or SIGHUP, every run is ended and what it had removed, and the checker
// ends by that signal, as a shell expects.  Where the checker is killed,
// its runs end with it.
void EndRunsOnInterrupt();

// Whether this system can set a program's streams up as where asks.
bool CanRun(TWhere where);

// Runs command (the program and its arguments, found on the PATH as a shell
// would, but never through one) with its streams as where says.  Runs may
// go on in several threads at once, each its own.  On a
// terminal, the answers are input's lines, each typed once the screen shows
// what shownAtRead gives for it; otherwise input is all of standard input.
// keep bounds what Output and Error hold; the limits bound what the run
// may do.  place is left once the run is seen waiting.  The program runs
// at the lowest priority, so that the user's own programs stay responsive,
// and is the first that the system ends where memory runs out.  own says
// what of the pupil's program its case shows.
TOutcome RunPupil(const std::vector<std::string>& command, TOwn own, TWhere where, const std::string& input,
                  const std::vector<std::string>& shownAtRead, size_t keep, const TLimits& limits, TPlace& place);
