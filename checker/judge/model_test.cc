// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/judge/model.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "app/expected_texts_test_support.h"
#include "console/codes.h"

namespace {

TEST(ModelTest, PipesGetTheWholeDialogue) {
  const TExpected expected = RunModel({"4\n5\n\n"});
  EXPECT_EQ(expected.Output, Prompt + Prompt + FiveStar);
  EXPECT_EQ(expected.Error, "");
  EXPECT_EQ(expected.Status, 0);
}

// What a pupil's program must show before each answer is typed.
TEST(ModelTest, ATerminalShowsEachPromptBeforeItsAnswerIsRead) {
  const TExpected expected = RunModel({"4\n5\n\n", true});
  EXPECT_EQ(expected.Output, Prompt + Prompt + FiveStar);
  EXPECT_EQ(expected.ShownAtRead, (std::vector<std::string>{Prompt, Prompt + Prompt, Prompt + Prompt + FiveStar}));
}

// A run is the program's own from its start: nothing of the run before it
// carries over.
TEST(ModelTest, EachRunStartsAfresh) {
  RunModel({"99\n\n"});
  const TExpected expected = RunModel({"1\n\n"});
  EXPECT_EQ(expected.Output, Prompt + StarPrintout(1));
}

TEST(ModelTest, FailuresEndWithTheReportAndStatusOne) {
  const struct TFailure {
    TSetting Setting;
    std::string Output;
    std::string Message;
  } failures[] = {
      {{""}, Prompt, "Read beyond end of file."},
      {{"", false, EISDIR}, Prompt + Prompt + Prompt, "I/O error " + std::to_string(EISDIR) + "."},
      {{"5\n\n", true, 0, IoDiskFull}, "", "Disk full."},
  };
  for (const TFailure& failure : failures) {
    const TExpected expected = RunModel(failure.Setting);
    EXPECT_EQ(expected.Output, failure.Output);
    EXPECT_EQ(expected.Error, Report(failure.Message).replace(Report(failure.Message).find("########"), 8, "00C0FFEE"));
    EXPECT_EQ(expected.Status, 1);
  }
}

}  // namespace
