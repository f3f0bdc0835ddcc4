// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/judge/verdict.h"

#include <gtest/gtest.h>

#include "checker/tell/words.h"

namespace {

// Hands ready-made outcomes to Compare and checks the differences it returns, often down to their
// wording; the last two tests check Printable and Visible, which escape text for a terminal. A
// test builds an outcome with Exited, changes the fields its case is about, and passes it through
// Compared, which sets the language and the limits. Star, Piped and Ending are shared constants,
// and a test that expects something else builds its own. Many messages are compared whole, so a
// change to the English wording shows up here.
const TExpected Star = {"Zadej rozmer matice: Tisk matice\r\n  1  1  1\r\n  1  1  1\r\n", "", 0, {}};
// The input is two lines, a size and a bare Enter. Pipes echo nothing, so in Star's output "Tisk
// matice" follows the prompt on the same line.
const TCase Piped = {"id", "name", "3\n\n", TWhere::Pipes, true};
// No input at all, judged by PromptAndEnd, so that only the start of the output and the way the
// run ended count.
const TCase Ending = {"id", "name", "", TWhere::Pipes, true, TJudged::PromptAndEnd};

// Leaves End and the other fields at their defaults, so a test of a run that was stopped or killed
// has to set them afterwards.
TOutcome Exited(std::string output, int32_t status = 0, std::string error = "") {
  TOutcome outcome;
  outcome.Output = std::move(output);
  outcome.Error = std::move(error);
  outcome.Code = status;
  return outcome;
}

std::vector<TDifference> Compared(const TOutcome& got, const TCase& each = Piped, const TExpected& expected = Star,
                                  bool anyLineEnds = false) {
  // The expected messages are English; setting the language on each call keeps a test from
  // depending on which one ran before it.
  UseLanguage("en");
  // The limits are 2.5 s of time, 1 s of processor time and 100 bytes of output. The messages
  // quote them, as in "within 2.5 s" and "more than 100 bytes", so changing one here changes the
  // texts expected below.
  return Compare(each, expected, got, {anyLineEnds, 2.5, 1, 100});
}

// What a row expects of one difference. SetAside comes last with a default, so that only rows
// about line ends taken as equal need to name it.
struct TShown {
  int32_t Line, Column;
  std::optional<std::string> Expected, Got;
  std::string Message;
  bool SetAside = false;
};

// Only for differences in standard output, as the kind is fixed. The checks are EXPECT, not
// ASSERT, so one failure still lets the other fields be reported.
void ExpectShown(const TDifference& difference, const TShown& shown) {
  EXPECT_EQ(difference.Kind, "output");
  EXPECT_EQ(difference.Message, shown.Message);
  EXPECT_EQ(difference.Line, shown.Line);
  EXPECT_EQ(difference.Column, shown.Column);
  EXPECT_EQ(difference.Expected, shown.Expected);
  EXPECT_EQ(difference.Got, shown.Got);
  EXPECT_EQ(difference.LineEndsSetAside, shown.SetAside);
}

TEST(VerdictTest, TheFirstDifferingLineIsShownWithBothSidesAndItsColumn) {
  // The rows are a wrong byte, a missing line and a line too many. In the first, "  1  0  1"
  // leaves "  1  1  1" at its sixth byte, hence column 6. In the others one side has no such line:
  // its text is nullopt and the column is 0.
  const struct TRow {
    std::string Got;
    TShown Shown;
  } rows[] = {
      {"Zadej rozmer matice: Tisk matice\r\n  1  0  1\r\n  1  1  1\r\n",
       {2, 6, "  1  1  1\r\n", "  1  0  1\r\n", "standard output differs at line 2, column 6"}},
      {"Zadej rozmer matice: Tisk matice\r\n  1  1  1\r\n",
       {3, 0, "  1  1  1\r\n", std::nullopt, "standard output differs at line 3"}},
      {Star.Output + "more", {4, 0, std::nullopt, "more", "standard output differs at line 4"}},
  };
  for (const TRow& row : rows) {
    const std::vector<TDifference> differences = Compared(Exited(row.Got));
    // ASSERT leaves the test here, since indexing an empty vector below would be undefined.
    ASSERT_EQ(differences.size(), 1u) << row.Got;
    ExpectShown(differences[0], row.Shown);
  }
}

TEST(VerdictTest, LineEndsInLfAloneAreToldAndWhatStillDiffersBeyondThemToo) {
  // The columns count bytes. The first line has 32 before its line end, so an LF in place of CR is
  // at column 33; a matrix row has 9, so there it is column 10. A second difference appears only
  // where the texts still differ with line ends set aside, and its Expected then ends in LF alone.
  const struct TRow {
    std::string Got;
    std::vector<TShown> Shown;
  } rows[] = {
      // Only the line ends: one difference.
      {"Zadej rozmer matice: Tisk matice\n  1  1  1\n  1  1  1\n",
       {{1, 33, "Zadej rozmer matice: Tisk matice\r\n", "Zadej rozmer matice: Tisk matice\n",
         "standard output differs at line 1, column 33: lines end in LF alone, not CR LF"}}},
      // LF alone and a wrong star: the star is told as well.
      {"Zadej rozmer matice: Tisk matice\n  1  1  1\n  1  0  1\n",
       {{1, 33, "Zadej rozmer matice: Tisk matice\r\n", "Zadej rozmer matice: Tisk matice\n",
         "standard output differs at line 1, column 33: lines end in LF alone, not CR LF"},
        {3, 6, "  1  1  1\n", "  1  0  1\n",
         "with line ends set aside, standard output still differs at line 3, column 6", true}}},
      // CR LF on some lines only.
      {"Zadej rozmer matice: Tisk matice\r\n  1  1  1\n  1  1  1\r\n",
       {{2, 10, "  1  1  1\r\n", "  1  1  1\n",
         "standard output differs at line 2, column 10: 1 of its 3 lines end in LF alone, not CR LF"}}},
      // A wrong first line with LF alone: that line is the difference.
      {"Zadej rozmer matice:Tisk matice\n  1  1  1\n  1  1  1\n",
       {{1, 21, "Zadej rozmer matice: Tisk matice\r\n", "Zadej rozmer matice:Tisk matice\n",
         "standard output differs at line 1, column 21; its lines also end in LF alone, not CR LF"}}},
  };
  for (const TRow& row : rows) {
    const std::vector<TDifference> differences = Compared(Exited(row.Got));
    ASSERT_EQ(differences.size(), row.Shown.size()) << row.Got;
    for (size_t at = 0; at < differences.size(); ++at) ExpectShown(differences[at], row.Shown[at]);
  }
}

// A C program on Windows that writes "\r\n" in text mode gets CR CR LF,
// and is told why.
TEST(VerdictTest, LinesEndingInCrCrLfSayWhy) {
  std::string doubled = Star.Output;
  // Turns each CR LF into CR CR LF. The three bytes then stand at at to at + 2, so the search goes
  // on from at + 3; from at + 1 it would find the same line end again and never finish.
  for (size_t at = doubled.find("\r\n"); at != std::string::npos; at = doubled.find("\r\n", at + 3)) doubled.insert(at, "\r");
  const std::vector<TDifference> differences = Compared(Exited(doubled), Piped);
  ASSERT_EQ(differences.size(), 1u);
  // The first CR, at column 33, still matches; the second stands where LF is due, at column 34.
  EXPECT_EQ(differences[0].Message,
            "standard output differs at line 1, column 34: its lines end in CR CR LF; in text mode the C library "
            "writes \\n as CR LF itself, so write \\n alone");
}

TEST(VerdictTest, AnyLineEndsTakesLfAloneForCrLf) {
  // The ends may even be mixed: two lines end in LF, the last in CR LF.
  EXPECT_TRUE(Compared(Exited("Zadej rozmer matice: Tisk matice\n  1  1  1\n  1  1  1\r\n"), Piped, Star, true).empty());
  const std::vector<TDifference> differences =
      Compared(Exited("Zadej rozmer matice: Tisk matice\n  1  1  1\n  1  0  1\n"), Piped, Star, true);
  ASSERT_EQ(differences.size(), 1u);
  // Nothing is said of line ends here, as they are allowed, but the difference is still marked as
  // found with them set aside.
  ExpectShown(differences[0], {3, 6, "  1  1  1\n", "  1  0  1\n", "standard output differs at line 3, column 6", true});
}

TEST(VerdictTest, AReportIsComparedWithoutItsModuleAndLocationAndShownToItsEnd) {
  // Both sides have status 1 and no output, so only the error text can differ.
  const TExpected failed = {"", "Exception EInOutError in module star-matrix at 00C0FFEE.\r\nDisk full.\r\n\r\n", 1, {}};
  EXPECT_TRUE(
      Compared(Exited("", 1, "Exception EInOutError in module pupil.exe at 0040A1B2.\r\nDisk full.\r\n\r\n"), Piped,
               failed)
          .empty());
  // The very first line differs, so Got holds the whole traceback, not just that line.
  const std::string traceback = "Traceback (most recent call last):\n  File \"p.py\", line 3\nEOFError: EOF\n";
  const std::vector<TDifference> differences = Compared(Exited("", 1, traceback), Piped, failed);
  ASSERT_EQ(differences.size(), 1u);
  EXPECT_EQ(differences[0].Kind, "error");
  EXPECT_EQ(differences[0].Line, 1);
  EXPECT_EQ(differences[0].Got, traceback);
}

// At the end of input before any answer, the exercise asks for the prompt
// and an end in time, and leaves the status and what follows to the pupil.
TEST(VerdictTest, AnEndOfInputOfTheProgramsOwnIsJudgedByThePromptAndTheEnd) {
  const TExpected prompt = {"Zadej rozmer matice: ", "Exception ...\r\n", 1, {}};
  EXPECT_TRUE(Compared(Exited("Zadej rozmer matice: ", 0), Ending, prompt).empty());
  // Further output, status 3 and an error text all pass, because the output begins with the prompt
  // and the program ended by itself.
  EXPECT_TRUE(Compared(Exited("Zadej rozmer matice: \nNo size given.\n", 3, "bye\n"), Ending, prompt).empty());
  const std::vector<TDifference> differences = Compared(Exited("Size: ", 0), Ending, prompt);
  ASSERT_EQ(differences.size(), 1u);
  EXPECT_EQ(differences[0].Message, "standard output does not begin with the prompt");
  TOutcome crashed = Exited("Zadej rozmer matice: ");
  crashed.End = TEnd::Signalled;
  crashed.Code = 11;
  // The prompt is right, so the signal alone fails the run. at() throws on an empty result, where
  // [0] would be undefined.
  EXPECT_EQ(Compared(crashed, Ending, prompt).at(0).Kind, "signal");
}

TEST(VerdictTest, HowARunEndedIsSaid) {
  TOutcome late = Exited("");
  late.End = TEnd::TimedOut;
  // Little processor time against the limit reads as waiting: 0.04 is shown as 0.0 s. The 0.96
  // below is shown as 1.0 s and reads as a loop.
  late.ProcessorSeconds = 0.04;
  TOutcome looping = late;
  looping.ProcessorSeconds = 0.96;
  // Stopped by its processor time before the screen was ready, with a
  // prompt still in its buffer: no word of the prompt.
  TOutcome computing = Exited("Tisk");
  computing.End = TEnd::TimedOut;
  computing.ProcessorBound = true;
  computing.AnswerNotPrompted = 0;
  TOutcome flood = Exited("");
  flood.End = TEnd::Flooded;
  TOutcome unwaited = Exited(Star.Output);
  // Counted from 0, so 2 of 3 answers is the last one.
  unwaited.AnswerUnread = 2;
  unwaited.Answers = 3;
  TOutcome unprompted = Exited("Tisk");
  unprompted.End = TEnd::TimedOut;
  unprompted.AnswerNotPrompted = 0;
  // The one screen listed is what must show before the first answer. An AnswerNotPrompted of 0 is
  // therefore told as answer 1.
  const TExpected prompted = {Star.Output, "", 0, {"Zadej rozmer matice: "}};
  const struct TRow {
    TOutcome Outcome;
    std::string Kind;
    std::string Message;
    int32_t Line;
  } rows[] = {
      {Exited(Star.Output, 3), "status", "exit status 3, not 0", 0},
      {late, "time", "did not end within 2.5 s: 0.0 s of processor time; waiting for ever?", 0},
      {looping, "time", "did not end within 2.5 s: 1.0 s of processor time; an endless loop?", 0},
      {computing, "time", "did not end: it computed for 1 s of processor time, the most a case may; an endless loop?",
       0},
      {flood, "size", "wrote more than 100 bytes; it began:", 1},
      {unwaited, "wait", "ended without waiting for the last Enter", 0},
      {unprompted, "prompt", "the screen did not show what comes before answer 1 within 2.5 s, so it was never typed",
       1},
  };
  for (const TRow& row : rows) {
    // Several of these runs also lack the expected output, yet one difference is due: how the run
    // ended is told instead of what it failed to write.
    const std::vector<TDifference> differences = Compared(row.Outcome, Piped, prompted);
    ASSERT_EQ(differences.size(), 1u) << row.Message;
    EXPECT_EQ(differences[0].Kind, row.Kind);
    EXPECT_EQ(differences[0].Message, row.Message);
    EXPECT_EQ(differences[0].Line, row.Line);
  }
}

// Where a console renders the run, its screen is compared: the output with
// what was typed echoed, whatever escape sequences draw it.
TEST(VerdictTest, ARenderedScreenIsComparedAsTheScreenShowsIt) {
  const std::string prompt = "Zadej rozmer matice: ";
  // The two screens are those at the first and the second read. Neither holds the typed text,
  // which Compare has to add as echo.
  const TExpected expected = {prompt + "Tisk matice\r\n  1\r\n", "", 0, {prompt, prompt + "Tisk matice\r\n  1\r\n"}};
  const TCase terminal = {"terminal", "name", "1\n\n", TWhere::Terminal, true};
  // Clears the screen, goes to its top left corner and draws two of the spaces by moving the
  // cursor one place right. The 1 after the prompt and the last empty line are the echoed answers.
  TOutcome shown = Exited("\x1b[2J\x1b[HZadej\x1b[1Crozmer matice:\x1b[1C1\r\nTisk matice\r\n  1\r\n\r\n");
  shown.Rendered = true;
  EXPECT_TRUE(Compared(shown, terminal, expected).empty());
  shown.Output = "\x1b[2J\x1b[HZadej rozmer matice: 1\r\nTisk matice\r\n  0\r\n\r\n";
  const std::vector<TDifference> differences = Compared(shown, terminal, expected);
  ASSERT_EQ(differences.size(), 1u);
  EXPECT_EQ(differences[0].Message, "the screen differs at line 3, column 3");
  EXPECT_EQ(differences[0].Got, "  0");
}

// A name drives no terminal, and Czech stays Czech.
TEST(VerdictTest, PrintableKeepsLettersAndEscapesWhatCouldDriveATerminal) {
  // Unlike Visible, Printable adds no quotes and writes CR and LF as \x0D and \x0A.
  const struct TRow {
    std::string Name, Shown;
  } rows[] = {
      {"Horáková Eva.py", "Horáková Eva.py"},
      {"\x1b]0;title\x07novak", "\\x1B]0;title\\x07novak"},
      {"a\x7f\r\nb", "a\\x7F\\x0D\\x0Ab"},
      {"c\xc2\x9b" "2J", "c\\xC2\\x9B2J"},  // C1's CSI in UTF-8
      {"\xff\xc3", "\\xFF\\xC3"},          // no UTF-8, and a sequence cut short
      {"\xc0\xaf", "\\xC0\\xAF"},          // an overlong slash
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},  // a surrogate
      {"back\\slash", "back\\\\slash"},
  };
  for (const TRow& row : rows) EXPECT_EQ(Printable(row.Name), row.Shown) << row.Shown;
}

// A program's output as the report shows it: its letters as letters, and
// what cannot be seen, or could drive the terminal, escaped.
TEST(VerdictTest, VisibleShowsLettersAndEscapesEveryByteThatCannotBeSeen) {
  // A bad byte is escaped by itself and reading goes on at the next: after \xff and \xfe the euro
  // sign still shows as a letter.
  const struct TRow {
    std::string Output, Shown;
  } rows[] = {
      {"a\r\n\t\"\\\x1a\xc3", "\"a\\r\\n\\t\\\"\\\\\\x1A\\xC3\""},
      {"Zadej rozměr: ", "\"Zadej rozměr: \""},
      {"\x1b[2J\x7f\xc2\x9b", "\"\\x1B[2J\\x7F\\xC2\\x9B\""},
      {"\xff\xfe€", "\"\\xFF\\xFE€\""},
  };
  for (const TRow& row : rows) EXPECT_EQ(Visible(row.Output), row.Shown) << row.Shown;
}

}  // namespace
