// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/runs.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>

#include "checker/model.h"
#include "checker/process.h"
#include "checker/words.h"
#include "console/codes.h"

namespace {

// A run may write this much; star-matrix's longest, the 99 x 99 star, is
// some 30 KB.
constexpr size_t OutputLimit = size_t{1} << 20;
// Beyond what star-matrix writes, what is kept of a run to show where it
// differs.
constexpr size_t KeptBeyond = 4096;
// Runs at a time: most of a run is waiting on its program, and a program
// that never ends holds its run for the whole time limit.
constexpr size_t MostAtOnce = 64;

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

std::string NotStarted(const std::string& program, const TOutcome& outcome) {
  switch (outcome.Failure) {
    case TStartFailure::NotOnPath:
      return Say("there is no program %s on the PATH", {program});
    case TStartFailure::HereNotOnPath:
      return Say("there is no program %s on the PATH; to start the file %s in this folder, give ./%s",
                 {program, program, program});
    case TStartFailure::Folder:
      return Say("%s is a folder, not a program", {program});
    case TStartFailure::NotAProgram:
      return Say("%s is no program that the system can start by itself: give its interpreter before it, as in "
                 "star-matrix-check python3 %s",
                 {program, program});
    case TStartFailure::NotFound:
    case TStartFailure::Other:
    case TStartFailure::None:
      break;
  }
  return Say("%s cannot be started: %s", {program, outcome.Detail});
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
  for (size_t pupil = 0; pupil < pupils.size(); ++pupil) {
    if (pupils[pupil].Command.empty()) continue;
    for (size_t each = 0; each < cases.size(); ++each) {
      if (CanRun(cases[each]->Where)) jobs.push_back({pupil, each, {}});
    }
  }
  const TLimits limits{options.Seconds, OutputLimit};
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t at; (at = next.fetch_add(1)) < jobs.size();) {
      TJob& job = jobs[at];
      const TExpected& wanted = expected[job.Case];
      job.Outcome = RunPupil(pupils[job.Pupil].Command, cases[job.Case]->Where, std::string(cases[job.Case]->Input),
                             wanted.ShownAtRead, wanted.Output.size() + wanted.Error.size() + KeptBeyond, limits);
    }
  };
  std::vector<std::thread> workers;
  const size_t count = std::min(MostAtOnce, jobs.size());
  workers.reserve(count);
  for (size_t each = 0; each < count; ++each) workers.emplace_back(work);
  for (std::thread& worker : workers) worker.join();

  std::vector<TPupilCheck> checks(pupils.size());
  std::transform(pupils.begin(), pupils.end(), checks.begin(), [](const TPupil& pupil) {
    return TPupilCheck{pupil, {}, {}, pupil.Command.empty() ? pupil.Why : ""};
  });
  for (TPupilCheck& check : checks) {
    if (!check.NotStarted.empty()) continue;
    for (const TCase* each : cases) {
      if (!CanRun(each->Where)) check.Skipped.push_back({each, CannotRun(each->Where)});
    }
  }
  const TComparison comparison{options.AnyLineEnds, options.Seconds, OutputLimit};
  for (const TJob& job : jobs) {
    TPupilCheck& check = checks[job.Pupil];
    if (!check.NotStarted.empty()) continue;
    if (job.Outcome.End == TEnd::NotStarted) {
      check.NotStarted = NotStarted(check.Pupil.Command.front(), job.Outcome);
      check.Results.clear();
      check.Skipped.clear();
      continue;
    }
    check.Results.push_back({cases[job.Case], Compare(*cases[job.Case], expected[job.Case], job.Outcome, comparison)});
  }
  return checks;
}
