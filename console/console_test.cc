// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "console/console.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "console/codes.h"
#include "console/os-fake.h"

namespace {

// End of input when read, written apart so that no digit joins its escape.
const std::string CtrlZ = "\x1a";

// The console keeps its state in globals (Fake, the two channels, PendingIoError), so without this
// reset a buffered byte or an error code left by one test would leak into the next. SetUp runs
// once per test, which is why tests that loop over cases reset again inside the loop.
class ConsoleTest : public testing::Test {
 protected:
  void SetUp() override { ResetFakeSystem(); }

  // Bytes of input the channel has taken: delivered, less still buffered.
  static size_t Consumed() {
    // Position counts within the current block only, while InputTaken adds up over all reads. With
    // "5 7\n" delivered whole, ReadInt stops after the 5: 4 taken, less 4 - 1 still buffered,
    // gives 1.
    return Fake.InputTaken - static_cast<size_t>(InputChannel.Count - InputChannel.Position);
  }
};

struct TReadCase {
  std::string Input;
  // 0 whenever Code is set, but also 0 with Code 0 when input ends before any token, so both
  // fields are needed to tell the outcomes apart.
  int32_t Value;
  int32_t Code;
  size_t Consumed;  // bytes taken by ReadInt, the token's end left unread
};

// The fixed rows cover signs, hexadecimal prefixes, blanks, 0x1A and the 32-byte token limit. At
// that limit 31 zeros and "7x" give 7, because the x is the 33rd byte and stays unread, while 32
// zeros and "7" give 0. A rejected token is still consumed whole, up to the same limit.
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
    // The sums are done in 64 bits, as INT_MAX + 1 would overflow an int. The tokens made here
    // carry no line feed, so each is ended by the end of input.
    const int64_t top = int64_t{INT_MAX} - i;
    cases.push_back({std::to_string(top), static_cast<int32_t>(top), 0, 10});
    // Runs from 2147483648 to 2147483657, the first ten values that are too large, still ten
    // digits long.
    const int64_t over = int64_t{INT_MAX} + 1 + i;
    cases.push_back({std::to_string(over), 0, IoInvalidNumber, 10});
    // The negative side reaches one further: i = 0 gives -2147483648, which must be accepted. The
    // sign makes it 11 bytes.
    cases.push_back({std::to_string(-top - 1), static_cast<int32_t>(-top - 1), 0, 11});
    const int64_t under = int64_t{INT_MIN} - 1 - i;
    cases.push_back({std::to_string(under), 0, IoInvalidNumber, 11});
    char hex[16];
    // Gives $FFFFFFFF down to $FFFFFFF6, which are read as two's complement: -1 down to -10.
    const auto high = static_cast<uint32_t>(0xFFFFFFFFu - i);
    snprintf(hex, sizeof hex, "$%X", high);
    cases.push_back({hex, static_cast<int32_t>(high), 0, 9});
    // The appended 0 makes a ninth significant digit, as in $FFFFFFF00, so the value no longer
    // fits in 32 bits.
    snprintf(hex, sizeof hex, "$%X", static_cast<uint32_t>(0xFFFFFFF0u + i));
    cases.push_back({std::string(hex) + "0", 0, IoInvalidNumber, 10});
  }
  // Decimal numbers that a 32-bit accumulator left to wrap would take for
  // small ones, 4294967297 for 1 among them: none of them matches.
  for (const int64_t wraps : {1, 2, 3}) {
    for (const int64_t small : {0, 1, 2, 3, 9, 99}) {
      // For wraps 1 and small 1 this is 4294967297, whose low 32 bits are just 1. A range check
      // made only on the wrapped result would accept it.
      const std::string digits = std::to_string((wraps << 32) + small);
      // The sign and the leading zeros must not get a number past the overflow check. The longest
      // token has 14 bytes, so the 32-byte limit plays no part and the whole token is consumed.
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
  // Starts over for every schedule, since one test feeds hundreds of inputs and the channel would
  // otherwise keep its buffer and its end-of-input mark.
  ResetFakeSystem();
  Fake.Input = input;
  for (const int32_t limit : limits) Fake.Reads.push_back({limit, 0});
}

// Read schedules for input of this size: everything at once, one byte at a
// time, and every split into two reads.
std::vector<std::vector<int32_t>> Schedules(size_t size) {
  // Size 3 gives {}, {1, 1, 1}, {1} and {2}. For size 0 the first two are both empty, so there is
  // still a run to make.
  std::vector<std::vector<int32_t>> schedules = {{}, std::vector<int32_t>(size, 1)};
  for (int32_t at = 1; at < static_cast<int32_t>(size); ++at) schedules.push_back({at});
  return schedules;
}

TEST_F(ConsoleTest, ReadIntTakesOneTokenWhereverReadsSplitTheInput) {
  // Leading blanks also push the token across the end of a full 128-byte
  // refill at every offset.
  std::vector<size_t> pads = {0};
  // The longest fixed inputs have 34 bytes. With the smallest pad they end exactly at the end of
  // the first block, and with the largest the token begins in the second one.
  for (size_t pad = ChannelBufferSize - 34; pad <= ChannelBufferSize; ++pad) pads.push_back(pad);
  for (const TReadCase& c : ReadCases()) {
    for (const size_t pad : pads) {
      const std::string input = std::string(pad, ' ') + c.Input;
      for (const std::vector<int32_t>& schedule : Schedules(input.size())) {
        // The number of limits and the first of them are enough to tell the schedules of one input
        // apart.
        SCOPED_TRACE(testing::Message()
                     << "input \"" << c.Input << "\", pad " << pad << ", reads " << schedule.size()
                     << " from " << (schedule.empty() ? 0 : schedule[0]));
        Feed(input, schedule);
        EXPECT_EQ(ReadInt(), c.Value);
        EXPECT_EQ(TakeIoError(), c.Code);
        // The blanks before the token count as consumed, but the byte that ends it does not.
        EXPECT_EQ(Consumed(), pad + c.Consumed);
      }
    }
  }
}

TEST_F(ConsoleTest, SkipLineDropsThroughTheFirstLineFeed) {
  // Longer than two 128-byte blocks, so the line feed is found only in the third.
  const std::string longLine = std::string(300, 'x') + "\n";
  const struct {
    std::string Input;
    size_t Consumed;
    // Set only when the search ran out of input. After a line feed SkipLine looks no further, so
    // "\n\n" leaves it false.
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
      EXPECT_EQ(TakeIoError(), 0);
    }
  }
}

TEST_F(ConsoleTest, EndOfInputSticksWithoutAskingTheSystemAgain) {
  // The two ways to reach the end: a read that delivers nothing, and a 0x1A with more bytes behind
  // it in the buffer.
  for (const std::string& input : {std::string(), CtrlZ + "5\n"}) {
    SCOPED_TRACE(input);
    Feed(input, {});
    EXPECT_EQ(ReadInt(), 0);
    // Taken after the end was seen, so that any later read shows up as a difference.
    const int32_t readsAtEnd = Fake.ReadCalls;
    Fake.Input += "7\n";  // arrives too late: end of input has been seen
    SkipLine();
    EXPECT_EQ(ReadInt(), 0);
    EXPECT_TRUE(InputAtEnd());
    EXPECT_EQ(Fake.ReadCalls, readsAtEnd);
    EXPECT_EQ(TakeIoError(), 0);
  }
}

TEST_F(ConsoleTest, FailedReadEndsOnlyThatReadAndKeepsItsCode) {
  Fake.Input = "5\n7\n";
  // Each entry is a size limit and an error code: the first read fails with 1005, the second may
  // fill the buffer.
  Fake.Reads = {{0, 1005}, {ChannelBufferSize, 0}};
  EXPECT_EQ(ReadInt(), 0);
  EXPECT_EQ(TakeIoError(), 1005);
  EXPECT_FALSE(InputAtEnd());
  // Getting 5 shows that the failed read lost no input and that the channel asks again.
  EXPECT_EQ(ReadInt(), 5);
  EXPECT_EQ(TakeIoError(), 0);
}

TEST_F(ConsoleTest, FailedReadAfterATokenKeepsTheValueAndTheCode) {
  Fake.Input = "12";
  // The "1" arrives alone, so ReadInt must read on to learn whether the token continues, and that
  // read fails with 21. The failure ends the token, and converting "1" leaves the code pending.
  Fake.Reads = {{1, 0}, {0, 21}};
  EXPECT_EQ(ReadInt(), 1);
  EXPECT_EQ(TakeIoError(), 21);
}

TEST_F(ConsoleTest, InputThatCannotBeOpenedFailsEveryReadWithoutReading) {
  Fake.InputOpenError = 9;
  Fake.Input = "7\n";
  EXPECT_EQ(ReadInt(), 0);
  EXPECT_EQ(TakeIoError(), IoInputNotOpen);
  SkipLine();
  EXPECT_EQ(TakeIoError(), IoInputNotOpen);
  EXPECT_EQ(Fake.ReadCalls, 0);
  // A failed open is remembered, so the second call reports the error again without another
  // attempt.
  EXPECT_EQ(Fake.OpenCalls, 1);
  EXPECT_FALSE(InputAtEnd());
}

TEST_F(ConsoleTest, OutputToAFileGoesOutInFullBlocksAndTheRestAtClose) {
  const std::string text(300, 'a');
  for (int32_t i = 0; i < 3; ++i) {
    // Buffered bytes go 100, then 200 with 128 written and 72 kept, then 172 with 128 written and
    // 44 kept. EndStatement forces nothing out here, as the output is not a terminal.
    WriteText(std::string_view(text).substr(100 * i, 100));
    EndStatement();
  }
  EXPECT_EQ(Fake.OutputWriteSizes, (std::vector<int32_t>{128, 128}));
  CloseChannels();
  EXPECT_EQ(Fake.OutputWriteSizes, (std::vector<int32_t>{128, 128, 44}));
  EXPECT_EQ(Fake.Output, text);
  EXPECT_EQ(TakeIoError(), 0);
}

TEST_F(ConsoleTest, AWriteThatFillsTheBufferExactlyGoesOutAtOnce) {
  WriteText(std::string(ChannelBufferSize, 'b'));
  EXPECT_EQ(Fake.OutputWriteSizes, std::vector<int32_t>{ChannelBufferSize});
  CloseChannels();
  // Nothing is left to write at close, and no empty write may be made.
  EXPECT_EQ(Fake.OutputWriteSizes.size(), 1u);
}

TEST_F(ConsoleTest, OnATerminalEachStatementIsOneWrite) {
  Fake.OutputIsTerminal = true;
  WriteText("Tisk");
  WriteText(" matice");
  // Text alone is held back until its statement ends.
  EXPECT_TRUE(Fake.OutputWriteSizes.empty());
  WriteLineEnd();
  WriteInt(1, 3);
  EndStatement();
  EndStatement();  // nothing buffered: no write
  // 4 + 7 bytes of text and CR LF make 13; WriteLineEnd sends them without an EndStatement. The
  // padded number makes the 3.
  EXPECT_EQ(Fake.OutputWriteSizes, (std::vector<int32_t>{13, 3}));
  EXPECT_EQ(Fake.Output, "Tisk matice\r\n  1");
}

TEST_F(ConsoleTest, ShortWritesDeliverEveryByteInOrder) {
  // A 128-byte block then takes 19 writes, 18 of 7 bytes and one of 2, each starting where the
  // last stopped.
  Fake.WriteLimit = 7;
  std::string text;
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
  // The block of b's is dropped rather than tried again, so it must not turn up before "cc".
  EXPECT_EQ(Fake.Output, std::string(ChannelBufferSize, 'a') + "cc");
}

TEST_F(ConsoleTest, FailureAfterAShortWriteDropsOnlyTheUnwrittenRest) {
  // The system takes 100 of the 128 bytes and then fails. The 28 is an error code that merely
  // equals the number of bytes left over.
  Fake.Writes = {{100, 0}, {0, 28}};
  WriteText(std::string(ChannelBufferSize, 'a'));
  EXPECT_EQ(TakeIoError(), 28);
  EXPECT_EQ(Fake.Output, std::string(100, 'a'));
  // Were the rest kept, a later write would send it after its failure had been reported.
  EXPECT_EQ(OutputChannel.Count, 0);
}

TEST_F(ConsoleTest, OutputThatCannotBeOpenedFailsEveryWrite) {
  Fake.OutputOpenError = 9;
  // Five bytes would not fill the buffer, yet the failure shows at once, because it comes from
  // opening the output.
  WriteText("Zadej");
  EXPECT_EQ(TakeIoError(), IoOutputNotOpen);
  WriteInt(5, 3);
  WriteLineEnd();
  EXPECT_EQ(TakeIoError(), IoOutputNotOpen);
  CloseChannels();
  // With nothing buffered, closing must not report the failed open once more.
  EXPECT_EQ(TakeIoError(), 0);
  EXPECT_TRUE(Fake.Output.empty());
  EXPECT_EQ(Fake.OpenCalls, 1);
}

// Width is a minimum: shorter numbers get blanks in front, longer ones are written whole, and 0 or
// a negative width adds nothing. INT_MIN takes 11 characters, so width 12 leaves one blank.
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
      // Only full blocks may be out before the close. 126 bytes and "  1" make 129, and 129 / 128
      // * 128 is 128, so one byte waits.
      EXPECT_EQ(Fake.Output.size(), total / ChannelBufferSize * ChannelBufferSize);
      CloseChannels();
      EXPECT_EQ(Fake.Output, prefix + c.Text);
    }
  }
}

TEST_F(ConsoleTest, FatalErrorWritesOutOutputThenReportsAndExitsWithOne) {
  const struct {
    int32_t Code;
    std::string Message;
  } cases[] = {
      {2, "File not found."},     {4, "Too many open files."},
      {5, "File access denied."}, {100, "Read beyond end of file."},
      {101, "Disk full."},        {104, "I/O error 104."},
      {105, "I/O error 105."},    {106, "Invalid numeric input."},
      {32, "I/O error 32."},      {1005, "I/O error 1005."},
      {-7, "I/O error -7."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Code);
    ResetFakeSystem();
    WriteText("unfinished");
    // Set directly, so that any code can be tried without a call that fails with it.
    PendingIoError = c.Code;
    EXPECT_EQ(RunToExit([] { CheckIo(); }), 1);
    EXPECT_EQ(Fake.Output, "unfinished");
    EXPECT_EQ(Fake.Log, "we");  // output first, so that a shared file reads in order
    EXPECT_EQ(Fake.Error, "Exception EInOutError in module star-matrix at 00C0FFEE.\r\n" +
                              c.Message + "\r\n\r\n");
    EXPECT_EQ(PendingIoError, 0);
  }
}

TEST_F(ConsoleTest, ReportWritesTheModuleNameAsBytes) {
  // Percent signs would be altered if the name served as a format string, 300 bytes would show a
  // cut, and an empty name falls back to "star-matrix".
  for (const std::string& name :
       {std::string("my %s%n%p %%matrix"), std::string(300, 'n'), std::string()}) {
    ResetFakeSystem();
    Fake.ProgramName = name;
    EXPECT_EQ(RunToExit([] { RaiseIoError(101); }), 1);
    EXPECT_EQ(Fake.Error, "Exception EInOutError in module " +
                              (name.empty() ? std::string("star-matrix") : name) +
                              " at 00C0FFEE.\r\nDisk full.\r\n\r\n");
  }
}

TEST_F(ConsoleTest, CheckIoWithNothingPendingDoesNothing) {
  // RunToExit gives 0 when the body simply returns, so this shows that CheckIo did not exit with a
  // failure.
  EXPECT_EQ(RunToExit([] { CheckIo(); }), 0);
  EXPECT_TRUE(Fake.Error.empty());
}

}  // namespace
