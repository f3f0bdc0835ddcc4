// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/verdict.h"

#include <cstdio>

namespace {

// The lines of text, each with its LF; the last may have none.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    // The LF stays in the line, so "a\r\nb" gives "a\r\n" and "b". Lines that differ only in how
    // they end therefore compare as different, and the pieces joined again are the text.
    const size_t length = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

// A failure report's first line names the program and where in it the
// failure was found, which differ from program to program: both are left out.
std::string WithoutModule(std::string_view text) {
  constexpr std::string_view Head = "Exception EInOutError in module ";
  std::string result;
  for (std::string_view line : Lines(text)) {
    // The last " at " is the one before the location; a program's name may hold another.
    const size_t at = line.rfind(" at ");
    // Head ends in a space, so with an empty name the " at " found would begin inside Head; the
    // length check leaves such a line as it is.
    if (line.starts_with(Head) && at != std::string_view::npos && at >= Head.size()) {
      result += Head;
      result += "... at ...";
      // The dot is looked for only after " at ", since a name such as pupil.exe has one too. It is
      // kept with the line end, so the lines that follow keep their numbers.
      line.remove_prefix(at + 4);
      const size_t dot = line.find('.');
      line.remove_prefix(dot == std::string_view::npos ? line.size() : dot);
    }
    result += line;
  }
  return result;
}

// Goes from left to right and never searches what it has put in. what must not be empty: it would
// be found at 0 each time, text would not shrink and the loop would not end.
std::string Replaced(std::string_view text, std::string_view what, std::string_view with) {
  std::string result;
  for (size_t at; (at = text.find(what)) != std::string_view::npos;) {
    result += text.substr(0, at);
    result += with;
    text.remove_prefix(at + what.size());
  }
  result += text;
  return result;
}

// The first line where got differs from expected, as a difference of kind.
void CompareText(std::string_view kind, std::string_view expected, std::string_view got,
                 std::vector<TDifference>& differences) {
  if (expected == got) return;
  const std::vector<std::string_view> want = Lines(expected);
  const std::vector<std::string_view> have = Lines(got);
  // Stops at the first unequal pair, or at the end of the shorter text when that is the start of
  // the longer one. As the texts differ, at least one of them has a line here.
  size_t line = 0;
  while (line < want.size() && line < have.size() && want[line] == have[line]) ++line;
  TDifference difference;
  difference.Kind = kind;
  difference.Line = static_cast<int32_t>(line + 1);
  if (line < want.size()) difference.Expected = std::string(want[line]);
  if (line < have.size()) difference.Got = std::string(have[line]);
  const std::string where = kind == "output" ? "standard output" : "standard error";
  difference.Message = where + " differs at line " + std::to_string(line + 1);
  // Whole texts are compared, so the hint appears only if every CR LF became LF and nothing else
  // changed. One lost CR among kept ones gets the plain message.
  if (Replaced(expected, "\r\n", "\n") == got) difference.Message += ": lines end in LF alone, not CR LF";
  differences.push_back(difference);
}

std::string Seconds(double seconds) {
  // %g gives at most six significant digits and no trailing zeros, 2.5 as "2.5" and 5 as "5",
  // which fits easily.
  char text[32];
  static_cast<void>(std::snprintf(text, sizeof text, "%g", seconds));
  return text;
}

}  // namespace

std::string Visible(std::string_view text) {
  std::string result = "\"";
  for (const char c : text) {
    // Where char is signed, 0xC3 would reach %02X as a negative int and print as FFFFFFC3;
    // unsigned, it gives two digits.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      result += "\\r";
    } else if (c == '\n') {
      result += "\\n";
    } else if (c == '\t') {
      result += "\\t";
    } else if (c == '"' || c == '\\') {
      result += '\\';
      result += c;
    } else if (byte < 0x20 || byte > 0x7e) {
      char escaped[8];
      static_cast<void>(std::snprintf(escaped, sizeof escaped, "\\x%02X", byte));
      result += escaped;
    } else {
      result += c;
    }
  }
  return result + "\"";
}

// A run stopped at a limit yields one difference and nothing else is compared, as its output may
// be cut short. Otherwise the checks add to one another, in the order output, error, wait, then
// signal or status.
std::vector<TDifference> Compare(const TExpected& expected, const TOutcome& got, bool outputCompared,
                                 double seconds, size_t bytes) {
  std::vector<TDifference> differences;
  if (got.End == TEnd::TimedOut) {
    // Answers count from 0 and a negative index means none, so the message adds 1.
    if (got.AnswerNotPrompted >= 0) {
      const auto answer = static_cast<size_t>(got.AnswerNotPrompted);
      const std::string wanted = answer < expected.ShownAtRead.size() ? expected.ShownAtRead[answer] : "";
      TDifference difference{"prompt",
                             "the screen did not show what comes before answer " + std::to_string(answer + 1) +
                                 " within " + Seconds(seconds) + " s, so it was never typed",
                             0, wanted, got.Output};
      differences.push_back(difference);
    } else {
      differences.push_back({"time", "did not end within " + Seconds(seconds) + " s", 0, {}, {}});
    }
    return differences;
  }
  if (got.End == TEnd::Flooded) {
    differences.push_back({"size", "wrote more than " + std::to_string(bytes) + " bytes", 0, {}, {}});
    return differences;
  }
  if (outputCompared) CompareText("output", expected.Output, got.Output, differences);
  // Both sides lose their name and location, so Expected and Got hold the shortened first line,
  // not the bytes written.
  CompareText("error", WithoutModule(expected.Error), WithoutModule(got.Error), differences);
  if (got.AnswerUnread >= 0) {
    // With 3 answers, index 2 is the last and gets the words about Enter; index 0 is reported as
    // answer 1.
    differences.push_back({"wait",
                           got.AnswerUnread == got.Answers - 1
                               ? "ended without waiting for the last Enter"
                               : "ended without reading answer " + std::to_string(got.AnswerUnread + 1),
                           0, {}, {}});
  }
  // Code is a signal number here and an exit status otherwise, so only the other branch compares
  // it with Status.
  if (got.End == TEnd::Signalled) {
    differences.push_back(
        {"signal", "ended by signal " + std::to_string(got.Code) + " (" + SignalName(got.Code) + ")", 0, {}, {}});
  } else if (got.Code != expected.Status) {
    differences.push_back({"status",
                           "exit status " + std::to_string(got.Code) + ", not " + std::to_string(expected.Status), 0,
                           {}, {}});
  }
  return differences;
}
