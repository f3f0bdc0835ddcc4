// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/tell/class.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "checker/tell/collate.h"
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

namespace {

// The endings of what pupils hand in beside their programs.
constexpr std::string_view Sources[] = {".c",  ".h",   ".cc", ".cpp", ".cxx",   ".hpp", ".hh", ".cs", ".java",
                                        ".kt", ".go",  ".rs", ".pas", ".swift", ".vb",  ".fs", ".m",  ".asm"};
constexpr std::string_view Documents[] = {".txt", ".md",  ".pdf", ".doc",  ".docx", ".odt", ".rtf",
                                          ".html", ".htm", ".png", ".jpg", ".jpeg", ".gif", ".zip",
                                          ".log", ".json", ".xml", ".csv", ".xlsx", ".ods"};

bool EndsWith(std::string_view name, std::string_view ending) {
  if (name.size() <= ending.size()) return false;
  const std::string_view end = name.substr(name.size() - ending.size());
  return std::equal(end.begin(), end.end(), ending.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

template <size_t Count>
bool EndsWithAny(std::string_view name, const std::string_view (&endings)[Count]) {
  return std::any_of(std::begin(endings), std::end(endings), [&](std::string_view ending) { return EndsWith(name, ending); });
}

// file's first bytes.
std::string Head(const fs::path& file, size_t most) {
  std::ifstream stream(file, std::ios::binary);
  std::string head(most, '\0');
  stream.read(head.data(), static_cast<std::streamsize>(most));
  head.resize(static_cast<size_t>(stream.gcount()));
  return head;
}

// The CSV's header in the chosen language, up to the first case.
std::string CsvHeader() {
  const char separator = Word(",").front();
  return std::string(Word("pupil")) + separator + std::string(Word("passed")) + separator +
         std::string(Word("failed")) + separator;
}

// Whether file is the CSV of a check, in English or the chosen language.
bool IsChecksCsv(const fs::path& file) {
  std::string head = Head(file, 256);
  if (head.starts_with("\xEF\xBB\xBF")) head.erase(0, 3);
  return head.starts_with("pupil,passed,failed,") || head.starts_with(CsvHeader());
}

// Whether folder holds the reports of a check, and nothing else.
bool IsChecksReports(const fs::path& folder) {
  std::error_code failure;
  size_t reports = 0;
  for (fs::directory_iterator each(folder, failure), end; !failure && each != end; each.increment(failure)) {
    const fs::path& file = each->path();
    const std::string head = Head(file, 512);
    const bool report = (EndsWith(TextOf(file), ".txt") && head.find("star-matrix-check ") != std::string::npos) ||
                        (EndsWith(TextOf(file), ".json") && head.find("\"cases_checked\"") != std::string::npos);
    if (!report) return false;
    ++reports;
  }
  return !failure && reports > 0;
}

// Why entry is no pupil's program, or empty where it may be one: an
// executable file, or one that its first line or its ending says how to
// start.
std::string NotAPupil(const fs::directory_entry& entry) {
  std::error_code failure;
  const std::string name = TextOf(entry.path().filename());
  if (entry.is_directory(failure)) {
    return IsChecksReports(entry.path()) ? Say("the reports of an earlier check")
                                         : Say("a folder (--pupil-folders checks each sub-folder as a pupil)");
  }
  if (!entry.is_regular_file(failure)) return Say("no file but a FIFO, a device or a socket, which is no program");
  if (OtherSystemsProgram(name)) return Say("a Windows program: check it on Windows");
  if (EndsWith(name, ".csv") && IsChecksCsv(entry.path())) return Say("the CSV of an earlier check");
  if (EndsWithAny(name, Sources)) return Say("a source file: check the program built from it");
  if (EndsWithAny(name, Documents)) return Say("a document, not a program");
  if (CommandOf(TextOf(entry.path())).empty()) {
    return Say("no program: it is not executable, and neither a #! line nor its ending names its interpreter");
  }
  return "";
}

// The entries of folder, as they are, but for hidden ones and those of
// leave; false where it cannot be read.
bool Entries(const fs::path& folder, const std::vector<fs::path>& leave, std::vector<fs::directory_entry>& entries,
             std::error_code& failure) {
  for (fs::directory_iterator each(folder, failure), end; !failure && each != end; each.increment(failure)) {
    if (TextOf(each->path().filename()).starts_with(".")) continue;
    std::error_code unknown;
    if (std::find(leave.begin(), leave.end(), fs::weakly_canonical(each->path(), unknown)) != leave.end()) continue;
    entries.push_back(*each);
  }
  return !failure;
}

// A pupil's name: the file's without the ending that chose its program.
std::string NameOf(const std::string& file) {
  const auto& endings = ProgramEndings();
  const auto ending =
      std::find_if(endings.begin(), endings.end(), [&](std::string_view each) { return EndsWith(file, each); });
  return ending == endings.end() ? file : file.substr(0, file.size() - ending->size());
}

}  // namespace

bool FindPupils(const std::string& folder, const std::vector<std::string>& leave, bool folders, TClass& found,
                std::string& error) {
  std::error_code failure;
  std::vector<fs::path> left;
  for (const std::string& path : leave) {
    const fs::path canonical = fs::weakly_canonical(PathOf(path), failure);
    if (!failure) left.push_back(canonical);
  }
  std::vector<fs::directory_entry> entries;
  if (!Entries(PathOf(folder), left, entries, failure)) {
    error = Say("the folder %s cannot be read: %s", {Printable(folder), failure.message()});
    return false;
  }
  struct TFound {
    std::string File;  // the entry's name
    TPupil Pupil;
  };
  std::vector<TFound> pupils;
  for (const fs::directory_entry& entry : entries) {
    const std::string name = TextOf(entry.path().filename());
    std::string why = NotAPupil(entry);
    if (folders && entry.is_directory(failure) && !IsChecksReports(entry.path())) {
      // A pupil who hands in a folder: the one program in it.
      std::vector<fs::directory_entry> inside;
      std::vector<std::string> programs;
      if (Entries(entry.path(), {}, inside, failure)) {
        for (const fs::directory_entry& each : inside) {
          if (NotAPupil(each).empty()) programs.push_back(TextOf(each.path().filename()));
        }
      }
      if (programs.size() == 1) {
        TPupil pupil{name, CommandOf(TextOf(entry.path() / PathOf(programs.front()))), {}, TOwn::Folder};
        pupils.push_back({name, pupil});
        continue;
      }
      why = programs.empty() ? Say("a folder that holds no program")
                             : Say("a folder that holds more than one program: %s", {Printable(programs[0] + ", " + programs[1])});
    }
    if (!why.empty()) {
      found.LeftOut.push_back({name, why});
      continue;
    }
    // The pupil's file alone: its folder is the class's.
    TPupil pupil{NameOf(name), CommandOf(TextOf(entry.path())), {}, TOwn::File};
    pupils.push_back({name, pupil});
  }
  // Two that would share a name keep their endings.
  for (TFound& each : pupils) {
    const auto shared = std::count_if(pupils.begin(), pupils.end(),
                                      [&](const TFound& other) { return NameOf(other.File) == NameOf(each.File); });
    if (shared > 1) each.Pupil.Name = each.File;
  }
  std::vector<std::pair<std::string, TPupil>> sorted(pupils.size());
  std::transform(pupils.begin(), pupils.end(), sorted.begin(),
                 [](TFound& each) { return std::pair{SortKey(each.Pupil.Name), std::move(each.Pupil)}; });
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [key, pupil] : sorted) found.Pupils.push_back(std::move(pupil));
  std::sort(found.LeftOut.begin(), found.LeftOut.end(),
            [](const TLeftOut& a, const TLeftOut& b) { return SortKey(a.Name) < SortKey(b.Name); });
  if (found.Pupils.empty()) {
    error = Say("there is no pupil's program in %s", {Printable(folder)});
    for (const TLeftOut& each : found.LeftOut) error += "\n  " + Printable(each.Name) + ": " + each.Why;
    return false;
  }
  return true;
}

std::string ClassTable(const std::vector<TPupilCheck>& checks, const std::vector<TLeftOut>& leftOut,
                       const TOptions& options, const TConfinement& confinement) {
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
  if (!leftOut.empty()) {
    text += '\n';
    text += Say("left out, and not counted:");
    text += '\n';
    for (const TLeftOut& each : leftOut) text += "  " + Printable(each.Name) + ": " + each.Why + "\n";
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
