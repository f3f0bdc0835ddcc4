// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/options.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "checker/tell/words.h"

namespace {

// More runs computing at once than any machine of a school has processors.
constexpr long MostJobs = 1024;
// A case's memory, in MiB: enough for any runtime's start, and no more
// than a school's machine has.
constexpr unsigned long long LeastMemory = 16;
// Mebibytes uses it too, to refuse a large number of G before the shift could overflow.
constexpr unsigned long long MostMemory = 65536;

// SIZE in MiB, or with a unit after it (K, M, G, and KiB, MiB, GiB); 0
// where it is none.
unsigned long long Mebibytes(const char* size) {
  // No value was given. The 0 is below LeastMemory, so the caller refuses it together with sizes
  // out of range.
  if (size == nullptr) return 0;
  char* end = nullptr;
  const unsigned long long number = std::strtoull(size, &end, 10);
  // strtoull accepts a minus sign and wraps the number round, so "-1" would come out as a huge
  // size.
  if (end == size || *size == '-') return 0;
  const std::string_view unit = end;
  // Not checked against the bounds here; ParseArguments does that.
  if (unit.empty() || unit == "M" || unit == "MiB") return number;
  if (unit == "G" || unit == "GiB") return number <= MostMemory ? number << 10 : 0;
  // Only whole MiB count: 524288K is 512, while 1000K gives 0 and is refused rather than rounded.
  if (unit == "K" || unit == "KiB") return number % 1024 == 0 ? number >> 10 : 0;
  return 0;
}

}  // namespace

// A const at namespace scope is local to its file by default; the extern declaration in the header
// is what lets other files link to it.
const char* const Usage =
    "usage: star-matrix-check [--all] [--timeout SECONDS] [--line-ends exact|any] [--json] [--confined]\n"
    "                         [--jobs N] [--memory SIZE] [--read FOLDER]... [--] PROGRAM [ARGUMENT...]\n"
    "       star-matrix-check --class FOLDER [--pupil-folders] [--csv FILE] [--reports FOLDER] [--all]\n"
    "                         [--timeout SECONDS] [--line-ends exact|any] [--json] [--confined] [--jobs N]\n"
    "                         [--memory SIZE] [--read FOLDER]...\n";

// Reads options up to the first word that is none, or to "--", and takes the rest as the command.
// A bad option returns at once with the options read so far. error is written only on failure and
// never cleared, so pass it in empty.
TOptions ParseArguments(int argc, const char* const* argv, std::string& error) {
  TOptions options;
  int at = 1;
  // An option's value, after it or after its "=".
  const auto value = [&](std::string_view word, std::string_view name) -> const char* {
    // The word matched through is(), so if it is longer than the name an "=" follows: "--jobs=4"
    // gives "4", and "--jobs=" an empty text, not null.
    if (word.size() > name.size()) return argv[at] + name.size() + 1;
    // Moves at on, so that the loop does not read the value as an option. The next word is taken
    // whatever it looks like; null means there is none.
    return at + 1 < argc ? argv[++at] : nullptr;
  };
  const auto is = [](std::string_view word, std::string_view name) {
    // The "=" is required, so "--timeouts" is not taken for --timeout. The size is tested before
    // word[name.size()] is read.
    return word == name || (word.starts_with(name) && word.size() > name.size() && word[name.size()] == '=');
  };
  for (; at < argc; ++at) {
    const std::string_view word = argv[at];
    if (word == "--") {
      // Steps past "--" itself, so that a program whose name begins with "-" can follow.
      ++at;
      break;
    }
    if (word == "--all") {
      options.All = true;
    } else if (word == "--json") {
      options.Json = true;
    } else if (word == "--confined") {
      options.Confined = true;
    } else if (word == "--pupil-folders") {
      options.PupilFolders = true;
    } else if (is(word, "--timeout")) {
      const char* seconds = value(word, "--timeout");
      char* end = nullptr;
      const double number = seconds != nullptr ? std::strtod(seconds, &end) : 0;
      // Written as !(...) so that "nan", which strtod accepts and which fails every comparison, is
      // refused. *end catches text after the number, as in "5s".
      if (seconds == nullptr || end == seconds || *end != '\0' || !(number > 0 && number <= 3600)) {
        error = Say("--timeout takes a number of seconds from above 0 to 3600");
        return options;
      }
      options.Seconds = number;
    } else if (is(word, "--jobs")) {
      const char* jobs = value(word, "--jobs");
      char* end = nullptr;
      const long number = jobs != nullptr ? std::strtol(jobs, &end, 10) : 0;
      // A number too large for long comes back as LONG_MAX and fails the upper bound, so the cast
      // below loses nothing.
      if (jobs == nullptr || end == jobs || *end != '\0' || number < 1 || number > MostJobs) {
        error = Say("--jobs takes a number of runs from 1 to %s", {std::to_string(MostJobs)});
        return options;
      }
      options.Jobs = static_cast<unsigned>(number);
    } else if (is(word, "--memory")) {
      const unsigned long long mebibytes = Mebibytes(value(word, "--memory"));
      if (mebibytes < LeastMemory || mebibytes > MostMemory) {
        error = Say("--memory takes a size from 16M to 64G, as in 512M or 2G");
        return options;
      }
      // MiB to bytes: 512 becomes 536870912.
      options.MemoryBytes = mebibytes << 20;
    } else if (is(word, "--line-ends")) {
      const char* ends = value(word, "--line-ends");
      // A string_view must not be made from a null pointer; the empty text fails the test below
      // instead.
      const std::string_view mode = ends != nullptr ? ends : "";
      if (mode != "exact" && mode != "any") {
        error = Say("--line-ends takes exact or any");
        return options;
      }
      options.AnyLineEnds = mode == "any";
    } else if (is(word, "--class") || is(word, "--csv") || is(word, "--reports") || is(word, "--read")) {
      // Without "=" find gives npos and substr keeps the whole word.
      const std::string_view name = word.substr(0, word.find('='));
      const char* path = value(word, name);
      // An empty path is refused because an empty Class, Csv or Reports means below that the
      // option was not given.
      if (path == nullptr || *path == '\0') {
        error = Say("%s takes a path", {name});
        return options;
      }
      if (name == "--read") {
        std::error_code failure;
        // With an error_code the call does not throw; a path that cannot be looked up counts as no
        // folder.
        if (!std::filesystem::is_directory(path, failure)) {
          error = Say("--read takes a folder: %s is none", {path});
          return options;
        }
        // --read adds up when repeated, while for the other three the last one given wins.
        options.Read.emplace_back(path);
      } else {
        (name == "--class" ? options.Class : name == "--csv" ? options.Csv : options.Reports) = path;
      }
    } else if (word.starts_with("-") && word.size() > 1) {
      error = Say("no such option %s", {word});
      return options;
    } else {
      // at stays on this word, which becomes the program; a lone "-" comes here too.
      break;
    }
  }
  // Copied as they are: in "p.py --all" the --all belongs to the pupil's program.
  for (; at < argc; ++at) options.Command.emplace_back(argv[at]);
  if (options.Class.empty()) {
    if (options.Command.empty()) error = Say("no PROGRAM to check");
    // Checked second, so its message replaces the one about a missing PROGRAM when both apply.
    if (!options.Csv.empty() || !options.Reports.empty() || options.PupilFolders) {
      error = Say("--csv, --reports and --pupil-folders go with --class");
    }
  } else if (!options.Command.empty()) {
    error = Say("--class checks a folder's programs, not PROGRAM as well");
  }
  return options;
}
