// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/judge/verdict.h"

#include <algorithm>
#include <cstdio>

#include "checker/judge/screen.h"
#include "checker/tell/words.h"

namespace {

// Of standard error, this much is shown from where it differs: enough for
// a traceback's last line, the error itself.
constexpr size_t ErrorShown = 2048;

// The lines of text, each with its LF; the last may have none.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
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
    const size_t at = line.rfind(" at ");
    if (line.starts_with(Head) && at != std::string_view::npos && at >= Head.size()) {
      result += Head;
      result += "... at ...";
      line.remove_prefix(at + 4);
      const size_t dot = line.find('.');
      line.remove_prefix(dot == std::string_view::npos ? line.size() : dot);
    }
    result += line;
  }
  return result;
}

// text with each CR LF made LF.
std::string LineEndsSetAside(std::string_view text) {
  std::string result;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\r' || at + 1 == text.size() || text[at + 1] != '\n') result += text[at];
  }
  return result;
}

template <typename TNumber>
std::string Number(TNumber number) {
  return std::to_string(number);
}

std::string Seconds(double seconds) {
  char text[32];
  static_cast<void>(std::snprintf(text, sizeof text, "%g", seconds));
  return text;
}

// Processor time to a tenth of a second, as the system counts it.
std::string Tenths(double seconds) {
  char text[32];
  static_cast<void>(std::snprintf(text, sizeof text, "%.1f", seconds));
  return text;
}

// A run that computed less than this share of its time limit was waiting.
constexpr double WaitingShare = 0.25;

// A run stopped for its time, said first and alone: what it did before is
// no verdict, as what it wrote may still have been in its buffers.
std::string DidNotEnd(const TOutcome& got, const TComparison& comparison) {
  if (got.ProcessorBound) {
    return Say("did not end: it computed for %s s of processor time, the most a case may; an endless loop?",
               {Seconds(comparison.ProcessorSeconds)});
  }
  const std::string processor = Tenths(got.ProcessorSeconds);
  return got.ProcessorSeconds >= WaitingShare * comparison.Seconds
             ? Say("did not end within %s s: %s s of processor time; an endless loop?",
                   {Seconds(comparison.Seconds), processor})
             : Say("did not end within %s s: %s s of processor time; waiting for ever?",
                   {Seconds(comparison.Seconds), processor});
}

// The first line where got differs from expected, or none when they are
// the same: its number, the column, and each side.
std::optional<TDifference> FirstDifference(std::string_view kind, std::string_view expected, std::string_view got) {
  if (expected == got) return std::nullopt;
  const std::vector<std::string_view> want = Lines(expected);
  const std::vector<std::string_view> have = Lines(got);
  size_t line = 0;
  while (line < want.size() && line < have.size() && want[line] == have[line]) ++line;
  TDifference difference;
  difference.Kind = kind;
  difference.Line = static_cast<int32_t>(line + 1);
  if (line < want.size() && line < have.size()) {
    const auto [a, b] = std::mismatch(want[line].begin(), want[line].end(), have[line].begin(), have[line].end());
    difference.Column = static_cast<int32_t>(a - want[line].begin() + 1);
  }
  if (kind == "error") {
    // From that line on: what a runtime writes after its first line is what
    // the pupil needs.
    size_t start = 0;
    for (size_t each = 0; each < line; ++each) start += want[each].size();
    if (line < want.size()) difference.Expected = std::string(expected.substr(start, ErrorShown));
    if (line < have.size()) difference.Got = std::string(got.substr(start, ErrorShown));
  } else {
    if (line < want.size()) difference.Expected = std::string(want[line]);
    if (line < have.size()) difference.Got = std::string(have[line]);
  }
  return difference;
}

std::string Where(const TDifference& difference) {
  return difference.Column > 0 ? Say("line %s, column %s", {Number(difference.Line), Number(difference.Column)})
                               : Say("line %s", {Number(difference.Line)});
}

// The lines of text that end in LF alone, and all those that end.
std::pair<size_t, size_t> BareLineEnds(std::string_view text) {
  size_t bare = 0;
  size_t ends = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\n') continue;
    ++ends;
    if (at == 0 || text[at - 1] != '\r') ++bare;
  }
  return {bare, ends};
}

// What a standard stream shows that star-matrix's does not: its first
// differing line, and where LF alone ends its lines, the first that still
// differs once line ends are set aside.
void CompareText(std::string_view kind, std::string_view expected, std::string_view got, bool anyLineEnds,
                 std::vector<TDifference>& differences) {
  const std::string stream(kind == "output" ? Word("standard output") : Word("standard error"));
  if (anyLineEnds) {
    std::optional<TDifference> difference = FirstDifference(kind, LineEndsSetAside(expected), LineEndsSetAside(got));
    if (!difference) return;
    difference->Message = Say("%s differs at %s", {stream, Where(*difference)});
    difference->LineEndsSetAside = true;
    differences.push_back(*difference);
    return;
  }
  std::optional<TDifference> difference = FirstDifference(kind, expected, got);
  if (!difference) return;
  difference->Message = Say("%s differs at %s", {stream, Where(*difference)});
  // A C program on Windows that writes "\r\n" in text mode, which turns
  // its \n into CR LF itself.
  if (kind == "output" && got.find("\r\r\n") != std::string_view::npos &&
      expected.find("\r\r\n") == std::string_view::npos) {
    difference->Message += Say(": its lines end in CR CR LF; in text mode the C library writes \\n as CR LF "
                               "itself, so write \\n alone");
    differences.push_back(*difference);
    return;
  }
  const auto [bare, ends] = BareLineEnds(got);
  // Only standard output's lines must end in CR LF.
  if (kind != "output" || bare == 0 || BareLineEnds(expected).first > 0) {
    differences.push_back(*difference);
    return;
  }
  const bool onlyTheEnd =
      difference->Expected && difference->Got &&
      LineEndsSetAside(*difference->Expected) == LineEndsSetAside(*difference->Got);
  if (onlyTheEnd) {
    difference->Message += bare == ends ? Say(": lines end in LF alone, not CR LF")
                                        : Say(": %s of its %s lines end in LF alone, not CR LF", {Number(bare), Number(ends)});
  } else {
    difference->Message += bare == ends ? Say("; its lines also end in LF alone, not CR LF")
                                        : Say("; also, %s of its %s lines end in LF alone, not CR LF", {Number(bare), Number(ends)});
  }
  differences.push_back(*difference);
  if (!onlyTheEnd) return;
  std::optional<TDifference> beyond = FirstDifference(kind, LineEndsSetAside(expected), LineEndsSetAside(got));
  if (!beyond) return;
  beyond->Message = Say("with line ends set aside, %s still differs at %s", {stream, Where(*beyond)});
  beyond->LineEndsSetAside = true;
  differences.push_back(*beyond);
}

TDifference Said(std::string kind, std::string message) {
  TDifference difference;
  difference.Kind = std::move(kind);
  difference.Message = std::move(message);
  return difference;
}

}  // namespace

size_t CharacterAt(std::string_view text, size_t at, uint32_t& point) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x80) {
    point = byte;
    return 1;
  }
  const size_t length = byte >= 0xf0 && byte <= 0xf4 ? 4 : byte >= 0xe0 && byte < 0xf0 ? 3 : byte >= 0xc2 && byte < 0xe0 ? 2 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  point = length == 4 ? byte & 0x07U : length == 3 ? byte & 0x0fU : byte & 0x1fU;
  for (size_t next = 1; next < length; ++next) {
    const auto continuation = static_cast<unsigned char>(text[at + next]);
    if ((continuation & 0xc0U) != 0x80U) return 0;
    point = (point << 6U) | (continuation & 0x3fU);
  }
  const uint32_t shortest = length == 4 ? 0x10000 : length == 3 ? 0x800 : 0x80;
  const bool valid = point >= shortest && point <= 0x10ffff && !(point >= 0xd800 && point <= 0xdfff);
  return valid ? length : 0;
}

namespace {

// The length of the UTF-8 character at text[at], where it is one a
// terminal shows as a letter (no C1 control); else 0.
size_t LetterAt(std::string_view text, size_t at) {
  uint32_t point = 0;
  const size_t length = CharacterAt(text, at, point);
  return point >= 0x80 && point <= 0x9f ? 0 : length;
}

void Escape(std::string& result, unsigned char byte) {
  char escaped[8];
  static_cast<void>(std::snprintf(escaped, sizeof escaped, "\\x%02X", byte));
  result += escaped;
}

// Appends the character at text[at], beyond ASCII: a letter as it is,
// else its first byte escaped; returns where the next one begins.
size_t AppendBeyondAscii(std::string& result, std::string_view text, size_t at) {
  const size_t length = LetterAt(text, at);
  if (length == 0) {
    Escape(result, static_cast<unsigned char>(text[at]));
    return at + 1;
  }
  result.append(text.substr(at, length));
  return at + length;
}

}  // namespace

std::string Visible(std::string_view text) {
  std::string result = "\"";
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      at = AppendBeyondAscii(result, text, at);
      continue;
    }
    if (c == '\r') {
      result += "\\r";
    } else if (c == '\n') {
      result += "\\n";
    } else if (c == '\t') {
      result += "\\t";
    } else if (c == '"' || c == '\\') {
      result += '\\';
      result += c;
    } else if (byte < 0x20 || byte == 0x7f) {
      Escape(result, byte);
    } else {
      result += c;
    }
    ++at;
  }
  return result + "\"";
}

std::string Printable(std::string_view text) {
  std::string result;
  for (size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80) {
      at = AppendBeyondAscii(result, text, at);
      continue;
    }
    if (byte == '\\') {
      result += "\\\\";
    } else if (byte < 0x20 || byte == 0x7f) {
      Escape(result, byte);
    } else {
      result += static_cast<char>(byte);
    }
    ++at;
  }
  return result;
}

std::vector<TDifference> Compare(const TCase& each, const TExpected& expected, const TOutcome& got,
                                 const TComparison& comparison) {
  std::vector<TDifference> differences;
  const std::string seconds = Seconds(comparison.Seconds);
  if (got.End == TEnd::TimedOut) {
    if (got.AnswerNotPrompted >= 0 && !got.ProcessorBound) {
      const auto answer = static_cast<size_t>(got.AnswerNotPrompted);
      std::string wanted = answer < expected.ShownAtRead.size() ? expected.ShownAtRead[answer] : "";
      std::string shown = got.Output;
      if (got.Rendered) {
        const std::vector<std::string> typed = Answers(each.Input);
        shown = ScreenText(got.Output);
        wanted = EchoedScreen(wanted, expected.ShownAtRead, {typed.begin(), typed.begin() + static_cast<ptrdiff_t>(answer)});
      }
      TDifference difference = FirstDifference("prompt", wanted, shown).value_or(Said("prompt", ""));
      difference.Message = Say("the screen did not show what comes before answer %s within %s s, so it was never typed",
                               {Number(answer + 1), seconds});
      // The screen as a whole: what it lacks may be past its last line.
      difference.Expected = wanted;
      difference.Got = shown;
      differences.push_back(difference);
    } else {
      differences.push_back(Said("time", DidNotEnd(got, comparison)));
    }
    return differences;
  }
  if (got.End == TEnd::OutOfMemory) {
    differences.push_back(Said("memory", Say("did not end: its processes held more than %s MiB of memory, the most a "
                                             "case may",
                                             {Number(comparison.MemoryBytes >> 20)})));
    return differences;
  }
  if (got.End == TEnd::Flooded) {
    // What it began with, beside what star-matrix writes.
    TDifference difference = FirstDifference("output", expected.Output, got.Output).value_or(Said("size", ""));
    difference.Kind = "size";
    difference.Message = comparison.Bytes % (size_t{1} << 20) == 0
                             ? Say("wrote more than %s MiB; it began:", {Number(comparison.Bytes >> 20)})
                             : Say("wrote more than %s bytes; it began:", {Number(comparison.Bytes)});
    if (difference.Line == 0) {
      difference.Line = 1;
      difference.Got = std::string(Lines(got.Output).empty() ? "" : Lines(got.Output).front());
    }
    differences.push_back(difference);
    return differences;
  }
  if (each.Judged == TJudged::PromptAndEnd) {
    // The prompt, then whatever the program chooses to write.
    if (!got.Output.starts_with(expected.Output)) {
      TDifference difference = Said("output", Say("standard output does not begin with the prompt"));
      difference.Line = 1;
      difference.Expected = expected.Output;
      if (!got.Output.empty()) difference.Got = std::string(Lines(got.Output).front());
      differences.push_back(difference);
    }
  } else if (got.Rendered) {
    // What the console shows: the program's output and what was typed.
    std::optional<TDifference> difference = FirstDifference(
        "output", EchoedScreen(expected.Output, expected.ShownAtRead, Answers(each.Input)), ScreenText(got.Output));
    if (difference) {
      difference->Message = Say("%s differs at %s", {Word("the screen"), Where(*difference)});
      differences.push_back(*difference);
    }
  } else {
    if (each.Where != TWhere::FullDisk) CompareText("output", expected.Output, got.Output, comparison.AnyLineEnds, differences);
    CompareText("error", WithoutModule(expected.Error), WithoutModule(got.Error), comparison.AnyLineEnds, differences);
  }
  if (got.AnswerUnread >= 0) {
    differences.push_back(Said("wait", got.AnswerUnread == got.Answers - 1
                                           ? Say("ended without waiting for the last Enter")
                                           : Say("ended without reading answer %s", {Number(got.AnswerUnread + 1)})));
  }
  if (got.End == TEnd::Signalled) {
    differences.push_back(
        Said("signal", Say("ended by signal %s (%s)", {Number(got.Code), Word(SignalName(got.Code))})));
  } else if (got.Code != expected.Status && each.Judged == TJudged::Everything) {
    differences.push_back(
        Said("status", Say("exit status %s, not %s", {std::to_string(got.Code), std::to_string(expected.Status)})));
  }
  return differences;
}
