// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// A terminal's screen as a program's output draws it, one model for every
// system, so that a program gets the same verdict on each: on Linux what a
// pseudo-terminal passes on, on Windows what a pseudo console renders.
// The terminal echoes what is typed, and the screen, not the bytes, is
// what the terminal's case judges.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The terminal's size: the rows that a cursor's position counts in.  Its
// lines are as long as what is written on them.
constexpr int ScreenRows = 25;
constexpr int ScreenColumns = 80;
// The terminal the model is, which the program is told (TERM).
constexpr std::string_view TerminalName = "xterm-256color";

// A screen, fed the bytes a terminal receives, a piece at a time: text,
// CR, LF, backspace and tab; the cursor's moves, its position (CSI A to
// H, f), erasing (J, K) and the request for its position (CSI 6 n), which
// the terminal answers; every other escape sequence (modes, colours, a
// window's title) draws nothing.  The lines scrolled off the top stay.
class TScreen {
 public:
  // Draws bytes; gives what the terminal answers, to be typed back.
  std::string Feed(std::string_view bytes);
  // Every line, each without its trailing blanks, and no empty lines at
  // the end; a character a cell, as UTF-8.
  [[nodiscard]] std::string Text() const;

 private:
  void Put(std::string cell);
  void Control(char final, std::string_view parameters, bool isPrivate, std::string& answer);
  // Of line, the cursor's: from the cursor to its end (0), from its start
  // to the cursor (1), or all (2).
  void EraseInLine(std::vector<std::string>& line, size_t mode) const;
  [[nodiscard]] size_t Top() const;
  std::vector<std::vector<std::string>>& Grow();

  std::vector<std::vector<std::string>> Lines{1};
  size_t Row = 0;     // in Lines, from the first line ever written
  size_t Column = 0;
  std::string Pending;  // an escape sequence or a character cut short
};

// The text that rendered puts on a screen (TScreen).
std::string ScreenText(std::string_view rendered);

// input's lines, each with its LF; the last may have none.
std::vector<std::string> Answers(std::string_view input);

// The screen that a terminal which echoes typing shows for output, once
// answers (lines ending in LF) are typed, each as the program reads it:
// shownAtRead[k] is the output before answer k.
std::string EchoedScreen(std::string_view output, const std::vector<std::string>& shownAtRead,
                         const std::vector<std::string>& answers);

// Whether answer (its index) may be typed on a screen that shows screen:
// the screen shows what comes before it, or something else, which the
// comparison will tell.
bool ReadyFor(std::string_view screen, size_t answer, const std::vector<std::string>& shownAtRead,
              const std::vector<std::string>& answers);
