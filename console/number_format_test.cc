// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "console/console_test_support.h"
#include "console/number_format.h"

namespace {

// FormatDecimal fills a buffer backwards from its end and returns where the text begins, while
// WriteInt pads a number on the left and sends it through the buffered output channel. These tests
// check the plain digits first, then the padded form together with the block writes that reach the
// fake system.
TEST(NumberFormatTest, FormatDecimalWritesTheDigitsBeforeTheEnd) {
  const struct {
    int32_t Value;
    std::string Text;
  } cases[] = {{0, "0"}, {7, "7"}, {-7, "-7"}, {1005, "1005"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
  for (const auto& c : cases) {
    // Eleven characters are exactly the longest case, "-2147483648". No terminator is needed,
    // since the string is built from the two pointers.
    char text[11];
    char* const end = text + sizeof text;
    char* const begin = FormatDecimal(c.Value, end);
    EXPECT_EQ(std::string(begin, end), c.Text);
  }
}

TEST_F(ConsoleTest, WriteIntRightAlignsAndNeverCuts) {
  const struct {
    int32_t Value;
    int32_t Width;
    std::string Text;
  } cases[] = {
      {0, 3, "  0"},
      {1, 3, "  1"},
      {9, 1, "9"},
      {9, 16, std::string(15, ' ') + "9"},
      {5, 17, std::string(16, ' ') + "5"},
      {10, 3, " 10"},
      {-1, 3, " -1"},
      {-12, 3, "-12"},
      {123, 3, "123"},
      {1234, 3, "1234"},
      {-123, 3, "-123"},
      {7, 0, "7"},
      {7, -5, "7"},
      {7, 20, std::string(19, ' ') + "7"},
      {INT_MAX, 3, "2147483647"},
      {INT_MIN, 3, "-2147483648"},
      {INT_MIN, 12, " -2147483648"},
  };
  // After every amount already buffered, so that the number also meets the
  // end of a block at every offset.
  for (const auto& c : cases) {
    for (int32_t before = 0; before <= ChannelBufferSize; ++before) {
      SCOPED_TRACE(testing::Message() << c.Value << " in " << c.Width << " after " << before);
      ResetFakeSystem();
      const std::string prefix(static_cast<size_t>(before), '.');
      WriteText(prefix);
      WriteInt(c.Value, c.Width);
      const size_t total = prefix.size() + c.Text.size();
      // Rounds down to whole blocks: a full block must already be out and the rest still held. A
      // prefix one byte short of a block plus "  0" gives one block written and two bytes waiting
      // for CloseChannels.
      EXPECT_EQ(Fake.Output.size(), total / ChannelBufferSize * ChannelBufferSize);
      CloseChannels();
      EXPECT_EQ(Fake.Output, prefix + c.Text);
    }
  }
}

}  // namespace
