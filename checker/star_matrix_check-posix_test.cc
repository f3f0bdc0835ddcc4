// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The built checker over pupils' programs: star-matrix itself, directly and
// through an interpreter, and a pupil's answer with one fault at a time.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/posix_test_support.h"

namespace {

// Starts the built checker as a child process on programs whose behaviour is known, and compares
// its exit status, report and error text with what they should be. Check makes one run and gathers
// it in a TChecked; Failed and LastLine then take the report apart for the tests. The expected
// statuses are 0 when the cases pass, 1 when one fails and 2 when the checking could not be done.
// The names and texts here are matched literally, so a change of wording in the checker needs the
// same change here.
const std::string Checker = STAR_MATRIX_CHECK_PATH;
const std::string Program = STAR_MATRIX_PATH;
const std::string Pupil = STAR_MATRIX_PUPIL_PATH;
const std::string Interpreted = STAR_MATRIX_PUPIL_SCRIPT;

struct TChecked {
  int Status = -1;
  std::string Output;
  std::string Error;
  long PeakKilobytes = 0;  // the checker's own
};

// Runs the checker with these arguments, its input at its end.
TChecked Check(const std::vector<std::string>& arguments) {
  TPipe out;
  TPipe err;
  const TFd none(open("/dev/null", O_RDONLY | O_CLOEXEC));
  // The program's own path comes first, as argv[0].
  std::vector<std::string> argv = {Checker};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const pid_t pid = StartProgram(none.Fd, out.Write, err.Write, Checker, argv);
  // A pipe ends only when its last write end is closed; with these copies open, reading to the end
  // would never finish.
  out.CloseWrite();
  err.CloseWrite();
  TChecked checked;
  // Standard error is small: read after standard output.
  checked.Output = Drain(out.Read);
  // This order relies on the error text fitting in the pipe's buffer: a checker blocked on writing
  // more would never end its standard output.
  checked.Error = Drain(err.Read);
  // Waited for only after both pipes are read, as a checker with a long report cannot end until
  // someone reads it.
  const TEnded ended = WaitWithCpu(pid);
  checked.Status = ended.Status;
  checked.PeakKilobytes = ended.PeakKilobytes;
  return checked;
}

// The names of the cases the report says FAILED.
std::set<std::string> Failed(const std::string& report) {
  std::set<std::string> names;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    // "FAILED  " is eight characters, two of them blanks, as TextReport writes it. The lines about
    // differences are indented, so they cannot match.
    if (line.starts_with("FAILED  ")) names.insert(line.substr(8));
  }
  return names;
}

// The last line without its line end: for "a\nb\n", end is 2 and start is 1, which gives "b". For
// an empty text both are npos, the length wraps round to 0 and the result is empty.
std::string LastLine(const std::string& text) {
  const size_t end = text.find_last_not_of('\n');
  const size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

TEST(StarMatrixCheckTest, StarMatrixItselfPassesDirectlyAndThroughAnInterpreter) {
  // The first command spells out its type because the list's element type is deduced from it; bare
  // braces give none.
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{Program}, {"--all", Program}, {"--", "sh", Interpreted, Program}}) {
    const TChecked checked = Check(command);
    EXPECT_EQ(checked.Status, 0) << checked.Output << checked.Error;
    EXPECT_TRUE(Failed(checked.Output).empty()) << checked.Output;
    EXPECT_EQ(LastLine(checked.Output), command.front() == "--all" ? "28 passed, 0 failed" : "13 passed, 0 failed");
    EXPECT_EQ(checked.Error, "");
  }
}

const std::string OnTerminal = "on a terminal: each prompt before its answer, and a wait for the last Enter";
const std::string Before = "input ends before any answer";
// The names as the report prints them, thirteen as in a run without --all. Before and OnTerminal
// must stay defined above, since initialization follows the order of definition. The table of
// faults uses indexes 0 and 1, so a name put in front would shift them.
const std::string Every[] = {"4 is even, so it asks again; then 5 and the star",
                             "1, the smallest star",
                             "99, the largest star",
                             "0 is too small: asked again",
                             "-1 is too small: asked again",
                             "100 is too large: asked again",
                             "101 is too large: asked again",
                             "a word is no number: asked again",
                             "an empty line is skipped, with no new prompt",
                             "a number with more after it on its line: the rest is dropped",
                             Before,
                             "input ends after the size: no last Enter needed",
                             OnTerminal};

// The names in Every without those given: AllBut({}) is all thirteen.
std::set<std::string> AllBut(std::set<std::string> passing) {
  std::set<std::string> names;
  for (const std::string& name : Every) {
    if (!passing.contains(name)) names.insert(name);
  }
  return names;
}

struct TFault {
  const char* Fault;
  std::set<std::string> Failing;  // the cases that show it, and no others
  const char* Said;               // what the report says of it
};

TEST(StarMatrixCheckTest, EachFaultFailsTheCasesThatShowIt) {
  // Which cases fail follows from where the pupil acts on its fault. With input at its end it
  // leaves from EndOfInput, before any use of LineEnd after the prompt, any matrix row or the
  // status of main, so Before passes with lf-lines, narrow and status-1. prompt-line-end changes
  // the prompt itself and fails there too. A star of size 1 has its one cell on the main diagonal,
  // so no-anti-diagonal leaves it right. hold-prompt and no-wait write the same bytes to a pipe,
  // so only the terminal case tells them apart.
  const TFault faults[] = {
      {"", {}, "13 passed, 0 failed"},
      {"lf-lines", AllBut({Before}), "lines end in LF alone, not CR LF"},
      {"prompt-line-end", AllBut({}), "standard output differs at line 1"},
      {"even-accepted", {Every[0], OnTerminal}, "standard output differs at line 1"},
      {"101-accepted", {"101 is too large: asked again"}, "standard output differs at line 1"},
      {"no-anti-diagonal", AllBut({Every[1], Before}), "standard output differs at line 2"},
      {"narrow", AllBut({Before}), "standard output differs at line 2"},
      {"status-1", AllBut({Before}), "exit status 1, not 0"},
      {"no-wait", {OnTerminal}, "ended without waiting for the last Enter"},
      {"hold-prompt", {OnTerminal}, "the screen did not show what comes before answer 1 within 1 s"},
      {"crash-on-word", {"a word is no number: asked again"}, "ended by signal 6"},
      {"loops-at-end", {Before}, "did not end within 1 s"},
      {"floods-at-end", {Before}, "wrote more than 1048576 bytes"},
  };
  for (const TFault& fault : faults) {
    // The "1 s" in the table's texts comes from this limit, so the two change together.
    std::vector<std::string> arguments = {"--timeout", "1", Pupil};
    // The first row gives the pupil no argument at all, not an empty one.
    if (*fault.Fault != '\0') arguments.emplace_back(fault.Fault);
    const TChecked checked = Check(arguments);
    // Equal sets: a case that fails unexpectedly breaks the test as much as one that wrongly
    // passes.
    EXPECT_EQ(Failed(checked.Output), fault.Failing) << fault.Fault << ":\n" << checked.Output;
    EXPECT_EQ(checked.Status, fault.Failing.empty() ? 0 : 1) << fault.Fault;
    EXPECT_NE(checked.Output.find(fault.Said), std::string::npos) << fault.Fault << ":\n" << checked.Output;
    // 13 is the size of Every: even-accepted, with two failing, gives "11 passed, 2 failed".
    EXPECT_EQ(LastLine(checked.Output), std::to_string(13 - fault.Failing.size()) + " passed, " +
                                            std::to_string(fault.Failing.size()) + " failed");
  }
}

TEST(StarMatrixCheckTest, AFloodKeepsTheCheckersMemorySmall) {
  // The peak is the largest of the checker's and the pupil's, which are the
  // same program both times.
  const TChecked right = Check({Pupil});
  // The pupil floods only when input ends before a valid size, so its other cases run as they do
  // for the right one.
  const TChecked flooded = Check({"--timeout", "5", Pupil, "floods-at-end"});
  EXPECT_EQ(flooded.Status, 1);
  // A megabyte of output goes through the checker, which keeps a few
  // kilobytes of it.
  EXPECT_LT(flooded.PeakKilobytes - right.PeakKilobytes, 512) << "KiB more than for a right program";
}

TEST(StarMatrixCheckTest, NothingThatTheProgramStartedIsLeftRunning) {
  // An array, not a pointer to the literal, because mkdtemp writes the folder's name over the X's.
  char folder[] = "/tmp/star-matrix-check-test-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string file = std::string(folder) + "/sleeper";
  // The pupil opens the file anew in each run, so the number left there is from the last run that
  // wrote it. A child left behind is no fault: the status is still 0.
  const TChecked checked = Check({Pupil, "leaves-sleeper", file});
  EXPECT_EQ(checked.Status, 0) << checked.Output;
  std::ifstream written(file);
  pid_t sleeper = 0;
  ASSERT_TRUE(written >> sleeper) << "the pupil's child wrote no number";
  // Ended, or a zombie that whoever adopted it has yet to reap.
  std::ifstream stat("/proc/" + std::to_string(sleeper) + "/stat");
  std::string pid, name, state;
  // No such file means that the process is gone, and the reading fails. Otherwise the line starts
  // with the number, the name in parentheses and the state; the name must hold no blank for the
  // third word to be the state.
  if (stat >> pid >> name >> state) {
    EXPECT_EQ(state, "Z") << "the pupil's child is still running";
  }
  // The file goes first, as rmdir removes only an empty folder.
  unlink(file.c_str());
  rmdir(folder);
}

TEST(StarMatrixCheckTest, AProgramThatCannotStartAndWrongArgumentsAreTold) {
  // An executable file that is no program, and no script either.
  char folder[] = "/tmp/star-matrix-check-test-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string NoProgram = std::string(folder) + "/no-program";
  // The temporary stream closes the file at the end of this statement; Linux refuses to execute a
  // file that is still open for writing.
  std::ofstream(NoProgram) << "no program\n";
  // Executable, so that starting it fails for its format and not for its permissions.
  chmod(NoProgram.c_str(), 0755);
  const struct TWrong {
    std::vector<std::string> Arguments;
    // Looked for anywhere in the error text, so the row for NoProgram can leave out the folder's
    // random name.
    const char* Said;
  } wrongs[] = {
      {{"/nonexistent/pupil"}, "star-matrix-check: /nonexistent/pupil cannot be started: No such file or directory\n"},
      {{"no-such-pupil-program"}, "star-matrix-check: there is no program no-such-pupil-program on the PATH\n"},
      {{NoProgram}, "cannot be started: Exec format error\n"},
      {{}, "star-matrix-check: no PROGRAM to check\n"},
      {{"--timeout", "0", Program}, "star-matrix-check: --timeout takes a number of seconds from above 0 to 3600\n"},
      {{"--colour", Program}, "star-matrix-check: no such option --colour\n"},
  };
  for (const TWrong& wrong : wrongs) {
    const TChecked checked = Check(wrong.Arguments);
    // 2 sets these apart from a pupil's failed case, which gives 1, and no report is begun.
    EXPECT_EQ(checked.Status, 2) << wrong.Said;
    EXPECT_EQ(checked.Output, "");
    EXPECT_NE(checked.Error.find(wrong.Said), std::string::npos) << checked.Error;
    EXPECT_NE(checked.Error.find("usage: star-matrix-check [--all]"), std::string::npos) << checked.Error;
  }
  unlink(NoProgram.c_str());
  rmdir(folder);
}

TEST(StarMatrixCheckTest, JsonListsEachCaseWithWhatDiffered) {
  const TChecked checked = Check({"--json", Pupil, "lf-lines"});
  EXPECT_EQ(checked.Status, 1);
  EXPECT_TRUE(checked.Output.starts_with("[\n  {\"name\": \"4 is even, so it asks again; then 5 and the star\", "
                                         "\"passed\": false, \"differences\": [{\"kind\": \"output\", "))
      << checked.Output;
  EXPECT_NE(checked.Output.find("\"line\": 1, \"expected\": \"Zadej rozmer matice: Zadej rozmer matice: Tisk "
                                "matice\\u000d\\u000a\", \"got\": \"Zadej rozmer matice: Zadej rozmer matice: Tisk "
                                "matice\\u000a\"}"),
            std::string::npos)
      << checked.Output;
  // A passed case is listed too, with an empty array.
  EXPECT_NE(checked.Output.find("{\"name\": \"input ends before any answer\", \"passed\": true, \"differences\": []}"),
            std::string::npos);
  EXPECT_TRUE(checked.Output.ends_with("}\n]\n"));
}

}  // namespace
