// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/runs.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <semaphore>
#include <thread>

#include "checker/judge/model.h"
#include "checker/judge/screen.h"
#include "checker/run/process.h"
#include "checker/tell/words.h"
#include "console/codes.h"

namespace {

// A run may write this much; star-matrix's longest, the 99 x 99 star, is
// some 30 KB.
constexpr size_t OutputLimit = size_t{1} << 20;
// Beyond what star-matrix writes, what is kept of a run to show where it
// differs.
constexpr size_t KeptBeyond = 4096;
// Runs at a time, computing or waiting: a run that waits has left its
// place to another, and a program that waits for ever holds its run for
// the whole time limit.
constexpr size_t MostAtOnce = 64;
// Of the time limit, what the processes of a run may compute together: a
// program that computes for ever ends sooner than one that waits.
constexpr double ProcessorShare = 0.4;
// The exit statuses of a shell's command that could not be started.
constexpr int32_t CannotExecute = 126;
constexpr int32_t NoCommand = 127;
// Scripts by the endings that their interpreters take them by: an argument
// so named is a file that must be there.
constexpr std::string_view ScriptEndings[] = {".py", ".js", ".mjs", ".cjs", ".sh", ".rb", ".pl", ".php",
                                              ".lua", ".tcl", ".jar", ".exe", ".dll"};

TSetting SettingOf(const TCase& each) {
  TSetting setting;
  setting.Input = each.Input;
  switch (each.Where) {
    case TWhere::Pipes:
      break;
    case TWhere::Terminal:
      setting.OnTerminal = true;
      break;
    case TWhere::FullDisk:
      // A device: a statement a write, each failing.
      setting.OnTerminal = true;
      setting.WriteError = IoDiskFull;
      break;
    case TWhere::DirectoryInput:
      setting.ReadError = EISDIR;
      break;
  }
  return setting;
}

std::string CannotRun(TWhere where) {
  switch (where) {
    case TWhere::Terminal:
      return Say("this system has no pseudo-terminals");
    case TWhere::FullDisk:
      return Say("this system has no device that is always full");
    case TWhere::DirectoryInput:
      return Say("this system cannot give a directory as standard input");
    case TWhere::Pipes:
      break;
  }
  return "";
}

std::string NotStarted(const std::string& named, const TOutcome& outcome) {
  const std::string program = Printable(named);
  switch (outcome.Failure) {
    case TStartFailure::NotOnPath:
      return Say("there is no program %s on the PATH", {program});
    case TStartFailure::HereNotOnPath:
      return Say("there is no program %s on the PATH; to start the file %s in this folder, give ./%s",
                 {program, program, program});
    case TStartFailure::Folder:
      return Say("%s is a folder, not a program; to check the programs in it, give --class %s", {program, program});
    case TStartFailure::NotAProgram:
      return Say("%s is no program that the system can start by itself: give its interpreter before it, as in "
                 "star-matrix-check python3 %s",
                 {program, program});
    case TStartFailure::StrangeInterpreter:
      return Say("%s cannot be started: its #! line names %s, which is neither the system's program nor in an "
                 "interpreter's install tree (a bin folder); where it is the right one, give its folder with --read",
                 {program, Printable(outcome.Detail)});
    case TStartFailure::NotFound:
      return Say("%s does not exist", {program});
    case TStartFailure::Other:
    case TStartFailure::None:
      break;
  }
  // The system's words, in the report's language where the catalogue has them.
  return Say("%s cannot be started: %s", {program, Word(outcome.Detail)});
}

// A script that command names and that is not there.
std::string MissingScript(const std::vector<std::string>& command) {
  for (size_t at = 1; at < command.size(); ++at) {
    const std::string& word = command[at];
    const bool script = std::any_of(std::begin(ScriptEndings), std::end(ScriptEndings),
                                    [&](std::string_view ending) { return word.ends_with(ending); });
    std::error_code failure;
    if (script && !word.starts_with("-") && !std::filesystem::exists(word, failure)) return word;
  }
  return "";
}

// Where every run of a program on pipes ended as a shell ends a command that it
// could not start, with nothing written: the program cannot start in its
// case, as a shim whose interpreter the cell does not show.  Why, in the
// last line of what it wrote to standard error, or empty.
bool StartsInNoCase(const std::vector<const TOutcome*>& outcomes, std::string& why) {
  const auto unstarted = [](const TOutcome* outcome) {
    return outcome->End == TEnd::Exited && (outcome->Code == CannotExecute || outcome->Code == NoCommand) &&
           outcome->Output.empty();
  };
  if (outcomes.empty() || !std::all_of(outcomes.begin(), outcomes.end(), unstarted)) return false;
  std::string_view error = outcomes.front()->Error;
  while (!error.empty() && (error.back() == '\n' || error.back() == '\r')) error.remove_suffix(1);
  const size_t start = error.find_last_of('\n');
  why = std::string(error.substr(start == std::string_view::npos ? 0 : start + 1));
  return true;
}

// What a teacher does where a program cannot start in its case: the folder
// of the last absolute path that its words name, the one not found, if
// any, given with --read.
std::string CannotStartInCase(const std::string& named, const std::string& why) {
  const std::string program = Printable(named);
  if (why.empty()) return Say("%s cannot start in its case: it ends as a command that cannot be started does", {program});
  std::string path;
  for (size_t at = why.find('/'); at != std::string::npos; at = why.find('/', at)) {
    const size_t end = std::min(why.find_first_of(": \t'\"", at), why.size());
    if (at == 0 || std::string_view(" \t'\"").find(why[at - 1]) != std::string_view::npos) path = why.substr(at, end - at);
    at = end;
  }
  const std::string folder = std::filesystem::path(path).parent_path().string();
  if (folder.empty() || folder == "/") {
    return Say("%s cannot start in its case: %s", {program, Visible(why)});
  }
  return Say("%s cannot start in its case: %s; where that lies in a folder that a case does not show, give the folder "
             "with --read %s",
             {program, Visible(why), Printable(folder)});
}

}  // namespace

size_t TPupilCheck::Passed() const {
  return static_cast<size_t>(
      std::count_if(Results.begin(), Results.end(), [](const TResult& result) { return result.Differences.empty(); }));
}

size_t PupilsPassed(const std::vector<TPupilCheck>& checks) {
  return static_cast<size_t>(
      std::count_if(checks.begin(), checks.end(), [](const TPupilCheck& check) { return check.AllPassed(); }));
}

std::vector<const TCase*> ChosenCases(const TOptions& options) {
  std::vector<const TCase*> cases;
  for (const TCase& each : AllCases()) {
    if (each.Exercise || options.All) cases.push_back(&each);
  }
  return cases;
}

std::vector<TPupilCheck> CheckPupils(const std::vector<TPupil>& pupils, const TOptions& options) {
  const std::vector<const TCase*> cases = ChosenCases(options);
  // Tried here, before any thread starts.
  static_cast<void>(Confinement());
  // star-matrix's own runs, once for every pupil, before any thread starts:
  // the model runs over one scripted system.
  std::vector<TExpected> expected(cases.size());
  std::transform(cases.begin(), cases.end(), expected.begin(),
                 [](const TCase* each) { return RunModel(SettingOf(*each)); });

  struct TJob {
    size_t Pupil;
    size_t Case;
    TOutcome Outcome;
  };
  std::vector<TJob> jobs;
  std::vector<std::string> missing(pupils.size());
  for (size_t pupil = 0; pupil < pupils.size(); ++pupil) {
    if (pupils[pupil].Command.empty()) continue;
    missing[pupil] = MissingScript(pupils[pupil].Command);
    if (!missing[pupil].empty()) continue;
    for (size_t each = 0; each < cases.size(); ++each) {
      if (CanRun(cases[each]->Where)) jobs.push_back({pupil, each, {}});
    }
  }
  const TLimits limits{options.Seconds, options.Seconds * ProcessorShare, OutputLimit, options.MemoryBytes};
  std::counting_semaphore<> places(static_cast<ptrdiff_t>(options.Jobs > 0 ? options.Jobs : Processors()));
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t at; (at = next.fetch_add(1)) < jobs.size();) {
      TJob& job = jobs[at];
      const TExpected& wanted = expected[job.Case];
      TPlace place(places);
      job.Outcome = RunPupil(pupils[job.Pupil].Command, pupils[job.Pupil].Own, cases[job.Case]->Where,
                             std::string(cases[job.Case]->Input),
                             wanted.ShownAtRead, wanted.Output.size() + wanted.Error.size() + KeptBeyond, limits,
                             place);
    }
  };
  std::vector<std::thread> workers;
  const size_t count = std::min(MostAtOnce, jobs.size());
  workers.reserve(count);
  for (size_t each = 0; each < count; ++each) workers.emplace_back(work);
  for (std::thread& worker : workers) worker.join();

  std::vector<TPupilCheck> checks(pupils.size());
  for (size_t pupil = 0; pupil < pupils.size(); ++pupil) {
    checks[pupil] = {pupils[pupil], {}, {}, pupils[pupil].Command.empty() ? pupils[pupil].Why : ""};
    checks[pupil].Cases = static_cast<size_t>(
        std::count_if(cases.begin(), cases.end(), [](const TCase* each) { return CanRun(each->Where); }));
    if (!missing[pupil].empty()) checks[pupil].NotStarted = Say("%s does not exist", {Printable(missing[pupil])});
  }
  for (TPupilCheck& check : checks) {
    if (!check.NotStarted.empty()) continue;
    for (const TCase* each : cases) {
      if (!CanRun(each->Where)) check.Skipped.push_back({each, CannotRun(each->Where)});
    }
  }
  std::vector<std::vector<const TOutcome*>> outcomes(pupils.size());
  // On pipes, where what it wrote to standard error is apart.
  for (const TJob& job : jobs) {
    if (cases[job.Case]->Where == TWhere::Pipes) outcomes[job.Pupil].push_back(&job.Outcome);
  }
  for (size_t pupil = 0; pupil < pupils.size(); ++pupil) {
    if (std::string why; StartsInNoCase(outcomes[pupil], why)) {
      checks[pupil].NotStarted = CannotStartInCase(pupils[pupil].Command.front(), why);
    }
  }
  const TComparison comparison{options.AnyLineEnds, options.Seconds, limits.ProcessorSeconds, OutputLimit,
                               options.MemoryBytes};
  for (const TJob& job : jobs) {
    TPupilCheck& check = checks[job.Pupil];
    if (!check.NotStarted.empty()) continue;
    if (job.Outcome.End == TEnd::NotStarted) {
      check.NotStarted = NotStarted(check.Pupil.Command.front(), job.Outcome);
      check.Results.clear();
      check.Skipped.clear();
      continue;
    }
    TResult result{cases[job.Case], Compare(*cases[job.Case], expected[job.Case], job.Outcome, comparison)};
    if (job.Outcome.End == TEnd::TimedOut && !job.Outcome.ProcessorBound && job.Outcome.AnswerNotPrompted >= 0) {
      const std::vector<std::string> answers = Answers(result.Typed);
      result.Typed.clear();
      for (size_t each = 0; each < answers.size() && each < static_cast<size_t>(job.Outcome.AnswerNotPrompted); ++each) {
        result.Typed += answers[each];
      }
    }
    check.Results.push_back(result);
  }
  return checks;
}
