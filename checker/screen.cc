// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/screen.h"

#include <algorithm>
#include <numeric>

namespace {

// Turns console output into the plain text a screen would show. ScreenText makes one pass over the
// bytes, dropping control sequences and trimming blanks at line ends. EchoedScreen first weaves
// the typed answers into the raw output, then passes the result through ScreenText, so echoed text
// is trimmed by the same rules.
constexpr char Escape = '\x1b';

bool Final(char c) { return c >= '@' && c <= '~'; }

}  // namespace

std::string ScreenText(std::string_view rendered) {
  std::string text;
  const auto endLine = [&] {
    while (text.ends_with(' ')) text.pop_back();
  };
  for (size_t at = 0; at < rendered.size(); ++at) {
    const char c = rendered[at];
    if (c == Escape && at + 1 < rendered.size() && rendered[at + 1] == '[') {
      // A control sequence: parameters, then its final byte.
      size_t end = at + 2;
      while (end < rendered.size() && !Final(rendered[end])) ++end;
      // Without a parameter the cursor moves one column; "\x1b[3C" gives 3 blanks.
      if (end < rendered.size() && rendered[end] == 'C') {
        const std::string_view count = rendered.substr(at + 2, end - at - 2);
        const size_t blanks = std::accumulate(count.begin(), count.end(), size_t{0}, [](size_t number, char digit) {
          return number * 10 + static_cast<size_t>(digit - '0');
        });
        text.append(count.empty() ? 1 : blanks, ' ');
      }
      // Stops on the final byte, which the loop's ++at then passes; an unfinished sequence
      // swallows the rest.
      at = end;
    } else if (c == Escape && at + 1 < rendered.size() && rendered[at + 1] == ']') {
      // An operating system command, such as the window's title: to BEL or ST.
      size_t end = at + 2;
      while (end < rendered.size() && rendered[end] != '\a' &&
             !(rendered[end] == Escape && end + 1 < rendered.size() && rendered[end + 1] == '\\')) {
        ++end;
      }
      // ST is two bytes, so this steps onto its backslash; BEL is one.
      at = end < rendered.size() && rendered[end] == Escape ? end + 1 : end;
    } else if (c == Escape) {
      ++at;
    } else if (c == '\n') {
      endLine();
      text += '\n';
    } else if (c != '\r') {
      text += c;
    }
  }
  endLine();
  while (text.ends_with('\n')) {
    text.pop_back();
    endLine();
  }
  return text;
}

std::vector<std::string> Answers(std::string_view input) {
  std::vector<std::string> answers;
  while (!input.empty()) {
    // Without an LF, find gives npos and min picks the last index: "4\n1" yields "4\n", then "1".
    const size_t length = std::min(input.find('\n'), input.size() - 1) + 1;
    answers.emplace_back(input.substr(0, length));
    input.remove_prefix(length);
  }
  return answers;
}

std::string EchoedScreen(std::string_view output, const std::vector<std::string>& shownAtRead,
                         const std::vector<std::string>& answers) {
  std::string screen;
  size_t shown = 0;
  for (size_t each = 0; each < answers.size() && each < shownAtRead.size(); ++each) {
    // Only the snapshot's length counts: with lengths 21 and 42, answers go in after bytes 21 and
    // 42 of output.
    const size_t before = std::min(shownAtRead[each].size(), output.size());
    if (before > shown) screen += output.substr(shown, before - shown);
    // Never moves back, so a shorter later snapshot repeats no output.
    shown = std::max(shown, before);
    screen += answers[each];
  }
  if (shown < output.size()) screen += output.substr(shown);
  return ScreenText(screen);
}
