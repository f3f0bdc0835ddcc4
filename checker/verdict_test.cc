// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/verdict.h"

#include <gtest/gtest.h>

namespace {

const TExpected Star = {"Zadej rozmer matice: Tisk matice\r\n  1\r\n", "", 0, {}};

// End and the answer indexes keep TOutcome's defaults, which Compare must take as a plain exit
// with every answer read. Tests that need another ending set it on the result.
TOutcome Exited(std::string output, int32_t status = 0, std::string error = "") {
  TOutcome outcome;
  outcome.Output = std::move(output);
  outcome.Error = std::move(error);
  outcome.Code = status;
  return outcome;
}

TEST(VerdictTest, TheFirstDifferingLineIsShownWithBothSides) {
  const struct TRow {
    std::string Got;
    int32_t Line;
    std::optional<std::string> Expected, Shown;
    std::string Message;
  } rows[] = {
      {"Zadej rozmer matice: Tisk matice\r\n  1\n", 2, "  1\r\n", "  1\n",
       "standard output differs at line 2"},
      {"Zadej rozmer matice: Tisk matice\n  1\n", 1, "Zadej rozmer matice: Tisk matice\r\n",
       "Zadej rozmer matice: Tisk matice\n", "standard output differs at line 1: lines end in LF alone, not CR LF"},
      {"Zadej rozmer matice: Tisk matice\r\n", 2, "  1\r\n", std::nullopt, "standard output differs at line 2"},
      {"Zadej rozmer matice: Tisk matice\r\n  1\r\nmore", 3, std::nullopt, "more",
       "standard output differs at line 3"},
  };
  for (const TRow& row : rows) {
    // Status 0 and an empty error text match Star, which leaves the output as the only thing that
    // can differ.
    const std::vector<TDifference> differences = Compare(Star, Exited(row.Got), true, 5, 100);
    // ASSERT leaves the test at once, so differences[0] is not read from an empty vector.
    ASSERT_EQ(differences.size(), 1u) << row.Got;
    EXPECT_EQ(differences[0].Kind, "output");
    EXPECT_EQ(differences[0].Message, row.Message);
    EXPECT_EQ(differences[0].Line, row.Line);
    EXPECT_EQ(differences[0].Expected, row.Expected);
    EXPECT_EQ(differences[0].Got, row.Shown);
  }
}

TEST(VerdictTest, AReportIsComparedWithoutItsModuleAndLocation) {
  const TExpected failed = {"", "Exception EInOutError in module star-matrix at 00C0FFEE.\r\nDisk full.\r\n\r\n", 1, {}};
  // The name pupil.exe has a dot of its own, which must not be taken for the one that ends the
  // location.
  EXPECT_TRUE(Compare(failed, Exited("", 1, "Exception EInOutError in module pupil.exe at 0040A1B2.\r\nDisk full.\r\n\r\n"),
                      true, 5, 100)
                  .empty());
  const std::vector<TDifference> differences =
      Compare(failed, Exited("", 1, "Exception EInOutError in module pupil at 0040A1B2.\r\nDisk is full.\r\n\r\n"), true,
              5, 100);
  ASSERT_EQ(differences.size(), 1u);
  EXPECT_EQ(differences[0].Kind, "error");
  EXPECT_EQ(differences[0].Line, 2);
}

TEST(VerdictTest, HowARunEndedIsSaid) {
  TOutcome late = Exited("");
  late.End = TEnd::TimedOut;
  TOutcome flood = Exited("");
  flood.End = TEnd::Flooded;
  TOutcome unwaited = Exited(Star.Output);
  unwaited.AnswerUnread = 2;
  unwaited.Answers = 3;
  // Differs from late only in AnswerNotPrompted, which alone turns a "time" difference into a
  // "prompt" one.
  TOutcome unprompted = Exited("");
  unprompted.End = TEnd::TimedOut;
  unprompted.AnswerNotPrompted = 0;
  const TExpected prompted = {Star.Output, "", 0, {"Zadej rozmer matice: "}};
  const struct TRow {
    TOutcome Outcome;
    std::string Kind;
    std::string Message;
  } rows[] = {
      {Exited(Star.Output, 3), "status", "exit status 3, not 0"},
      {late, "time", "did not end within 2.5 s"},
      {flood, "size", "wrote more than 100 bytes"},
      {unwaited, "wait", "ended without waiting for the last Enter"},
      {unprompted, "prompt", "the screen did not show what comes before answer 1 within 2.5 s, so it was never typed"},
  };
  for (const TRow& row : rows) {
    // The limits 2.5 and 100 come back in the messages. The late, flood and unprompted rows have
    // no output although some is expected, so a single difference also shows that Compare returned
    // before comparing texts.
    const std::vector<TDifference> differences = Compare(prompted, row.Outcome, true, 2.5, 100);
    ASSERT_EQ(differences.size(), 1u) << row.Message;
    EXPECT_EQ(differences[0].Kind, row.Kind);
    EXPECT_EQ(differences[0].Message, row.Message);
  }
}

TEST(VerdictTest, VisibleShowsEveryByteThatCannotBeSeen) {
  // 0x1A lies below the printable range and 0xC3 above it, so both ends of the range check are
  // met, and the hexadecimal digits must be capitals.
  EXPECT_EQ(Visible("a\r\n\t\"\\\x1a\xc3"), "\"a\\r\\n\\t\\\"\\\\\\x1A\\xC3\"");
}

}  // namespace
