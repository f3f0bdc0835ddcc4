// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/tell/report.h"

#include <algorithm>

#include "checker/tell/words.h"

namespace {

// Of a long line, what is shown before and from the byte where it differs.
constexpr size_t ShownBefore = 30;
constexpr size_t ShownFrom = 40;

std::string Padded(std::string_view text, size_t width) {
  std::string padded(text);
  padded.append(width > Width(text) ? width - Width(text) : 0, ' ');
  return padded;
}

// The mark before a case's name, all marks as wide.
struct TMarks {
  std::string Passed = std::string(Word("ok"));
  std::string Failed = std::string(Word("FAILED"));
  std::string Skipped = std::string(Word("skip"));
  size_t Width = std::max({::Width(Passed), ::Width(Failed), ::Width(Skipped)}) + 2;
};

// A line of one side of a difference, cut around column where it is long,
// and how far in the shown text the column is.
std::pair<std::string, size_t> Around(std::string_view line, int32_t column) {
  const size_t at = column > 0 ? static_cast<size_t>(column - 1) : 0;
  const size_t length = ShownBefore + ShownFrom;
  size_t start = line.size() > length && at > ShownBefore ? at - ShownBefore : 0;
  // From a character's first byte.
  while (start > 0 && (static_cast<unsigned char>(line[start]) & 0xc0U) == 0x80U) --start;
  std::string shown = start > 0 ? "..." : "";
  // Under the character that differs, as many columns in as the letters before it.
  const size_t marker = Width(shown) + Width(Visible(line.substr(start, at - start))) - 1;
  shown += Visible(line.substr(start, length));
  if (start + length < line.size()) shown += "...";
  return {shown, marker};
}

// A screen's line and column as a column of the whole screen, its lines
// one text; 0 where the screen has no such column.
int32_t ColumnInScreen(std::string_view screen, const TDifference& difference) {
  if (difference.Column <= 0) return 0;
  size_t start = 0;
  for (int32_t line = 1; line < difference.Line && start != std::string_view::npos; ++line) {
    start = screen.find('\n', start);
    if (start != std::string_view::npos) ++start;
  }
  if (start == std::string_view::npos) return 0;
  return static_cast<int32_t>(start) + difference.Column;
}

void Side(std::string& text, size_t under, std::string_view label, size_t labelWidth,
          const std::optional<std::string>& side, const TDifference& difference, bool marked) {
  const std::string indent = std::string(under + 2, ' ') + Padded(label, labelWidth) + " ";
  if (!side) {
    text += indent + std::string(Word("(nothing more)")) + "\n";
    return;
  }
  if (difference.Kind == "error") {
    // Standard error from where it differs, a line a line.
    bool first = true;
    std::string_view rest = *side;
    while (!rest.empty()) {
      const size_t length = std::min(rest.find('\n'), rest.size() - 1) + 1;
      text += (first ? indent : std::string(Width(indent), ' ')) + Visible(rest.substr(0, length)) + "\n";
      rest.remove_prefix(length);
      first = false;
    }
    return;
  }
  const auto [shown, marker] =
      difference.Kind == "prompt" ? Around(*side, ColumnInScreen(*side, difference)) : Around(*side, difference.Column);
  text += indent + shown + "\n";
  if (marked && difference.Column > 0) text += std::string(Width(indent) + marker, ' ') + "^\n";
}

}  // namespace

std::string Unconfined(const TConfinement& confinement) {
  if (confinement.Missing.empty()) return "";
  std::string line = Say("not confined: %s", {Word(confinement.Missing)});
  if (!confinement.Detail.empty()) line += " (" + confinement.Detail + ")";
  return line + "\n";
}

std::string Comparison(const TOptions& options) {
  const std::string_view cases = options.All ? Word("every case (--all)") : Word("the exercise's cases");
  const std::string_view lineEnds = options.AnyLineEnds
                                        ? Word("lines may end in LF alone or in CR LF (--line-ends any)")
                                        : Word("compared byte for byte, lines ending in CR LF");
  return std::string(cases) + "; " + std::string(lineEnds);
}

std::string Typed(std::string_view input) {
  if (input.empty()) return std::string(Word("nothing: the input ends at once"));
  std::string typed;
  for (const char c : input) {
    if (c == '\n') {
      typed += typed.empty() || typed.ends_with(' ') ? "" : " ";
      typed += Word("[Enter]");
      typed += "  ";
    } else if (c == '\r') {
      typed += Word("[CR]");
    } else if (c == '\x1a') {
      typed += Word("[Ctrl+Z]");
    } else if (c == ' ') {
      typed += Word("[space]");
    } else {
      const std::string shown = Visible(std::string_view(&c, 1));
      typed += shown.substr(1, shown.size() - 2);
    }
  }
  while (typed.ends_with(' ')) typed.pop_back();
  return typed;
}

std::string Counts(size_t passed, size_t failed, size_t skipped) {
  std::string text = Say("%s passed, %s failed", {std::to_string(passed), std::to_string(failed)});
  if (skipped > 0) text += Say(", %s skipped", {std::to_string(skipped)});
  return text;
}

std::string TextReport(const TPupilCheck& check, const TOptions& options, const TConfinement& confinement) {
  const TMarks marks;
  const std::string expected(Word("expected"));
  const std::string got(Word("got"));
  const size_t labelWidth = std::max(Width(expected), Width(got));
  const std::string under(marks.Width, ' ');
  std::string text = Unconfined(confinement) +
                     Say("star-matrix-check %s on %s: %s", {STAR_MATRIX_VERSION, Printable(check.Pupil.Name), Comparison(options)}) +
                     "\n";
  bool noted = false;
  for (const TResult& result : check.Results) {
    const bool ok = result.Differences.empty();
    text += Padded(ok ? marks.Passed : marks.Failed, marks.Width) + std::string(Word(result.Case->Name)) + "\n";
    if (ok) continue;
    const std::string typed = result.Typed.empty() && !result.Case->Input.empty()
                                  ? std::string(Word("nothing: no answer was typed"))
                                  : Typed(result.Typed);
    text += under + Say("typed: %s", {typed}) + "\n";
    bool prompts = false;
    for (const TDifference& difference : result.Differences) {
      text += under + difference.Message + "\n";
      if (difference.Expected || difference.Got) {
        Side(text, marks.Width, expected, labelWidth, difference.Expected, difference, false);
        Side(text, marks.Width, got, labelWidth, difference.Got, difference, true);
      }
      // The prompts' line, where what was typed would have ended them.
      prompts = prompts || (difference.Kind == "output" && difference.Line == 1);
    }
    // Once, where it explains the line shown; on a terminal the screen
    // shows what was typed.
    if (prompts && !noted && !result.Case->Input.empty() && result.Case->Where != TWhere::Terminal) {
      text += under + Say("(what is typed is not part of the output, so a prompt and what follows it share a line)") +
              "\n";
      noted = true;
    }
  }
  for (const TSkip& skip : check.Skipped) {
    text += Padded(marks.Skipped, marks.Width) + std::string(Word(skip.Case->Name)) + ": " + skip.Why + "\n";
  }
  const size_t passed = check.Passed();
  text += Counts(passed, check.Results.size() - passed, check.Skipped.size()) + "\n";
  return text;
}
