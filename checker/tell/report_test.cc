// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/tell/report.h"

#include <gtest/gtest.h>

#include "checker/tell/words.h"

namespace {

const TCase Case = {"size-3", "1, the smallest star", "3\n\n", TWhere::Pipes, true};
const TExpected Star = {"Zadej rozmer matice: Tisk matice\r\n" + std::string(300, '1') + "\r\n", "", 0, {"Z"}};

// Runs of every kind that a report tells.
std::vector<TOutcome> EveryKindOfRun() {
  std::vector<TOutcome> runs(11);
  runs[0].Output = "Zadej rozmer matice: Tisk matice\n" + std::string(200, '1') + "0\n";
  runs[0].Error = "Traceback\nValueError\n";
  runs[0].Code = 1;
  runs[1].End = TEnd::TimedOut;
  runs[2].End = TEnd::TimedOut;
  runs[2].AnswerNotPrompted = 0;
  runs[2].Output = "Zadej";
  runs[3].End = TEnd::Flooded;
  runs[4].End = TEnd::Signalled;
  runs[4].Code = 6;
  runs[5].Output = Star.Output;
  runs[5].AnswerUnread = 0;
  runs[5].Answers = 2;
  runs[6].Output = "Zadej rozmer matice: Tisk matice\r\n" + std::string(300, '1') + "\n";
  runs[6].AnswerUnread = 1;
  runs[6].Answers = 2;
  runs[7].Output = "Zadej rozmer matice: Tisk matice\n" + std::string(300, '1') + "\r\n";
  runs[8].End = TEnd::TimedOut;
  runs[8].ProcessorBound = true;
  runs[9].End = TEnd::TimedOut;
  runs[9].ProcessorSeconds = 3;
  // A pupil's Czech, and a byte that is no UTF-8, after the difference.
  runs[10].Output = "Zadej rozměr matice: Tisk matice \xff\r\n";
  return runs;
}

TPupilCheck CheckOf(const std::vector<TOutcome>& runs) {
  TPupilCheck check{{"novak", {"./novak"}, {}}, {}, {}, {}};
  for (const TOutcome& run : runs) check.Results.push_back({&Case, Compare(Case, Star, run, {false, 5, 2, 100})});
  check.Skipped.push_back({&Case, "this system has no pseudo-terminals"});
  return check;
}

TEST(ReportTest, EveryWordOfAReportHasItsCzech) {
  UseLanguage("cs");
  TOptions options;
  const TConfinement unconfined{false, "this system has no cell for a case: the program runs with your rights", ""};
  const std::string text = TextReport(CheckOf(EveryKindOfRun()), options, unconfined);
  options.All = true;
  options.AnyLineEnds = true;
  static_cast<void>(TextReport(CheckOf(EveryKindOfRun()), options, unconfined));
  static_cast<void>(Typed(""));
  static_cast<void>(Typed(" \r\n\x1a"));
  TPupilCheck unprompted = CheckOf(EveryKindOfRun());
  unprompted.Results.front().Typed.clear();
  static_cast<void>(TextReport(unprompted, options, unconfined));
  EXPECT_EQ(Untranslated(), std::vector<std::string>{}) << text;
  UseLanguage("en");
}

// The marker stands under the first byte that differs, in a long line cut
// around it as in a short one.
TEST(ReportTest, AMarkerPointsAtTheColumnThatDiffers) {
  UseLanguage("en");
  const std::string text = TextReport(CheckOf(EveryKindOfRun()), {}, {true, "", ""});
  size_t markers = 0;
  for (size_t marker = text.find("^\n"); marker != std::string::npos; marker = text.find("^\n", marker + 1)) {
    const size_t start = text.rfind('\n', marker) + 1;
    const size_t column = marker - start;
    const size_t above = text.rfind('\n', start - 2) + 1;
    const std::string got = text.substr(above, start - above);
    const std::string expected = text.substr(text.rfind('\n', above - 2) + 1, above - text.rfind('\n', above - 2) - 1);
    ASSERT_GT(got.size(), column) << text;
    EXPECT_NE(got.substr(column, 2), expected.substr(column, 2)) << got << expected;
    EXPECT_EQ(got.substr(0, column).find_first_not_of(' '), got.find("got") ) << got;
    ++markers;
  }
  // The screen that was not ready for an answer is marked too.
  EXPECT_GE(markers, 4u) << text;
  EXPECT_NE(text.find("\"Zadej rozměr matice: Tisk matice \\xFF\\r\\n\"\n"), std::string::npos) << text;
}

// The note that what is typed is not in the output stands once, under the
// first difference on the prompts' line, which it explains.
TEST(ReportTest, TheNoteOnTypedAnswersStandsOnceWhereItExplains) {
  UseLanguage("en");
  const std::string note = "(what is typed is not part of the output";
  const std::string every = TextReport(CheckOf(EveryKindOfRun()), {}, {true, "", ""});
  const size_t at = every.find(note);
  ASSERT_NE(at, std::string::npos) << every;
  EXPECT_EQ(every.find(note, at + 1), std::string::npos) << every;
  EXPECT_LT(every.find("differs at line 1"), at) << every;
  TOutcome star;
  star.Output = "Zadej rozmer matice: Tisk matice\r\n" + std::string(299, '1') + "0\r\n";
  const std::string below = TextReport(CheckOf({star}), {}, {true, "", ""});
  EXPECT_EQ(below.find(note), std::string::npos) << below;
}

TEST(ReportTest, TypedAnswersShowEveryKey) {
  UseLanguage("en");
  EXPECT_EQ(Typed("4\n 5\r\n\x1a"), "4 [Enter]  [space]5[CR] [Enter]  [Ctrl+Z]");
  EXPECT_EQ(Typed(""), "nothing: the input ends at once");
}

}  // namespace
