// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "app/read_size.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/expected_texts_test_support.h"
#include "console/codes.h"
#include "console/console.h"
#include "console/os-fake.h"

namespace {

// End of input when read, written apart so that no digit joins its escape.
const std::string CtrlZ = "\x1a";

class ReadSizeTest : public testing::Test {
 protected:
  void SetUp() override { ResetFakeSystem(); }

  // Runs the dialogue; returns the exit status (0 when it came back).
  int32_t Ask() {
    return RunToExit([this] { ReadSize(Size, Prompt); });
  }

  static int32_t Prompts() {
    CloseChannels();
    int32_t count = 0;
    for (size_t at = Fake.Output.find(Prompt); at != std::string::npos;
         at = Fake.Output.find(Prompt, at + 1)) {
      ++count;
    }
    return count;
  }

  static std::string Report(std::string_view message) {
    return "Exception EInOutError in module star-matrix at 00C0FFEE.\r\n" + std::string(message) +
           "\r\n\r\n";
  }

  int32_t Size = 0;
};

TEST_F(ReadSizeTest, AcceptsTheFirstNumberFromOneToNinetyNine) {
  const struct {
    std::string Input;
    int32_t Size;
  } cases[] = {
      {"7\n", 7},
      {"   7  abc\n", 7},
      {"5 7\n", 5},
      {"+5\n", 5},
      {"99\n", 99},
      {"1\n", 1},
      {"98\n", 98},
      {"$b\n", 11},
      {"x0B\n", 11},
      {"0X0b\n", 11},
      {"000000007\n", 7},
      {"\n\n  \n7\n", 7},
      {std::string(31, '0') + "7x\n", 7},
      {"7", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Input);
    ResetFakeSystem();
    Fake.Input = c.Input;
    EXPECT_EQ(Ask(), 0);
    EXPECT_EQ(Size, c.Size);
    EXPECT_EQ(Prompts(), 1);
  }
}

TEST_F(ReadSizeTest, AsksAgainAfterEveryWrongAnswerAndDropsItsLine) {
  const std::string wrong[] = {
      "0",   "100", "-3",          "abc",        "7abc", "5.0",
      "5,0", "--5", "+",           "2147483648", "$",    std::string(33, '0') + "7",
      "-0",  "0x0", "7\xc3\xa9 7",
  };
  for (const std::string& answer : wrong) {
    SCOPED_TRACE(answer);
    ResetFakeSystem();
    Fake.Input = answer + " 9\n7\n";
    EXPECT_EQ(Ask(), 0);
    EXPECT_EQ(Size, 7);
    EXPECT_EQ(Prompts(), 2);
  }
}

TEST_F(ReadSizeTest, EndOfInputBeforeAnAnswerEndsTheRunInsteadOfAPrompt) {
  const struct {
    std::string Input;
    int32_t Prompts;
  } cases[] = {
      {"", 1}, {"\n\n", 1}, {"0", 1}, {"0\n", 2}, {"abc", 1}, {"abc\n\x1a", 2}, {CtrlZ + "7\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Input);
    ResetFakeSystem();
    Fake.Input = c.Input;
    EXPECT_EQ(Ask(), 1);
    EXPECT_EQ(Fake.Error, Report("Read beyond end of file."));
    EXPECT_EQ(Prompts(), c.Prompts);
  }
}

TEST_F(ReadSizeTest, ThreeFailedReadsInARowEndTheRunWithTheLastCode) {
  Fake.Reads = {{0, 1005}, {0, 1005}, {0, 1005}, {0, 1005}, {0, 1005}, {0, 21}};
  EXPECT_EQ(Ask(), 1);
  EXPECT_EQ(Fake.Error, Report("I/O error 21."));
  EXPECT_EQ(Prompts(), 3);
}

TEST_F(ReadSizeTest, AnAnswerReadWithoutFailureStartsTheCountAgain) {
  // A failing pass fails twice, in ReadInt and in SkipLine; a malformed
  // number and a number out of range each break the run of failures.
  const TFakeCall fail = {0, 1005};
  Fake.Input = "abc\n0\n7\n";
  Fake.Reads = {fail, fail, fail,   fail, {4, 0}, fail, fail,
                fail, fail, {2, 0}, fail, fail,   fail, fail};
  EXPECT_EQ(Ask(), 0);
  EXPECT_EQ(Size, 7);
  EXPECT_EQ(Prompts(), 9);
}

TEST_F(ReadSizeTest, ANumberInRangeWhoseReadingFailedIsAWrongAnswer) {
  // The token 5 is read whole; the read after it fails, either the one that
  // looks for the token's end (the token fills the first read) or the one
  // SkipLine makes for the rest of the line.
  const TFakeCall fail = {0, 1005};
  const struct {
    const char* Where;
    std::string Input;
    std::vector<TFakeCall> Reads;
    int32_t Status;
    int32_t Size;
    int32_t Prompts;
  } cases[] = {
      {"token's end, then recovers", "5\n7\n", {{1, 0}, fail}, 0, 7, 2},
      {"rest of line, then recovers", "5 \n7\n", {{2, 0}, fail}, 0, 7, 2},
      {"rest of line, then for ever", "5 \n7\n", {{2, 0}, fail, fail, fail, fail, fail}, 1, 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Where);
    ResetFakeSystem();
    Fake.Input = c.Input;
    Fake.Reads = c.Reads;
    Size = 0;
    EXPECT_EQ(Ask(), c.Status);
    if (c.Status == 0) {
      EXPECT_EQ(Size, c.Size);
    } else {
      EXPECT_EQ(Fake.Error, Report("I/O error 1005."));
    }
    EXPECT_EQ(Prompts(), c.Prompts);
  }
}

TEST_F(ReadSizeTest, InputThatCannotBeOpenedEndsTheRunAfterThreePrompts) {
  Fake.InputOpenError = 9;
  EXPECT_EQ(Ask(), 1);
  EXPECT_EQ(Fake.Error, Report("I/O error 104."));
  EXPECT_EQ(Prompts(), 3);
}

TEST_F(ReadSizeTest, APromptThatCannotBeWrittenEndsTheRunBeforeAnyRead) {
  Fake.OutputOpenError = 9;
  Fake.Input = "7\n";
  EXPECT_EQ(Ask(), 1);
  EXPECT_EQ(Fake.Error, Report("I/O error 105."));
  EXPECT_EQ(Fake.ReadCalls, 0);
}

TEST_F(ReadSizeTest, OnATerminalThePromptIsOutBeforeTheFirstRead) {
  Fake.OutputIsTerminal = true;
  Fake.Input = "4\n7\n";
  EXPECT_EQ(Ask(), 0);
  EXPECT_EQ(Fake.Log.substr(0, 2), "wr");
  EXPECT_EQ(Fake.Output, Prompt);
}

}  // namespace
