// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/check.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "checker/cases.h"
#include "checker/model.h"
#include "checker/process.h"
#include "console/codes.h"

namespace {

// Turns a command line into an exit status: CheckMain parses the arguments, has RunChecks run the
// cases and prints the report. For each case the model runs first, because its screens decide when
// answers are typed on a terminal and its output's size decides how much of the pupil's is kept.
// Failures travel back as non-empty strings, which CheckMain tests before it uses anything else.
constexpr std::string_view Usage =
    "usage: star-matrix-check [--all] [--timeout SECONDS] [--json] [--] PROGRAM [ARGUMENT...]\n";

// A run may write this much; star-matrix's longest, the 99 x 99 star, is
// some 30 KB.
constexpr size_t OutputLimit = size_t{1} << 20;
// Beyond what star-matrix writes, what is kept of a run to show where it
// differs.
constexpr size_t KeptBeyond = 4096;

// Gives the model the same conditions as RunPupil gives the program; the two must change together,
// or a correct program would differ.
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
      // The model's report contains this number, as in "I/O error" and the code, so it has to be
      // the one a real read of a directory fails with.
      setting.ReadError = EISDIR;
      break;
  }
  return setting;
}

std::string_view CannotRun(TWhere where) {
  switch (where) {
    case TWhere::Terminal:
      return "this system has no pseudo-terminals";
    case TWhere::FullDisk:
      return "this system has no device that is always full";
    case TWhere::DirectoryInput:
      return "this system cannot give a directory as standard input";
    case TWhere::Pipes:
      break;
  }
  return "";
}

}  // namespace

// Options end at the first word that is not one, so in "--all ./star --json" the last word belongs
// to the program. error is written only on failure and must come in empty; options are then
// incomplete.
TOptions ParseArguments(int argc, const char* const* argv, std::string& error) {
  TOptions options;
  int at = 1;
  for (; at < argc; ++at) {
    const std::string_view word = argv[at];
    if (word == "--") {
      ++at;
      break;
    }
    if (word == "--all") {
      options.All = true;
    } else if (word == "--json") {
      options.Json = true;
    } else if (word == "--timeout" || word.starts_with("--timeout=")) {
      // The joined form skips the 10 characters of "--timeout=", so "--timeout=2.5" leaves "2.5";
      // the separate form uses up the next word.
      const char* value = word == "--timeout" ? (at + 1 < argc ? argv[++at] : nullptr) : argv[at] + 10;
      char* end = nullptr;
      const double seconds = value != nullptr ? std::strtod(value, &end) : 0;
      // The null test comes first, as end is then null too. "5s" fails on the character left over,
      // and NaN fails because the range is tested in the negative.
      if (value == nullptr || end == value || *end != '\0' || !(seconds > 0 && seconds <= 3600)) {
        error = "--timeout takes a number of seconds from above 0 to 3600";
        return options;
      }
      options.Seconds = seconds;
    } else if (word.starts_with("-") && word.size() > 1) {
      error = "no such option " + std::string(word);
      return options;
    } else {
      break;
    }
  }
  for (; at < argc; ++at) options.Command.emplace_back(argv[at]);
  if (options.Command.empty()) error = "no PROGRAM to check";
  return options;
}

TCheck RunChecks(const TOptions& options) {
  TCheck check;
  const TLimits limits{options.Seconds, OutputLimit};
  for (const TCase& each : AllCases()) {
    if (!each.Exercise && !options.All) continue;
    if (!CanRun(each.Where)) {
      // Kept apart from Results, where its one difference would make the exit status 1.
      check.Skipped.push_back({each.Name, {{"skipped", std::string(CannotRun(each.Where)), 0, {}, {}}}});
      continue;
    }
    const TExpected expected = RunModel(SettingOf(each));
    const TOutcome got = RunPupil(options.Command, each.Where, std::string(each.Input), expected.ShownAtRead,
                                  expected.Output.size() + expected.Error.size() + KeptBeyond, limits);
    if (got.End == TEnd::NotStarted) {
      check.NotStarted = got.Detail;
      return check;
    }
    // On a full disk nothing written to standard output can be read back, so Compare is told of
    // that case.
    check.Results.push_back(
        {each.Name, Compare(expected, got, each.Where != TWhere::FullDisk, limits.Seconds, limits.OutputBytes)});
  }
  return check;
}

int CheckMain(int argc, const char* const* argv) {
  // Looked for before parsing, so that --help works without a PROGRAM.
  for (int at = 1; at < argc && std::string_view(argv[at]) != "--"; ++at) {
    const std::string_view word = argv[at];
    if (word == "--help") {
      static_cast<void>(std::fputs(Usage.data(), stdout));
      return 0;
    }
    if (word == "--version") {
      static_cast<void>(std::puts("star-matrix-check " STAR_MATRIX_VERSION));
      return 0;
    }
    if (!word.starts_with("-")) break;
  }
  std::string error;
  const TOptions options = ParseArguments(argc, argv, error);
  if (!error.empty()) {
    static_cast<void>(std::fprintf(stderr, "star-matrix-check: %s\n%s", error.c_str(), Usage.data()));
    return 2;
  }
  const TCheck check = RunChecks(options);
  if (!check.NotStarted.empty()) {
    static_cast<void>(std::fprintf(stderr, "star-matrix-check: %s\n%s", check.NotStarted.c_str(), Usage.data()));
    return 2;
  }
  const std::string report = options.Json ? JsonReport(check.Results) : TextReport(check.Results, check.Skipped);
  // A report that cannot be written out is a failure of the checker's own.
  if (std::fwrite(report.data(), 1, report.size(), stdout) != report.size() || std::fflush(stdout) != 0) return 2;
  const bool passed = std::all_of(check.Results.begin(), check.Results.end(),
                                  [](const TResult& result) { return result.Differences.empty(); });
  return passed ? 0 : 1;
}
