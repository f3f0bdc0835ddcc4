// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/tell/class.h"

#include <algorithm>
#include <filesystem>

#include "checker/tell/report.h"
#include "checker/tell/system.h"
#include "checker/tell/words.h"

namespace {

namespace fs = std::filesystem;

std::string Padded(std::string_view text, size_t width, bool right = false) {
  const std::string room(width > Width(text) ? width - Width(text) : 0, ' ');
  return right ? room + std::string(text) : std::string(text) + room;
}

// The mark of a case in a pupil's row.
char Mark(const TPupilCheck& check, const TCase* each) {
  const auto result = std::find_if(check.Results.begin(), check.Results.end(),
                                   [&](const TResult& run) { return run.Case == each; });
  if (result == check.Results.end()) return '-';
  return result->Differences.empty() ? '+' : 'x';
}

// A field as a spreadsheet takes it: one that a spreadsheet would take
// for a formula (=, +, -, @, a tab or a CR first) after a quote, as OWASP
// advises.
std::string CsvField(std::string_view field, char separator) {
  std::string text(field);
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) {
    // Appended, not inserted: g++ 12 takes an insert at 0 for an
    // overlapping copy (-Wrestrict).
    std::string quoted(1, '\'');
    quoted += text;
    text = std::move(quoted);
  }
  if (text.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

bool FindPupils(const std::string& folder, const std::vector<std::string>& leave, std::vector<TPupil>& pupils,
                std::string& error) {
  std::error_code failure;
  std::vector<fs::path> left;
  for (const std::string& path : leave) {
    const fs::path canonical = fs::weakly_canonical(path, failure);
    if (!failure) left.push_back(canonical);
  }
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator each(folder, failure), end; !failure && each != end; each.increment(failure)) {
    entries.push_back(*each);
  }
  if (failure) {
    error = Say("the folder %s cannot be read: %s", {folder, failure.message()});
    return false;
  }
  std::sort(entries.begin(), entries.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".")) continue;
    if (std::find(left.begin(), left.end(), fs::weakly_canonical(entry.path(), failure)) != left.end()) continue;
    // Shown, not used: a name from outside drives no terminal.
    const std::string path = Printable(entry.path().string());
    // The pupil's file alone: its folder is the class's.
    TPupil pupil{name, {}, {}, TOwn::File};
    if (entry.is_directory(failure)) {
      pupil.Why = Say("%s is a folder, not a program", {path});
    } else if (!entry.is_regular_file(failure)) {
      pupil.Why = Say("%s is no file but a FIFO, a device or a socket, which is no program", {path});
    } else {
      pupil.Command = CommandOf(entry.path().string());
      if (pupil.Command.empty()) {
        pupil.Why = Say("%s is no program that the system can start by itself: give its interpreter before it, as "
                        "in star-matrix-check python3 %s",
                        {path, path});
      }
    }
    pupils.push_back(pupil);
  }
  return true;
}

std::string ClassTable(const std::vector<TPupilCheck>& checks, const TOptions& options,
                       const TConfinement& confinement) {
  const std::vector<const TCase*> cases = ChosenCases(options);
  const std::string pupilWord(Word("pupil"));
  const std::string passedWord(Word("passed"));
  const std::string failedWord(Word("failed"));
  size_t nameWidth = Width(pupilWord);
  for (const TPupilCheck& check : checks) nameWidth = std::max(nameWidth, Width(Printable(check.Pupil.Name)));
  const size_t markWidth = std::to_string(cases.size()).size();
  std::string text = Unconfined(confinement) + Say("star-matrix-check %s, the class in %s: %s", {STAR_MATRIX_VERSION, options.Class, Comparison(options)}) +
                     "\n\n" + Padded(pupilWord, nameWidth);
  // Appended a piece at a time: g++ 12 takes a literal joined to a
  // temporary string for an overlapping copy (-Wrestrict).
  for (size_t at = 1; at <= cases.size(); ++at) {
    text += ' ';
    text += Padded(std::to_string(at), markWidth, true);
  }
  text += "  ";
  text += passedWord;
  text += "  ";
  text += failedWord;
  text += '\n';
  for (const TPupilCheck& check : checks) {
    text += Padded(Printable(check.Pupil.Name), nameWidth);
    if (!check.NotStarted.empty()) {
      text += "  ";
      text += check.NotStarted;
      text += '\n';
      continue;
    }
    for (const TCase* each : cases) {
      text += ' ';
      text += Padded(std::string(1, Mark(check, each)), markWidth, true);
    }
    const size_t passed = check.Passed();
    text += "  ";
    text += Padded(std::to_string(passed), Width(passedWord), true);
    text += "  ";
    text += Padded(std::to_string(check.Failed()), Width(failedWord), true);
    text += '\n';
  }
  text += '\n';
  text += Say("+ passed, x failed, - not run on this system; the cases:");
  text += '\n';
  for (size_t at = 0; at < cases.size(); ++at) {
    text += Padded(std::to_string(at + 1), markWidth, true) + "  " + std::string(cases[at]->Id) + ": " +
            std::string(Word(cases[at]->Name)) + "\n";
  }
  const size_t passed = PupilsPassed(checks);
  text += Say("pupils: %s passed every case, %s did not", {std::to_string(passed), std::to_string(checks.size() - passed)}) +
          "\n";
  return text;
}

std::string ClassCsv(const std::vector<TPupilCheck>& checks, const TOptions& options) {
  const std::vector<const TCase*> cases = ChosenCases(options);
  // The list separator of the language's spreadsheets: a comma, or where
  // a comma is the decimal point, as in Czech, a semicolon.
  const char separator = Word(",").front();
  // UTF-8 by its byte order mark, as Excel reads it.
  std::string csv = "\xEF\xBB\xBF";
  for (const std::string_view header : {Word("pupil"), Word("passed"), Word("failed")}) {
    csv += CsvField(header, separator);
    csv += separator;
  }
  csv.pop_back();
  // The cases' ids stay the same in every language: a gradebook keys on them.
  for (const TCase* each : cases) {
    csv += separator;
    csv += each->Id;
  }
  csv += separator;
  csv += CsvField(Word("note"), separator);
  csv += "\r\n";
  for (const TPupilCheck& check : checks) {
    csv += CsvField(Printable(check.Pupil.Name), separator);
    csv += separator;
    csv += std::to_string(check.Passed());
    csv += separator;
    csv += std::to_string(check.Failed());
    for (const TCase* each : cases) {
      const char mark = Mark(check, each);
      csv += separator;
      if (mark != '-') csv += mark == '+' ? '1' : '0';
    }
    csv += separator;
    csv += CsvField(check.NotStarted, separator);
    csv += "\r\n";
  }
  return csv;
}
