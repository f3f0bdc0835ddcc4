// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <string>

#include "console/codes.h"
#include "console/console_test_support.h"

namespace {

TEST_F(ConsoleTest, OutputToAFileGoesOutInFullBlocksAndTheRestAtClose) {
  // The buffer takes 128 bytes. The second write adds 28 to the first 100, fills it and leaves 72;
  // the third adds 56, fills it again and leaves 44 for the close.
  const std::string text(300, 'a');
  for (int32_t i = 0; i < 3; ++i) {
    WriteText(std::string_view(text).substr(100 * i, 100));
    // Ending a statement writes nothing out here, because the output is not a terminal.
    EndStatement();
  }
  EXPECT_EQ(Fake.OutputWriteSizes, (std::vector<int32_t>{128, 128}));
  CloseChannels();
  EXPECT_EQ(Fake.OutputWriteSizes, (std::vector<int32_t>{128, 128, 44}));
  EXPECT_EQ(Fake.Output, text);
  EXPECT_EQ(TakeIoError(), 0);
}

TEST_F(ConsoleTest, AWriteThatFillsTheBufferExactlyGoesOutAtOnce) {
  // The quick path needs room to spare, so an exact fit goes through Append, which flushes a full
  // buffer at once.
  WriteText(std::string(ChannelBufferSize, 'b'));
  EXPECT_EQ(Fake.OutputWriteSizes, std::vector<int32_t>{ChannelBufferSize});
  CloseChannels();
  EXPECT_EQ(Fake.OutputWriteSizes.size(), 1u);
}

TEST_F(ConsoleTest, OnATerminalEachStatementIsOneWrite) {
  Fake.OutputIsTerminal = true;
  WriteText("Tisk");
  WriteText(" matice");
  EXPECT_TRUE(Fake.OutputWriteSizes.empty());
  WriteLineEnd();
  WriteInt(1, 3);
  EndStatement();
  EndStatement();  // nothing buffered: no write
  // 13 is 4 + 7 bytes of text and 2 of line end; 3 is the width of the number's field.
  EXPECT_EQ(Fake.OutputWriteSizes, (std::vector<int32_t>{13, 3}));
  EXPECT_EQ(Fake.Output, "Tisk matice\r\n  1");
}

TEST_F(ConsoleTest, ShortWritesDeliverEveryByteInOrder) {
  Fake.WriteLimit = 7;
  std::string text;
  // The alphabet repeats every 26 bytes, so a lost, doubled or swapped piece of 7 shows up in the
  // comparison.
  for (int32_t i = 0; i < 400; ++i) text += static_cast<char>('a' + i % 26);
  WriteText(text);
  CloseChannels();
  EXPECT_EQ(Fake.Output, text);
  EXPECT_EQ(TakeIoError(), 0);
}

TEST_F(ConsoleTest, FailedWriteEmptiesTheBufferAndLaterWritesGoOn) {
  Fake.Writes = {{0, 0}, {0, 32}};  // the first block goes out, the second fails
  WriteText(std::string(ChannelBufferSize, 'a'));
  WriteText(std::string(ChannelBufferSize, 'b'));
  EXPECT_EQ(TakeIoError(), 32);
  WriteText("cc");
  CloseChannels();
  EXPECT_EQ(TakeIoError(), 0);
  EXPECT_EQ(Fake.Output, std::string(ChannelBufferSize, 'a') + "cc");
}

TEST_F(ConsoleTest, FailureAfterAShortWriteDropsOnlyTheUnwrittenRest) {
  // The first write takes 100 of the 128 bytes, the second fails with code 28; the 28 bytes left
  // over are dropped.
  Fake.Writes = {{100, 0}, {0, 28}};
  WriteText(std::string(ChannelBufferSize, 'a'));
  EXPECT_EQ(TakeIoError(), 28);
  EXPECT_EQ(Fake.Output, std::string(100, 'a'));
  EXPECT_EQ(OutputChannel.Count, 0);
}

TEST_F(ConsoleTest, OutputThatCannotBeOpenedFailsEveryWrite) {
  Fake.OutputOpenError = 9;
  WriteText("Zadej");
  // The caller sees the channel's own code, not the 9 that opening gave.
  EXPECT_EQ(TakeIoError(), IoOutputNotOpen);
  WriteInt(5, 3);
  WriteLineEnd();
  EXPECT_EQ(TakeIoError(), IoOutputNotOpen);
  // Only an open channel is flushed, so closing this one raises no new error.
  CloseChannels();
  EXPECT_EQ(TakeIoError(), 0);
  EXPECT_TRUE(Fake.Output.empty());
  // The failed opening is remembered, not tried again by each write.
  EXPECT_EQ(Fake.OpenCalls, 1);
}

}  // namespace
