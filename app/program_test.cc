// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "app/program.h"

#include <gtest/gtest.h>

#include <string>

#include "app/expected_texts_test_support.h"
#include "console/console.h"
#include "console/os-fake.h"

namespace {

class ProgramTest : public testing::Test {
 protected:
  // The fake system is one global object, so scripted reads, writes and logs would otherwise carry
  // over between tests.
  void SetUp() override { ResetFakeSystem(); }

  // Replaces only the input, so a test scripts reads, writes or the terminal before calling this.
  static int32_t Run(const std::string& input) {
    Fake.Input = input;
    char* argv[] = {nullptr};
    int32_t returned = 0;
    const int32_t status = RunToExit([&] { returned = RunProgram(0, argv); });
    // A nonzero return becomes -1, so it cannot pass for the status 1 of a fatal console failure.
    return returned != 0 ? -1 : status;
  }
};

TEST_F(ProgramTest, EvenSizeIsAskedAgainThenTheStarIsPrinted) {
  EXPECT_EQ(Run("4\n5\n\n"), 0);
  // ReadSize accepts 4; the second prompt comes from RunProgram's loop, which rejects even sizes.
  EXPECT_EQ(Fake.Output, Prompt + Prompt + FiveStar);
  EXPECT_TRUE(Fake.Error.empty());
  // A file gets full blocks while the run goes on and the rest at its end.
  EXPECT_EQ(Fake.OutputWriteSizes, (std::vector<int32_t>{128, 12}));
  EXPECT_EQ(Fake.Log, "rww");
}

TEST_F(ProgramTest, OnATerminalEveryStatementIsOutAtOnce) {
  Fake.OutputIsTerminal = true;
  // One line per read, as typed: "4\n", "5\n", then the lone "\n".
  Fake.Reads = {{2, 0}, {2, 0}, {1, 0}};
  EXPECT_EQ(Run("4\n5\n\n"), 0);
  EXPECT_EQ(Fake.Output, Prompt + Prompt + FiveStar);
  // Prompt, read; prompt, read; heading, 25 cells and 5 line ends; read.
  EXPECT_EQ(Fake.Log, "wrwr" + std::string(31, 'w') + "r");
}

TEST_F(ProgramTest, InputEndingAfterTheSizeEndsTheRunNormally) {
  // End of input is an error only before a prompt, so neither SkipLine fails here.
  EXPECT_EQ(Run("5"), 0);
  EXPECT_EQ(Fake.Output, Prompt + FiveStar);
}

TEST_F(ProgramTest, TheLastLineIsAwaitedBeforeTheEnd) {
  EXPECT_EQ(Run("5 ignored\nawaited\nafter"), 0);
  EXPECT_EQ(Fake.InputTaken, Fake.Input.size());
  EXPECT_EQ(InputChannel.Count - InputChannel.Position, 5);  // "after" stays unread
}

TEST_F(ProgramTest, AFailedReadWhileWaitingForTheLastLineIsReported) {
  Fake.Reads = {{2, 0}, {0, 1005}};
  EXPECT_EQ(Run("5\n\n"), 1);
  // These 119 bytes never fill a 128-byte block, so the failing exit itself must write them out.
  EXPECT_EQ(Fake.Output, Prompt + FiveStar);
  EXPECT_EQ(Fake.Error,
            "Exception EInOutError in module star-matrix at 00C0FFEE.\r\nI/O error 1005.\r\n\r\n");
}

TEST_F(ProgramTest, OutputLostAtTheEndIsReported) {
  // Size 1 gives 21 + 13 + 5 = 39 bytes, so the first write happens in CloseChannels and only the
  // last CheckIo sees it fail.
  Fake.Writes = {{0, 32}};
  EXPECT_EQ(Run("1\n\n"), 1);
  EXPECT_TRUE(Fake.Output.empty());
  EXPECT_EQ(Fake.Error,
            "Exception EInOutError in module star-matrix at 00C0FFEE.\r\nI/O error 32.\r\n\r\n");
}

TEST_F(ProgramTest, OutputLostMidRunEndsItAtTheNextCheck) {
  // The first block goes out whole; the second write fails with 32.
  Fake.Writes = {{0, 0}, {0, 32}};
  EXPECT_EQ(Run("99\n\n"), 1);
  EXPECT_EQ(Fake.Output.size(), 128u);
  EXPECT_EQ(Fake.OutputWriteSizes.size(), 1u);
  EXPECT_EQ(Fake.Error,
            "Exception EInOutError in module star-matrix at 00C0FFEE.\r\nI/O error 32.\r\n\r\n");
}

}  // namespace
