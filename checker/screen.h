// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// A console's screen as text.  Where the system's terminal is a console
// that renders the program's output as escape sequences (Windows' pseudo
// console), the screen, not the bytes, is what a run shows; and there the
// console itself echoes what is typed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The text that rendered puts on a screen: the escape sequences' control
// left out, a cursor moved forward as that many blanks, CR left out, each
// line without its trailing blanks, and no empty lines at the end.
std::string ScreenText(std::string_view rendered);

// input's lines, each with its LF; the last may have none.
std::vector<std::string> Answers(std::string_view input);

// The screen that a console which echoes typing shows for output, once
// answers (lines ending in LF) are typed, each as the program reads it:
// shownAtRead[k] is the output before answer k.
std::string EchoedScreen(std::string_view output, const std::vector<std::string>& shownAtRead,
                         const std::vector<std::string>& answers);
