// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/check.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "checker/options.h"
#include "checker/run/process.h"
#include "checker/runs.h"
#include "checker/tell/class.h"
#include "checker/tell/json.h"
#include "checker/tell/report.h"
#include "checker/tell/system.h"
#include "checker/tell/words.h"

namespace {

// Takes the command from its argument words to its exit status. CheckMain lets RunsCheckerPart
// take the process first, answers --help and --version, parses the options and settles the
// confinement before CheckPupils is called. A class goes on to CheckClass and a single command is
// checked as a class of one, so both share CheckPupils and JsonReport or TextReport. Refusals and
// unwritable report files leave through Fails with status 2; a failed write to standard output
// returns 2 with no message.
int Fails(const std::string& message, bool usage) {
  const std::string text = "star-matrix-check: " + message + "\n" + std::string(usage ? Word(Usage) : "");
  static_cast<void>(WriteText(stderr, text));
  return 2;
}

// Binary mode keeps each "\n" as one byte on Windows too. The file is closed before the test
// because buffered text may reach the disk only then; a failed open, write or close all leave the
// same fail state.
bool WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  file.close();
  return !file.fail();
}

// Writes each pupil's report, then the CSV, then the summary on standard output. The first file
// that cannot be written ends this with status 2: files already written stay, and no summary is
// printed.
int CheckClass(const TOptions& options, const TConfinement& confinement) {
  TClass found;
  std::string error;
  if (!FindPupils(options.Class, {options.Csv, options.Reports}, options.PupilFolders, found, error)) {
    return Fails(error, false);
  }
  const std::vector<TPupilCheck> checks = CheckPupils(found.Pupils, options);
  if (!options.Reports.empty()) {
    std::error_code failure;
    // With an error code this does not throw, and a folder that already exists is no error. The
    // failure is tested in the loop, so that the message names a report file.
    std::filesystem::create_directories(PathOf(options.Reports), failure);
    for (const TPupilCheck& check : checks) {
      // The ending is added to the name rather than set as the path's extension, so a pupil
      // "group.2" gets "group.2.txt" and not "group.txt".
      const std::filesystem::path file = PathOf(options.Reports) / PathOf(check.Pupil.Name + (options.Json ? ".json" : ".txt"));
      const std::string report =
          options.Json ? JsonReport(check, options, confinement) : TextReport(check, options, confinement);
      if (failure || !WriteFile(file, report)) return Fails(Say("%s cannot be written", {TextOf(file)}), false);
    }
  }
  if (!options.Csv.empty() && !WriteFile(PathOf(options.Csv), ClassCsv(checks, options))) {
    return Fails(Say("%s cannot be written", {options.Csv}), false);
  }
  if (!WriteText(stdout, options.Json ? JsonClass(checks, found.LeftOut, options, confinement)
                                      : ClassTable(checks, found.LeftOut, options, confinement))) {
    return 2;
  }
  return PupilsPassed(checks) == checks.size() ? 0 : 1;
}

}  // namespace

int CheckMain(int argc, const char* const* given) {
  // Must stay first: when this returns true, the process ends with the status it set, before any
  // option is read.
  if (int status = 0; RunsCheckerPart(argc, given, status)) return status;
  // Its words as UTF-8, as every name the checker shows is.
  const std::vector<std::string> words = CommandLineWords(argc, given);
  // These pointers borrow the text of words, so words must not change while argv is in use. Unlike
  // main's argv, no null pointer ends the array; argc is the bound.
  std::vector<const char*> pointers(words.size());
  std::transform(words.begin(), words.end(), pointers.begin(), [](const std::string& word) { return word.c_str(); });
  const char* const* const argv = pointers.data();
  ChooseLanguage();
  // Only leading options are searched, so "--all --help" prints the usage, while in "./pupil
  // --help" the word belongs to the pupil's program.
  for (int at = 1; at < argc && std::string_view(argv[at]) != "--"; ++at) {
    const std::string_view word = argv[at];
    if (word == "--help") return WriteText(stdout, Word(Usage)) ? 0 : 2;
    if (word == "--version") return WriteText(stdout, "star-matrix-check " STAR_MATRIX_VERSION "\n") ? 0 : 2;
    if (!word.starts_with("-")) break;
  }
  std::string error;
  const TOptions options = ParseArguments(argc, argv, error);
  if (!error.empty()) return Fails(error, true);
  ShowInEveryCase(options.Read);
  EndRunsOnInterrupt();
  const TConfinement& confinement = Confinement();
  if (confinement.Refused) {
    const std::string why = std::string(Word(confinement.Missing)) +
                            (confinement.Detail.empty() ? "" : " (" + confinement.Detail + ")");
    return Fails(Say("run by root, the checker runs each case as nobody in a cell of its own, and here it cannot: %s; "
                     "run it as an ordinary user",
                     {why}),
                 false);
  }
  if (options.Confined && !Unconfined(confinement).empty()) {
    std::string why = Unconfined(confinement);
    // Drops the last character of the reason; the condition above makes sure there is one.
    why.pop_back();
    return Fails("--confined: " + why, false);
  }
  if (!options.Class.empty()) return CheckClass(options, confinement);

  std::string name;
  // The joined name is for the report. The command itself is passed on as separate words, so an
  // argument with a space in it stays one argument.
  for (const std::string& word : options.Command) name += (name.empty() ? "" : " ") + word;
  const TPupilCheck check = CheckPupils({{name, options.Command, {}}}, options).front();
  // A lone program that cannot be started is treated like a wrong argument, with the usage after
  // the reason.
  if (!check.NotStarted.empty()) return Fails(check.NotStarted, true);
  // A report that cannot be written out is a failure of the checker's own.
  if (!WriteText(stdout, options.Json ? JsonReport(check, options, confinement)
                                      : TextReport(check, options, confinement))) {
    return 2;
  }
  return check.AllPassed() ? 0 : 1;
}
