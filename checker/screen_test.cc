// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/screen.h"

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

}  // namespace
