// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "console/codes.h"
#include "console/console_test_support.h"

namespace {

// Holds one input and the three things checked after a single ReadInt on it. Consumed matters as
// much as Value, because the next read or SkipLine goes on from there.
struct TReadCase {
  std::string Input;
  int32_t Value;
  // 0 also for input that ends before a token: that is no error, and ReadInt just returns 0.
  int32_t Code;
  size_t Consumed;  // bytes taken by ReadInt, the token's end left unread
};

// Rows differ in which check of ParseToken they reach. "00x1" fails because only a single 0 may
// stand before the x, so it is read as decimal and stops at the x. "-$80000000" gives INT_MIN,
// since negating that magnitude in 32 bits yields itself.
std::vector<TReadCase> ReadCases() {
  std::vector<TReadCase> cases = {
      {"7\n", 7, 0, 1},
      {"   7  abc\n", 7, 0, 4},
      {"5 7\n", 5, 0, 1},
      {"+5\n", 5, 0, 2},
      {"99\n", 99, 0, 2},
      {"-3\n", -3, 0, 2},
      {"000000007\n", 7, 0, 9},
      {"\n\r\n\t\x01\x1f 7\n", 7, 0, 8},
      {"abc\n", 0, IoInvalidNumber, 3},
      {"7abc\n", 0, IoInvalidNumber, 4},
      {"5.0\n", 0, IoInvalidNumber, 3},
      {"5,0\n", 0, IoInvalidNumber, 3},
      {"--5\n", 0, IoInvalidNumber, 3},
      {"+-5\n", 0, IoInvalidNumber, 3},
      {"+\n", 0, IoInvalidNumber, 1},
      {"-\n", 0, IoInvalidNumber, 1},
      {"5\xc3\xa9\n", 0, IoInvalidNumber, 3},
      {"\x80\n", 0, IoInvalidNumber, 1},
      {"$b\n", 11, 0, 2},
      {"x0B\n", 11, 0, 3},
      {"X0b\n", 11, 0, 3},
      {"0X0b\n", 11, 0, 4},
      {"0x1f\n", 31, 0, 4},
      {"+$b\n", 11, 0, 3},
      {"-x10\n", -16, 0, 4},
      {"$\n", 0, IoInvalidNumber, 1},
      {"0x\n", 0, IoInvalidNumber, 2},
      {"x\n", 0, IoInvalidNumber, 1},
      {"$-1\n", 0, IoInvalidNumber, 3},
      {"0x+1\n", 0, IoInvalidNumber, 4},
      {"$g\n", 0, IoInvalidNumber, 2},
      {"$$1\n", 0, IoInvalidNumber, 3},
      {"00x1\n", 0, IoInvalidNumber, 4},
      {"2147483647\n", INT_MAX, 0, 10},
      {"+2147483647\n", INT_MAX, 0, 11},
      {"2147483648\n", 0, IoInvalidNumber, 10},
      {"-2147483648\n", INT_MIN, 0, 11},
      {"-2147483649\n", 0, IoInvalidNumber, 11},
      {"21474836470\n", 0, IoInvalidNumber, 11},
      {"0002147483647\n", INT_MAX, 0, 13},
      {"$FFFFFFFF\n", -1, 0, 9},
      {"-$FFFFFFFF\n", 1, 0, 10},
      {"$7FFFFFFF\n", INT_MAX, 0, 9},
      {"$80000000\n", INT_MIN, 0, 9},
      {"-$80000000\n", INT_MIN, 0, 10},
      {"$100000000\n", 0, IoInvalidNumber, 10},
      {"$0FFFFFFFF\n", -1, 0, 10},
      {"$0000000000001\n", 1, 0, 14},
      {std::string(31, '0') + "7x\n", 7, 0, 32},
      {std::string(32, '0') + "7\n", 0, 0, 32},
      {std::string(31, '0') + "$\n", 0, IoInvalidNumber, 32},
      {"", 0, 0, 0},
      {"   \n  ", 0, 0, 6},
      {CtrlZ + "7\n", 0, 0, 0},
      {"  \x1a"
       "7\n",
       0, 0, 2},
      {"7\x1a\n", 7, 0, 1},
      {"7", 7, 0, 1},
  };
  // Both sides of every limit, generated rather than listed.
  for (int64_t i = 0; i < 10; ++i) {
    const int64_t top = int64_t{INT_MAX} - i;
    cases.push_back({std::to_string(top), static_cast<int32_t>(top), 0, 10});
    // 2147483648 passes the check before its last digit, as 214748364 is still allowed, and is
    // turned down only by the final comparison with 2147483647.
    const int64_t over = int64_t{INT_MAX} + 1 + i;
    cases.push_back({std::to_string(over), 0, IoInvalidNumber, 10});
    cases.push_back({std::to_string(-top - 1), static_cast<int32_t>(-top - 1), 0, 11});
    // -2147483649 has a magnitude of 2147483649, one above what the final comparison allows for a
    // negative number.
    const int64_t under = int64_t{INT_MIN} - 1 - i;
    cases.push_back({std::to_string(under), 0, IoInvalidNumber, 11});
    // Room for "$", eight digits and the closing zero byte, 10 in all.
    char hex[16];
    const auto high = static_cast<uint32_t>(0xFFFFFFFFu - i);
    snprintf(hex, sizeof hex, "$%X", high);
    cases.push_back({hex, static_cast<int32_t>(high), 0, 9});
    // After eight digits the magnitude is above 0x0FFFFFFF, so the ninth is refused before the
    // multiplication by 16 could push bits out.
    snprintf(hex, sizeof hex, "$%X", static_cast<uint32_t>(0xFFFFFFF0u + i));
    cases.push_back({std::string(hex) + "0", 0, IoInvalidNumber, 10});
  }
  // Decimal numbers that a 32-bit accumulator left to wrap would take for
  // small ones, 4294967297 for 1 among them: none of them matches.
  for (const int64_t wraps : {1, 2, 3}) {
    for (const int64_t small : {0, 1, 2, 3, 9, 99}) {
      // 4294967297 is refused at its last digit, as 429496729 is above 214748364. Numbers from 3
      // << 32 have 11 digits and get one digit further before the same check stops them.
      const std::string digits = std::to_string((wraps << 32) + small);
      for (const std::string& token : {digits, "+" + digits, "-" + digits, "000" + digits}) {
        // cppcheck-suppress useStlAlgorithm ; a transform of four spellings reads worse
        cases.push_back({token, 0, IoInvalidNumber, token.size()});
      }
    }
  }
  return cases;
}

// Delivers input in reads of at most the given sizes, then as asked.
void Feed(const std::string& input, std::vector<int32_t> limits) {
  // Must come first, as it would wipe the input and the read limits set below.
  ResetFakeSystem();
  Fake.Input = input;
  // The 0 is the error code, so these reads are short but succeed.
  for (const int32_t limit : limits) Fake.Reads.push_back({limit, 0});
}

// Read schedules for input of this size: everything at once, one byte at a
// time, and every split into two reads.
std::vector<std::vector<int32_t>> Schedules(size_t size) {
  // One byte at a time makes every token longer than a byte take the gathering path of
  // ConvertStraddlingToken; the empty schedule lets short inputs be converted in the buffer.
  std::vector<std::vector<int32_t>> schedules = {{}, std::vector<int32_t>(size, 1)};
  for (int32_t at = 1; at < static_cast<int32_t>(size); ++at) schedules.push_back({at});
  return schedules;
}

TEST_F(ConsoleTest, ReadIntTakesOneTokenWhereverReadsSplitTheInput) {
  // Leading blanks also push the token across the end of a full 128-byte
  // refill at every offset.
  std::vector<size_t> pads = {0};
  // A token cut by the end of the block has to be copied out before the refill overwrites it.
  // These 35 pads move that cut through the whole token, from 94 blanks up to 128.
  for (size_t pad = ChannelBufferSize - 34; pad <= ChannelBufferSize; ++pad) pads.push_back(pad);
  for (const TReadCase& c : ReadCases()) {
    for (const size_t pad : pads) {
      const std::string input = std::string(pad, ' ') + c.Input;
      for (const std::vector<int32_t>& schedule : Schedules(input.size())) {
        SCOPED_TRACE(testing::Message()
                     << "input \"" << c.Input << "\", pad " << pad << ", reads " << schedule.size()
                     << " from " << (schedule.empty() ? 0 : schedule[0]));
        Feed(input, schedule);
        EXPECT_EQ(ReadInt(), c.Value);
        EXPECT_EQ(TakeIoError(), c.Code);
        // Holds for every schedule alike: how the bytes arrive must not change how many are used.
        EXPECT_EQ(Consumed(), pad + c.Consumed);
      }
    }
  }
}

TEST_F(ConsoleTest, SkipLineDropsThroughTheFirstLineFeed) {
  // SkipRestOfLine searches one buffer at a time, here 128, 128 and then the last 45 bytes of the
  // line.
  const std::string longLine = std::string(300, 'x') + "\n";
  const struct {
    std::string Input;
    // Includes the line feed but not a 0x1A: "ab\x1a" counts 2, as the channel stays in front of
    // that byte.
    size_t Consumed;
    bool AtEnd;
  } cases[] = {
      {"abc\nnext\n", 4, false},
      {"abc\r\nnext\n", 5, false},
      {"a\rb\nnext\n", 4, false},
      {"\r\r\nnext\n", 3, false},
      {"\n\n", 1, false},
      {"abc", 3, true},
      {"ab\x1a\nnext\n", 2, true},
      {"", 0, true},
      {longLine + "next", 301, false},
      {"ab\r", 3, true},
  };
  for (const auto& c : cases) {
    for (const std::vector<int32_t>& schedule : Schedules(c.Input.size())) {
      SCOPED_TRACE(testing::Message() << "input \"" << c.Input << "\", reads " << schedule.size()
                                      << " from " << (schedule.empty() ? 0 : schedule[0]));
      Feed(c.Input, schedule);
      SkipLine();
      EXPECT_EQ(Consumed(), c.Consumed);
      EXPECT_EQ(InputAtEnd(), c.AtEnd);
      // Running out of input while skipping is not an error.
      EXPECT_EQ(TakeIoError(), 0);
    }
  }
}

TEST_F(ConsoleTest, EndOfInputSticksWithoutAskingTheSystemAgain) {
  // An empty read sets AtEnd by its count of 0. For the other input the 5 stays buffered behind
  // the 0x1A, and AtEnd keeps it from being reached.
  for (const std::string& input : {std::string(), CtrlZ + "5\n"}) {
    SCOPED_TRACE(input);
    Feed(input, {});
    EXPECT_EQ(ReadInt(), 0);
    const int32_t readsAtEnd = Fake.ReadCalls;
    Fake.Input += "7\n";  // arrives too late: end of input has been seen
    // Skipping must not clear the end either, or the ReadInt after it would find the late 7.
    SkipLine();
    EXPECT_EQ(ReadInt(), 0);
    EXPECT_TRUE(InputAtEnd());
    EXPECT_EQ(Fake.ReadCalls, readsAtEnd);
    EXPECT_EQ(TakeIoError(), 0);
  }
}

TEST_F(ConsoleTest, FailedReadEndsOnlyThatReadAndKeepsItsCode) {
  Fake.Input = "5\n7\n";
  Fake.Reads = {{0, 1005}, {ChannelBufferSize, 0}};
  EXPECT_EQ(ReadInt(), 0);
  EXPECT_EQ(TakeIoError(), 1005);
  // A failed read gives NoByte just as the end of input does, but leaves AtEnd unset, and that is
  // what lets the next ReadInt try again.
  EXPECT_FALSE(InputAtEnd());
  EXPECT_EQ(ReadInt(), 5);
  EXPECT_EQ(TakeIoError(), 0);
}

TEST_F(ConsoleTest, FailedReadAfterATokenKeepsTheValueAndTheCode) {
  Fake.Input = "12";
  Fake.Reads = {{1, 0}, {0, 21}};
  // The 2 is never delivered, so the value is 1 and only the pending code tells that the number
  // may be incomplete. ConvertToken sets a code only for a token it rejects, so 21 survives.
  EXPECT_EQ(ReadInt(), 1);
  EXPECT_EQ(TakeIoError(), 21);
}

TEST_F(ConsoleTest, InputThatCannotBeOpenedFailsEveryReadWithoutReading) {
  Fake.InputOpenError = 9;
  Fake.Input = "7\n";
  EXPECT_EQ(ReadInt(), 0);
  // The caller sees the channel's own code, not the 9 that the system gave.
  EXPECT_EQ(TakeIoError(), IoInputNotOpen);
  // SkipLine peeks only once before giving up, and that one peek must raise the error again after
  // TakeIoError has taken it.
  SkipLine();
  EXPECT_EQ(TakeIoError(), IoInputNotOpen);
  EXPECT_EQ(Fake.ReadCalls, 0);
  EXPECT_EQ(Fake.OpenCalls, 1);
  // Input that cannot be opened is a failure, not an empty input.
  EXPECT_FALSE(InputAtEnd());
}

}  // namespace
