// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/judge/screen.h"

#include <gtest/gtest.h>

namespace {

// As Windows' pseudo console renders a program that writes "Zadej
// rozmer matice: " and, typed, "5".
TEST(ScreenTest, ARenderedScreenIsItsText) {
  EXPECT_EQ(ScreenText("\x1b[2J\x1b[m\x1b[H\x1b]0;C:\\pupil.exe\a\x1b[?25lZadej\x1b[1Crozmer matice:\x1b[K\x1b[1C"
                       "\x1b[?25h5\r\nTisk matice  \r\n\r\n"),
            "Zadej rozmer matice: 5\nTisk matice");
  EXPECT_EQ(ScreenText("a\x1b[3Cb\x1b]2;title\x1b\\c"), "a   bc");
}

TEST(ScreenTest, AnEchoingConsoleShowsEachAnswerWhereItWasRead) {
  const std::string prompt = "Zadej rozmer matice: ";
  const std::string output = prompt + prompt + "Tisk matice\r\n  1\r\n";
  EXPECT_EQ(EchoedScreen(output, {prompt, prompt + prompt, output}, {"4\n", "1\n", "\n"}),
            "Zadej rozmer matice: 4\nZadej rozmer matice: 1\nTisk matice\n  1");
  // Before the second answer, the screen has what came before it.
  EXPECT_EQ(EchoedScreen(prompt + prompt, {prompt, prompt + prompt}, {"4\n"}),
            "Zadej rozmer matice: 4\nZadej rozmer matice:");
}

// What a terminal draws, a row a way of drawing it.
TEST(ScreenTest, TheScreenIsWhatTheTerminalDraws) {
  const struct TRow {
    std::string Bytes, Text;
  } rows[] = {
      {"abc\rX", "Xbc"},
      {"ab\b\bc", "cb"},
      {"a\tb", "a       b"},
      {"one\ntwo", "one\n   two"},  // LF alone keeps the column, as a terminal with no ONLCR
      {"old\r\nolder\x1b[2J\x1b[Hnew", "new"},  // cleared, and the cursor home on the screen
      {"abcdef\x1b[3D\x1b[K", "abc"},
      {"abcdef\r\x1b[2C\x1b[1K", "   def"},
      {"x\x1b[2;3Hy", "x\n  y"},
      {"a\x1b[5Bb\x1b[2Ac", "a\n\n\n  c\n\n b"},
      {"\x1b[?1h\x1b=\x1b[1;31mred\x1b[m\x1b(B\x1b]0;title\a", "red"},
      {"\xc4\x9b\xc5\xa1x\rY", "Y\xc5\xa1x"},  // a character a cell
  };
  for (const TRow& row : rows) EXPECT_EQ(ScreenText(row.Bytes), row.Text) << row.Bytes;
}

// A position counts from the top of the screen, which scrolls with the
// lines; what scrolled off stays in the text.
TEST(ScreenTest, APositionCountsFromTheTopOfTheScrolledScreen) {
  std::string lines;
  for (int line = 0; line < ScreenRows + 5; ++line) lines += std::to_string(line) + "\r\n";
  const std::string text = ScreenText(lines + "\x1b[1;1Htop");
  EXPECT_TRUE(text.starts_with("0\n1\n")) << text;
  EXPECT_NE(text.find("\ntop\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("\n6\n"), std::string::npos) << text;  // line 6 was the top, overwritten
}

// A program asks where the cursor is, as Mono's console does on a
// terminal, and gets the terminal's answer; a sequence or a character cut
// between two reads is drawn once whole.
TEST(ScreenTest, ACursorRequestIsAnsweredAndPiecesAreJoined) {
  TScreen screen;
  EXPECT_EQ(screen.Feed("\x1b[?1h\x1b=\x1b[6n"), "\x1b[1;1R");
  EXPECT_EQ(screen.Feed("\x1b[H\x1b[2JZadej rozmer\x1b["), "");
  EXPECT_EQ(screen.Feed("6n"), "\x1b[1;13R");
  EXPECT_EQ(screen.Feed(" matice: \xc4"), "");
  EXPECT_EQ(screen.Feed("\x9b"), "");
  EXPECT_EQ(screen.Text(), "Zadej rozmer matice: \xc4\x9b");
  // A title never ended is drawn as what follows it, not kept for ever.
  TScreen endless;
  static_cast<void>(endless.Feed("\x1b]0;" + std::string(5000, 't')));
  EXPECT_EQ(endless.Text(), "]0;" + std::string(5000, 't'));
}

// Whether an answer may be typed: once the screen shows what comes before
// it, or once it shows something else.
TEST(ScreenTest, AnAnswerIsTypedOnceTheScreenIsReadyForIt) {
  const std::string prompt = "Zadej rozmer matice: ";
  const std::vector<std::string> shownAtRead = {prompt, prompt + prompt};
  const std::vector<std::string> answers = {"4\n", "5\n"};
  EXPECT_FALSE(ReadyFor("", 0, shownAtRead, answers));
  EXPECT_FALSE(ReadyFor("Zadej rozmer", 0, shownAtRead, answers));
  EXPECT_TRUE(ReadyFor("Zadej rozmer matice:", 0, shownAtRead, answers));
  EXPECT_TRUE(ReadyFor("Size?", 0, shownAtRead, answers));
  EXPECT_FALSE(ReadyFor("Zadej rozmer matice: 4", 1, shownAtRead, answers));
  EXPECT_TRUE(ReadyFor("Zadej rozmer matice: 4\nZadej rozmer matice:", 1, shownAtRead, answers));
}

}  // namespace
