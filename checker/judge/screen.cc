// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/judge/screen.h"

#include <algorithm>
#include <charconv>

namespace {

// Keeps a terminal's screen as rows of cells and works out what a byte stream leaves on it.
// TScreen::Feed splits the bytes into escape sequences, control characters and UTF-8 characters,
// passing the first to Control and the last to Put; both act on the shared Lines, Row and Column.
// Input cut short waits in Pending for the next Feed, so pieces must be fed in order. The free
// functions at the end build on this: EchoedScreen merges output with typed answers and draws the
// result, and ReadyFor compares such a drawing with a live screen.
constexpr char Escape = '\x1b';
constexpr char Bell = '\a';
// An escape sequence longer than this, never ended, is drawn as what
// follows its escape.
constexpr size_t MostPending = 4096;
constexpr size_t TabStop = 8;

// A control sequence's numbers, each 0 where it is left out.
std::vector<size_t> Numbers(std::string_view parameters) {
  // The result has at least one element, even for empty parameters, so callers may read numbers[0]
  // unchecked: "" gives {0}, ";5" gives {0, 5}.
  std::vector<size_t> numbers;
  for (;;) {
    const size_t end = std::min(parameters.find(';'), parameters.size());
    size_t number = 0;
    std::from_chars(parameters.data(), parameters.data() + end, number);
    numbers.push_back(number);
    if (end == parameters.size()) return numbers;
    parameters.remove_prefix(end + 1);
  }
}

// The length of the escape sequence at the start of text, or 0 where text
// ends before the sequence does.
size_t SequenceLength(std::string_view text) {
  if (text.size() < 2) return 0;
  const char kind = text[1];
  if (kind == '[') {
    for (size_t at = 2; at < text.size(); ++at) {
      const auto byte = static_cast<unsigned char>(text[at]);
      // Parameters and intermediates, then the final byte; anything else
      // ends a broken sequence where it stands.
      if (byte >= 0x20 && byte <= 0x3f) continue;
      // A final byte belongs to the sequence; a byte that breaks it does not, and is then handled
      // by Feed as ordinary input.
      return byte >= 0x40 && byte <= 0x7e ? at + 1 : at;
    }
    return 0;
  }
  if (kind == ']' || kind == 'P' || kind == '_' || kind == '^') {
    // A string, as a window's title: to BEL or ST.
    for (size_t at = 2; at < text.size(); ++at) {
      if (text[at] == Bell) return at + 1;
      if (text[at] == Escape && at + 1 < text.size() && text[at + 1] == '\\') return at + 2;
    }
    return 0;
  }
  // A character set chosen: one byte more.
  if (std::string_view("()*+#%").find(kind) != std::string_view::npos) return text.size() > 2 ? 3 : 0;
  return 2;
}

// The length of the UTF-8 character that byte begins: 1 for a byte that
// begins none, to be drawn as itself.
size_t CharacterLength(unsigned char byte) {
  if (byte >= 0xf0 && byte <= 0xf4) return 4;
  if (byte >= 0xe0 && byte <= 0xef) return 3;
  if (byte >= 0xc2 && byte <= 0xdf) return 2;
  return 1;
}

}  // namespace

std::string TScreen::Feed(std::string_view bytes) {
  std::string data = Pending + std::string(bytes);
  Pending.clear();
  std::string answer;
  for (size_t at = 0; at < data.size();) {
    const char c = data[at];
    const auto byte = static_cast<unsigned char>(c);
    if (c == Escape) {
      const std::string_view rest = std::string_view(data).substr(at);
      const size_t length = SequenceLength(rest);
      // Length 0 means the end has not arrived yet, so the whole sequence is kept and measured
      // again from its escape at the next Feed.
      if (length == 0 && rest.size() <= MostPending) {
        Pending = rest;
        break;
      }
      // Shorter than 3 there is no final byte to act on. In a broken sequence such as ESC [ 3 LF
      // the last byte is the 3, which matches no case in Control, so nothing happens.
      if (length > 2 && rest[1] == '[') {
        std::string_view parameters = rest.substr(2, length - 3);
        const bool isPrivate = !parameters.empty() && parameters.front() >= '<' && parameters.front() <= '?';
        if (isPrivate) parameters.remove_prefix(1);
        Control(rest[length - 1], parameters, isPrivate, answer);
      }
      // Length 0 gets here only past MostPending: the escape alone is skipped, and the loop still
      // advances.
      at += std::max<size_t>(length, 1);
    } else if (c == '\r') {
      Column = 0, ++at;
    } else if (c == '\n' || c == '\v' || c == '\f') {
      ++Row, ++at;
      // The row must exist at once, even if nothing is written on it, because Top counts rows to
      // know how far the screen has scrolled.
      Grow();
    } else if (c == '\b') {
      Column -= Column > 0 ? 1 : 0, ++at;
    } else if (c == '\t') {
      // To the next multiple of 8, always moving: column 1 goes to 8, column 8 to 16.
      Column = (Column / TabStop + 1) * TabStop, ++at;
    } else if (byte < 0x20 || byte == 0x7f) {
      ++at;
    } else {
      const size_t length = CharacterLength(byte);
      if (at + length > data.size()) {
        Pending = data.substr(at);
        break;
      }
      Put(data.substr(at, length));
      at += length;
    }
  }
  return answer;
}

std::string TScreen::Text() const {
  std::string text;
  for (const std::vector<std::string>& line : Lines) {
    std::string shown;
    // Cells the cursor jumped over or that were erased hold an empty string and show as a blank.
    for (const std::string& cell : line) shown += cell.empty() ? " " : cell;
    while (shown.ends_with(' ')) shown.pop_back();
    text += shown;
    text += '\n';
  }
  while (text.ends_with('\n')) text.pop_back();
  return text;
}

void TScreen::Put(std::string cell) {
  std::vector<std::string>& line = Grow()[Row];
  // Writing past the end fills the gap with empty cells: on a one-cell line with Column at 4, the
  // line grows to 5 cells.
  if (line.size() <= Column) line.resize(Column + 1);
  line[Column++] = std::move(cell);
}

size_t TScreen::Top() const {
  // The first row still on the screen: 0 up to 25 rows, then with 31 rows, 6.
  const auto rows = static_cast<size_t>(ScreenRows);
  return Lines.size() > rows ? Lines.size() - rows : 0;
}

std::vector<std::vector<std::string>>& TScreen::Grow() {
  // Rows are only ever added here. Resizing can move them, so a reference to a row taken earlier
  // must not be used after a call that grows Lines.
  if (Lines.size() <= Row) Lines.resize(Row + 1);
  return Lines;
}

void TScreen::EraseInLine(std::vector<std::string>& line, size_t mode) const {
  if (mode == 0 && line.size() > Column) line.resize(Column);
  // The cursor's own cell is erased too; the limit matters when the cursor stands beyond the
  // line's end.
  if (mode == 1) std::fill(line.begin(), line.begin() + static_cast<ptrdiff_t>(std::min(line.size(), Column + 1)), "");
  if (mode == 2) line.clear();
}

void TScreen::Control(char final, std::string_view parameters, bool isPrivate, std::string& answer) {
  if (isPrivate) return;  // modes, as the keypad's and the cursor's
  const std::vector<size_t> numbers = Numbers(parameters);
  // For moves, a number that is left out or 0 means 1; the erasing cases read numbers[0] itself,
  // where 0 is a mode of its own.
  const size_t count = std::max<size_t>(numbers[0], 1);
  const size_t bottom = Top() + static_cast<size_t>(ScreenRows) - 1;
  std::vector<std::string>& line = Grow()[Row];
  switch (final) {
    case 'A':
      // The test keeps the unsigned subtraction from wrapping, and Top stops the cursor from
      // reaching rows that scrolled off.
      Row = std::max(Top(), Row >= count ? Row - count : 0);
      break;
    case 'B':
      Row = std::min(bottom, Row + count);
      break;
    case 'C':
      Column += count;
      break;
    case 'D':
      Column -= std::min(Column, count);
      break;
    case 'E':
      Row = std::min(bottom, Row + count), Column = 0;
      break;
    case 'F':
      Row = std::max(Top(), Row >= count ? Row - count : 0), Column = 0;
      break;
    case 'G':
      Column = count - 1;
      break;
    case 'H':
    case 'f':
      // Counted from the screen's top, so with 31 rows "1;1" lands on row 6 of Lines; a row number
      // above 25 is held to the last.
      Row = Top() + std::min(count, static_cast<size_t>(ScreenRows)) - 1;
      Column = std::max<size_t>(numbers.size() > 1 ? numbers[1] : 1, 1) - 1;
      break;
    case 'J': {
      // Mode 3 also clears the rows that scrolled off. Rows are emptied, not removed, so Row and
      // Top stay as they were.
      const size_t top = numbers[0] == 3 ? 0 : Top();
      for (size_t each = top; each < Lines.size(); ++each) {
        if (numbers[0] >= 2 || (numbers[0] == 1 && each < Row) || (numbers[0] == 0 && each > Row)) Lines[each].clear();
      }
      if (numbers[0] < 2) EraseInLine(line, numbers[0]);
      break;
    }
    case 'K':
      EraseInLine(line, numbers[0]);
      break;
    case 'n':
      // Where the cursor is, as a terminal answers: row;column, from 1.
      if (numbers[0] == 6) answer += "\x1b[" + std::to_string(Row - Top() + 1) + ";" + std::to_string(Column + 1) + "R";
      break;
    default:
      break;
  }
  // A move down may have put Row past the last row; growing here keeps Lines[Row] valid for the
  // next sequence.
  Grow();
}

std::string ScreenText(std::string_view rendered) {
  TScreen screen;
  // The answers to position requests are dropped, as nobody is there to type them back.
  static_cast<void>(screen.Feed(rendered));
  return screen.Text();
}

std::vector<std::string> Answers(std::string_view input) {
  std::vector<std::string> answers;
  while (!input.empty()) {
    // Without an LF, find gives npos and the minimum picks the last byte, so the rest is taken
    // whole: "4\n5" gives "4\n" and "5".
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
    // output may be shorter than what was recorded at a later read, so the offset is held within
    // it.
    const size_t before = std::min(shownAtRead[each].size(), output.size());
    if (before > shown) screen += output.substr(shown, before - shown);
    shown = std::max(shown, before);
    // The terminal echoes Enter as a new line.
    std::string echoed = answers[each];
    if (echoed.ends_with('\n')) {
      echoed.pop_back();
      // On this screen LF alone keeps the column, so the CR is what brings the next text to the
      // line's start.
      echoed += "\r\n";
    }
    screen += echoed;
  }
  // Whatever was written after the last answer used.
  if (shown < output.size()) screen += output.substr(shown);
  return ScreenText(screen);
}

bool ReadyFor(std::string_view screen, size_t answer, const std::vector<std::string>& shownAtRead,
              const std::vector<std::string>& answers) {
  const std::string wanted =
      EchoedScreen(shownAtRead[answer], shownAtRead, {answers.begin(), answers.begin() + static_cast<ptrdiff_t>(answer)});
  // False only while screen is an unfinished beginning of wanted: for "Zadej rozmer matice:",
  // "Zadej rozmer" must wait, while "Size?" can no longer become it and is let through. answer
  // must be a valid index into shownAtRead and no more than the number of answers.
  return screen.starts_with(wanted) || !std::string_view(wanted).starts_with(screen);
}
