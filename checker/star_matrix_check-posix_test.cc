// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The built checker over pupils' programs: star-matrix itself, directly and
// through an interpreter, and a pupil's answer with one fault at a time.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/posix_test_support.h"

namespace {

// As root, the checks run as nobody, as a teacher's machine runs them
// (root's own are a test of their own): the built programs are copied
// where nobody may start them, as a build's folder may be closed to it.
constexpr int Nobody = 65534;
int User() { return geteuid() == 0 ? Nobody : -1; }

struct TCopies {
  std::filesystem::path Path;
  TCopies() {
    char name[] = "/tmp/star-matrix-check-programs-XXXXXX";
    Path = mkdtemp(name);
    chmod(Path.c_str(), 0755);
  }
  ~TCopies() { std::filesystem::remove_all(Path); }
  TCopies(const TCopies&) = delete;
  TCopies& operator=(const TCopies&) = delete;
};

std::string Reachable(const std::string& file) {
  if (User() < 0) return file;
  static const TCopies copies;
  const std::filesystem::path copy = copies.Path / std::filesystem::path(file).filename();
  std::filesystem::copy_file(file, copy);
  return copy;
}

const std::string Checker = Reachable(STAR_MATRIX_CHECK_PATH);
const std::string Program = Reachable(STAR_MATRIX_PATH);
const std::string Pupil = Reachable(STAR_MATRIX_PUPIL_PATH);
const std::string Interpreted = Reachable(STAR_MATRIX_PUPIL_SCRIPT);

struct TChecked {
  int Status = -1;
  std::string Output;
  std::string Error;
  long PeakKilobytes = 0;  // the checker's own
};

// Runs the checker with these arguments, its input at its end, in the
// language that LC_ALL names.
TChecked Check(const std::vector<std::string>& arguments, const char* language = "C") {
  setenv("LC_ALL", language, 1);
  TPipe out;
  TPipe err;
  const TFd none(open("/dev/null", O_RDONLY | O_CLOEXEC));
  std::vector<std::string> argv = {Checker};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const pid_t pid = StartProgram(none.Fd, out.Write, err.Write, Checker, argv, User());
  out.CloseWrite();
  err.CloseWrite();
  TChecked checked;
  // Standard error is small: read after standard output.
  checked.Output = Drain(out.Read);
  checked.Error = Drain(err.Read);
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
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{Program}, {"--all", Program}, {"--", "sh", Interpreted, Program}}) {
    const TChecked checked = Check(command);
    EXPECT_EQ(checked.Status, 0) << checked.Output << checked.Error;
    EXPECT_TRUE(Failed(checked.Output).empty()) << checked.Output;
    EXPECT_EQ(LastLine(checked.Output), command.front() == "--all" ? "29 passed, 0 failed" : "13 passed, 0 failed");
    EXPECT_EQ(checked.Error, "");
  }
}

const std::string OnTerminal = "on a terminal: each prompt before its answer, and a wait for the last Enter";
const std::string Before = "input ends before any answer: the prompt, then an end";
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
  std::vector<std::string> Options = {};
};

TEST(StarMatrixCheckTest, EachFaultFailsTheCasesThatShowIt) {
  const TFault faults[] = {
      {"", {}, "13 passed, 0 failed"},
      // At the end of input, an end of the program's own choosing.
      {"quiet-end", {}, "13 passed, 0 failed"},
      // A terminal shows LF alone as a new line, as it does CR LF.
      {"lf-lines", AllBut({Before, OnTerminal}), "lines end in LF alone, not CR LF"},
      // The star's fault is told under the line ends'.
      {"lf-lines+no-anti-diagonal", AllBut({Before}),
       "with line ends set aside, standard output still differs at line 2, column 15"},
      {"lf-lines", {}, "lines may end in LF alone or in CR LF (--line-ends any)", {"--line-ends", "any"}},
      {"lf-lines+no-anti-diagonal", AllBut({Every[1], Before}), "standard output differs at line 2, column 15",
       {"--line-ends", "any"}},
      // Whatever follows the prompt at the end of input is the program's own.
      {"prompt-line-end", AllBut({Before}), "standard output differs at line 1"},
      {"even-accepted", {Every[0], OnTerminal}, "standard output differs at line 1"},
      {"101-accepted", {"101 is too large: asked again"}, "standard output differs at line 1"},
      {"no-anti-diagonal", AllBut({Every[1], Before}), "standard output differs at line 2"},
      {"narrow", AllBut({Before}), "standard output differs at line 2"},
      {"status-1", AllBut({Before}), "exit status 1, not 0"},
      {"no-wait", {OnTerminal}, "ended without waiting for the last Enter"},
      {"no-wait-late", {OnTerminal}, "ended without waiting for the last Enter"},
      {"hold-prompt", {OnTerminal},
       "typed: nothing: no answer was typed\n        the screen did not show what comes before answer 1 within 1 s"},
      {"crash-on-word", {"a word is no number: asked again"}, "ended by signal 6"},
      // Standard error from where it differs: the traceback's last line too.
      {"traceback-on-word", {"a word is no number: asked again"},
       "\"ValueError: invalid literal for int() with base 10: 'abc'\\n\""},
      {"loops-at-end", {Before}, "did not end within 1 s"},
      // What it began with is shown, where star-matrix's output differs.
      {"floods-at-end", {Before},
       "wrote more than 1 MiB; it began:\n          expected \"Zadej rozmer matice: \"\n"
       "          got      \"Zadej rozmer matice: Zadej rozmer matice: "},
  };
  for (const TFault& fault : faults) {
    std::vector<std::string> arguments = fault.Options;
    arguments.insert(arguments.end(), {"--timeout", "1", Pupil});
    if (*fault.Fault != '\0') arguments.emplace_back(fault.Fault);
    const TChecked checked = Check(arguments);
    EXPECT_EQ(Failed(checked.Output), fault.Failing) << fault.Fault << ":\n" << checked.Output;
    EXPECT_EQ(checked.Status, fault.Failing.empty() ? 0 : 1) << fault.Fault;
    EXPECT_NE(checked.Output.find(fault.Said), std::string::npos) << fault.Fault << ":\n" << checked.Output;
    EXPECT_EQ(LastLine(checked.Output), std::to_string(13 - fault.Failing.size()) + " passed, " +
                                            std::to_string(fault.Failing.size()) + " failed");
  }
}

TEST(StarMatrixCheckTest, AFloodKeepsTheCheckersMemorySmall) {
  // The peak is the largest of the checker's and the pupil's, which are the
  // same program both times.
  const TChecked right = Check({Pupil});
  const TChecked flooded = Check({"--timeout", "5", Pupil, "floods"});
  EXPECT_EQ(Failed(flooded.Output).size(), 13U) << flooded.Output;
  // Each case's megabyte goes through the checker, which keeps a few
  // kilobytes of it; keeping the floods would cost 13 MiB.  What is left
  // is how many of its threads' stacks were in use at once.
  EXPECT_LT(flooded.PeakKilobytes - right.PeakKilobytes, 3072) << "KiB more than for a right program";
}

// While it lives, the test and what it starts have one processor, as the
// smallest machine has.
struct TOneProcessor {
  cpu_set_t Before;
  TOneProcessor() {
    sched_getaffinity(0, sizeof Before, &Before);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &Before)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    sched_setaffinity(0, sizeof one, &one);
  }
  ~TOneProcessor() { sched_setaffinity(0, sizeof Before, &Before); }
  TOneProcessor(const TOneProcessor&) = delete;
  TOneProcessor& operator=(const TOneProcessor&) = delete;
};

// A folder of the test's own, removed with everything in it.
struct TFolder {
  std::filesystem::path Path;
  TFolder() {
    char name[] = "/tmp/star-matrix-check-test-XXXXXX";
    Path = mkdtemp(name);
    if (User() >= 0) static_cast<void>(chown(Path.c_str(), Nobody, Nobody));
  }
  ~TFolder() { std::filesystem::remove_all(Path); }
  TFolder(const TFolder&) = delete;
  TFolder& operator=(const TFolder&) = delete;

  // A file here with text, and the permissions mode.
  [[nodiscard]] std::string Add(const std::string& name, const std::string& text, mode_t mode = 0644) const {
    const std::filesystem::path file = Path / name;
    std::ofstream(file) << text;
    chmod(file.c_str(), mode);
    return file;
  }
};

// A pupil's right answer in Python.
const std::string RightPython = R"(import sys
out = sys.stdout.buffer
def answer():
    out.write(b"Zadej rozmer matice: ")
    out.flush()
    while True:
        line = sys.stdin.buffer.readline()
        if not line:
            sys.exit(0)
        if line.split():
            return line.split()[0]
size = 0
while not (1 <= size <= 99 and size % 2 == 1):
    word = answer()
    size = int(word) if word.lstrip(b"+-").isdigit() and len(word) < 10 else 0
middle = (size + 1) // 2
rows = [b"".join(b"  1" if r == c or r + c == size + 1 or middle in (r, c) else b"  0"
                 for c in range(1, size + 1)) + b"\r\n" for r in range(1, size + 1)]
out.write(b"Tisk matice\r\n" + b"".join(rows))
out.flush()
sys.stdin.buffer.readline()
)";

// A pupil's right answer in Python, as a teacher checks it: through its
// interpreter, in its cell, on pipes and on a terminal.
TEST(StarMatrixCheckTest, ARightPythonProgramPasses) {
  const std::string python = "/usr/bin/python3";
  if (access(python.c_str(), X_OK) != 0) GTEST_SKIP() << "no " << python;
  const TFolder folder;
  const std::string script = folder.Add("pupil.py", RightPython);
  const TChecked checked = Check({python, script});
  EXPECT_EQ(checked.Status, 0) << checked.Output << checked.Error;
  EXPECT_TRUE(checked.Output.ends_with("13 passed, 0 failed\n")) << checked.Output;
}

TEST(StarMatrixCheckTest, AProgramThatCannotStartAndWrongArgumentsSayWhatToDo) {
  const TFolder folder;
  const std::string noProgram = folder.Add("no-program", "no program\n", 0755);
  const std::string unexecutable = folder.Add("pupil.py", "print('Zadej rozmer matice: ')\n");
  static_cast<void>(folder.Add("star-matrix-check-test-pupil", "#!/bin/sh\n", 0755));
  std::filesystem::create_directory(folder.Path / "pupils");
  const struct TWrong {
    std::vector<std::string> Arguments;
    std::string Said;
  } wrongs[] = {
      {{"/nonexistent/pupil"}, "star-matrix-check: /nonexistent/pupil does not exist\n"},
      // A folder by a bare name, as a teacher who meant --class gives it.
      {{"pupils"}, "star-matrix-check: pupils is a folder, not a program; to check the programs in it, give --class pupils\n"},
      {{"no-such-pupil-program"}, "star-matrix-check: there is no program no-such-pupil-program on the PATH\n"},
      {{"star-matrix-check-test-pupil"},
       "on the PATH; to start the file star-matrix-check-test-pupil in this folder, give ./star-matrix-check-test-pupil\n"},
      {{folder.Path}, folder.Path.string() + " is a folder, not a program; to check the programs in it, give --class "},
      {{noProgram}, noProgram + " is no program that the system can start by itself: give its interpreter before it, "
                                "as in star-matrix-check python3 " + noProgram + "\n"},
      {{unexecutable}, "as in star-matrix-check python3 " + unexecutable + "\n"},
      {{}, "star-matrix-check: no PROGRAM to check\n"},
      {{"--timeout", "0", Program}, "star-matrix-check: --timeout takes a number of seconds from above 0 to 3600\n"},
      {{"--line-ends", "lf", Program}, "star-matrix-check: --line-ends takes exact or any\n"},
      {{"--csv", "marks.csv", Program}, "star-matrix-check: --csv, --reports and --pupil-folders go with --class\n"},
      {{"--colour", Program}, "star-matrix-check: no such option --colour\n"},
  };
  // The bare name is found in the checker's current folder.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder.Path);
  for (const TWrong& wrong : wrongs) {
    const TChecked checked = Check(wrong.Arguments);
    EXPECT_EQ(checked.Status, 2) << wrong.Said;
    EXPECT_EQ(checked.Output, "");
    EXPECT_NE(checked.Error.find(wrong.Said), std::string::npos) << checked.Error;
    EXPECT_NE(checked.Error.find("usage: star-matrix-check [--all]"), std::string::npos) << checked.Error;
  }
  std::filesystem::current_path(before);
}

TEST(StarMatrixCheckTest, JsonHasTheCheckItsCasesAndWhatDiffered) {
  const TChecked checked = Check({"--json", "--timeout", "1", Pupil, "lf-lines+no-anti-diagonal"});
  EXPECT_EQ(checked.Status, 1);
  const std::string& json = checked.Output;
  EXPECT_TRUE(json.starts_with("{\n  \"version\": \"" STAR_MATRIX_VERSION "\", \"cases_checked\": \"exercise\", "
                               "\"line_ends\": \"exact\", \"confined\": "))
      << json;
  EXPECT_NE(json.find("\n  \"program\": [\"" + Pupil +
                      "\", \"lf-lines+no-anti-diagonal\"],\n  \"passed\": 1, \"failed\": 12,\n  \"skipped\": [],\n"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("{\"id\": \"even-then-5\", \"name\": \"4 is even, so it asks again; then 5 and the star\", "
                      "\"input\": \"4\\u000a5\\u000a\\u000a\", \"passed\": false, \"differences\": [{\"kind\": "
                      "\"output\", "),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"line\": 1, \"column\": 54, \"expected\": \"Zadej rozmer matice: Zadej rozmer matice: Tisk "
                      "matice\\u000d\\u000a\", \"got\": \"Zadej rozmer matice: Zadej rozmer matice: Tisk "
                      "matice\\u000a\"}, {\"kind\": \"output\", "),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"line\": 2, \"column\": 15, \"expected\": \"  1  0  1  0  1\\u000a\", \"got\": "
                      "\"  1  0  1  0  0\\u000a\", \"line_ends_set_aside\": true}"),
            std::string::npos)
      << json;
  // A difference of the screen is placed by its line too.
  const TChecked held = Check({"--json", "--timeout", "1", Pupil, "hold-prompt"});
  EXPECT_NE(held.Output.find("{\"kind\": \"prompt\", \"message\": \"the screen did not show what comes before answer 1 "
                             "within 1 s, so it was never typed\", \"line\": 1, "),
            std::string::npos)
      << held.Output;
  EXPECT_TRUE(json.ends_with("]}\n  ]\n}\n"));
}

// The same pupil's report in each language: the words change, the bytes
// shown and the verdicts do not.
TEST(StarMatrixCheckTest, AReportIsInCzechWhereTheLocaleAsksForCzech) {
  const struct TLanguage {
    const char* Locale;
    std::vector<std::string> Said;
    std::vector<std::string> NotSaid;
  } languages[] = {
      {"C",
       {"FAILED  99, the largest star\n", "        typed: 99 [Enter]  [Enter]\n",
        "        standard output differs at line 1, column 33: lines end in LF alone, not CR LF\n",
        "        with line ends set aside, standard output still differs at line 2, column 297\n",
        "          got      ...\"0  0  0  0  0  0  0  0  0  0  0\\n\"\n", "1 passed, 12 failed\n"},
       {}},
      {"cs_CZ.UTF-8",
       {"NEPROŠEL  99, největší hvězda\n", "          zadáno: 99 [Enter]  [Enter]\n",
        "          standardní výstup se liší na řádku 1 ve sloupci 33: řádky končí samotným LF místo CR LF\n",
        "          i když konce řádků pomineme, standardní výstup se liší na řádku 2 ve sloupci 297\n",
        "            je     ...\"0  0  0  0  0  0  0  0  0  0  0\\n\"\n", "prošlo: 1, neprošlo: 12\n"},
       {"FAILED", "differs", "expected", "typed", "passed"}},
  };
  for (const TLanguage& language : languages) {
    const TChecked checked = Check({"--timeout", "1", Pupil, "lf-lines+no-anti-diagonal"}, language.Locale);
    EXPECT_EQ(checked.Status, 1);
    for (const std::string& said : language.Said) {
      EXPECT_NE(checked.Output.find(said), std::string::npos) << language.Locale << ": " << said << "\n"
                                                              << checked.Output;
    }
    for (const std::string& english : language.NotSaid) {
      EXPECT_EQ(checked.Output.find(english), std::string::npos) << language.Locale << ": " << english;
    }
  }
  // The command line's forms too, the options as they are.
  const TChecked help = Check({"--help"}, "cs_CZ.UTF-8");
  EXPECT_TRUE(help.Output.starts_with("použití: star-matrix-check [--all] [--timeout SEKUNDY]")) << help.Output;
  // The system's words too: the signal that ended a program is named in Czech.
  const TChecked crashed = Check({Pupil, "crash-on-word"}, "cs_CZ.UTF-8");
  EXPECT_NE(crashed.Output.find("(přerušeno voláním abort)"), std::string::npos) << crashed.Output;
}

// A class: right pupils, faulty ones, one whose program never ends and one
// that cannot start, checked together in about one case's time limit.
TEST(StarMatrixCheckTest, AClassIsATableACsvAndAReportEach) {
  const TFolder pupils;
  const TFolder out;
  // The pupils' scripts start a program that every case is shown.
  const std::string pupil = "\"" + Pupil + "\"";
  const std::string shown = std::filesystem::path(Pupil).parent_path();
  static_cast<void>(pupils.Add("adamek", "#!/bin/sh\nexec " + pupil + " \"$@\"\n", 0755));
  // A script without its execute permission, started by its #! line.
  static_cast<void>(pupils.Add("benes", "#!/bin/sh\nexec " + pupil + " lf-lines \"$@\"\n"));
  static_cast<void>(pupils.Add("cerny", "#!/bin/sh\nexec " + pupil + " loops-at-end\n", 0755));
  static_cast<void>(pupils.Add("dvorak", "no program\n", 0755));
  static_cast<void>(pupils.Add("erben", "#!/bin/sh\nwhile :; do :; done\n", 0755));
  std::filesystem::copy_file(Program, pupils.Path / "fiala");
  // Neither is read: a FIFO would keep the checker waiting, a device fill it.
  mkfifo((pupils.Path / "gregor").c_str(), 0644);
  std::filesystem::create_symlink("/dev/zero", pupils.Path / "hajek");
  const std::string csv = out.Path / "class.csv";
  const std::string reports = out.Path / "reports";
  const auto started = std::chrono::steady_clock::now();
  const TChecked checked =
      Check({"--class", pupils.Path, "--csv", csv, "--reports", reports, "--timeout", "2", "--read", shown});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(checked.Status, 1) << checked.Output << checked.Error;
  const std::string table = checked.Output;
  for (const std::string& row : std::vector<std::string>{
           "pupil   1  2  3  4  5  6  7  8  9 10 11 12 13  passed  failed\n",
        "adamek  +  +  +  +  +  +  +  +  +  +  +  +  +      13       0\n",
        // LF alone is a new line on a terminal's screen too.
        "benes   x  x  x  x  x  x  x  x  x  x  +  x  +       2      11\n",
        "cerny   +  +  +  +  +  +  +  +  +  +  x  +  +      12       1\n",
        "dvorak  " + (pupils.Path / "dvorak").string() + " is no program that the system can start by itself",
        "erben   x  x  x  x  x  x  x  x  x  x  x  x  x       0      13\n",
        "fiala   +  +  +  +  +  +  +  +  +  +  +  +  +      13       0\n",
        "left out, and not counted:\n  gregor: no file but a FIFO, a device or a socket, which is no program\n"
        "  hajek: no file but a FIFO, a device or a socket, which is no program\n",
        "11  end-before-answer: input ends before", "pupils: 2 passed every case, 4 did not\n"}) {
    EXPECT_NE(table.find(row), std::string::npos) << row << "\n" << table;
  }
  std::ifstream gradebook(csv);
  std::string header, first;
  std::getline(gradebook, header);
  std::getline(gradebook, first);
  EXPECT_TRUE(header.starts_with("\xEF\xBB\xBFpupil,passed,failed,even-then-5,size-1,")) << header;
  EXPECT_TRUE(header.ends_with(",terminal,note\r")) << header;
  EXPECT_EQ(first, "adamek,13,0,1,1,1,1,1,1,1,1,1,1,1,1,1,\r");
  std::ifstream report(std::filesystem::path(reports) / "benes.txt");
  const std::string text((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
  // After the line that says what is not confined, on a system that says so.
  EXPECT_NE(text.find("star-matrix-check " STAR_MATRIX_VERSION " on benes: "), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("2 passed, 11 failed\n")) << text;
  // Nothing was written among the pupils.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pupils.Path), {}), 8);
  // Two programs that never end: 26 of their cases' time limits, one after
  // another, would take 52 s; erben's 13 cases compute 0.8 s each, on as
  // many processors as there are, perhaps one.
  EXPECT_LT(seconds, 20) << "s for the class";
}

// A run's time is its own: on one processor, a program that computes for
// 0.3 s in each case passes with a time limit of 1 s, though its 13 cases
// could not all share the processor in that time; and a program that waits
// for ever leaves the processor to the others, so that a class with one
// takes about one time limit, not one for each of its cases.
TEST(StarMatrixCheckTest, ARunsTimeIsNotTheTimeItWaitedForAProcessor) {
  const TOneProcessor one;
  const TChecked slow = Check({"--timeout", "1", Pupil, "slow-start"});
  EXPECT_EQ(slow.Status, 0) << slow.Output;
  EXPECT_TRUE(slow.Output.ends_with("13 passed, 0 failed\n")) << slow.Output;

  const TFolder pupils;
  static_cast<void>(pupils.Add("adamek", "#!/bin/sh\nexec \"" + Pupil + "\"\n", 0755));
  static_cast<void>(pupils.Add("benes", "#!/bin/sh\nexec sleep 1000\n", 0755));
  const auto started = std::chrono::steady_clock::now();
  const TChecked checked =
      Check({"--class", pupils.Path, "--timeout", "1", "--read", std::filesystem::path(Pupil).parent_path()});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_NE(checked.Output.find("adamek  +  +  +  +  +  +  +  +  +  +  +  +  +      13       0\n"), std::string::npos)
      << checked.Output;
  EXPECT_NE(checked.Output.find("benes   x  x  x  x  x  x  x  x  x  x  x  x  x       0      13\n"), std::string::npos)
      << checked.Output;
  // Held for each of benes's cases in turn, the processor would take 13 s.
  EXPECT_LT(seconds, 8) << "s for the class";
}

// A run stopped for its time says so first and alone, with the processor
// time it used, whatever it had written before.
TEST(StarMatrixCheckTest, ARunThatDidNotEndSaysSoAlone) {
  const TFolder folder;
  const std::string spins = folder.Add("spins", "#!/bin/sh\nwhile :; do :; done\n", 0755);
  const std::string sleeps = folder.Add("sleeps", "#!/bin/sh\nprintf 'Zadej'\nexec sleep 1000\n", 0755);
  for (const auto& [program, said] :
       {std::pair{spins, "        did not end: it computed for 0.4 s of processor time, the most a case may; an endless "
                         "loop?\n"},
        {sleeps, "        did not end within 1 s: 0.0 s of processor time; waiting for ever?\n"}}) {
    const TChecked checked = Check({"--timeout", "1", program});
    const std::string first = "FAILED  4 is even, so it asks again; then 5 and the star\n"
                              "        typed: 4 [Enter]  5 [Enter]  [Enter]\n" + std::string(said) + "FAILED  ";
    EXPECT_NE(checked.Output.find(first), std::string::npos) << checked.Output;
    EXPECT_EQ(checked.Output.find("signal"), std::string::npos) << checked.Output;
  }
}

// A pupil's file name drives neither the teacher's terminal nor the
// spreadsheet: its control bytes are escaped in the table, and a CSV cell
// that a spreadsheet would take for a formula begins with a quote.
TEST(StarMatrixCheckTest, APupilsNameDrivesNoTerminalAndNoSpreadsheet) {
  const TFolder pupils;
  const TFolder out;
  std::filesystem::copy_file(Program, pupils.Path / "\x1b]52;c;Y2xpcA==\x07\x1b[2Jnovak");
  std::filesystem::copy_file(Program, pupils.Path / "=HYPERLINK(\"x\")");
  const std::string csv = out.Path / "class.csv";
  const TChecked checked = Check({"--class", pupils.Path, "--csv", csv});
  EXPECT_EQ(checked.Status, 0) << checked.Output << checked.Error;
  EXPECT_EQ(checked.Output.find('\x1b'), std::string::npos) << checked.Output;
  EXPECT_NE(checked.Output.find("\\x1B]52;c;Y2xpcA==\\x07\\x1B[2Jnovak  +"), std::string::npos) << checked.Output;
  std::ifstream gradebook(csv);
  const std::string text((std::istreambuf_iterator<char>(gradebook)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\r\n\"'=HYPERLINK(\"\"x\"\")\",13,0,"), std::string::npos) << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
}

// A class's folder as teachers leave it: its pupils' programs are rows, in
// the order of the report's language, named without the ending that chose
// their interpreter; what else is there is listed once, with why, and
// counts for nothing; and a folder of a pupil's is one where asked.
TEST(StarMatrixCheckTest, AMessyClassFolderYieldsItsPupilsAlone) {
  const TFolder pupils;
  for (const char* name : {"zeman", "čapek", "dvořák", "urban.exe"}) std::filesystem::copy_file(Program, pupils.Path / name);
  static_cast<void>(pupils.Add("Šimková.py", RightPython));
  static_cast<void>(pupils.Add("dvořák.py", RightPython));
  static_cast<void>(pupils.Add("README.txt", "Odevzdané úlohy\n"));
  static_cast<void>(pupils.Add("novak.c", "int main(void) { return 0; }\n"));
  static_cast<void>(pupils.Add("znamky.csv", "\xEF\xBB\xBFžák;prošlo;neprošlo;even-then-5;size-1\r\n"));
  std::filesystem::create_directory(pupils.Path / "zpravy");
  static_cast<void>(pupils.Add("zpravy/novak.txt", "star-matrix-check 1.0.0, program novak: testy úlohy\n"));
  std::filesystem::create_directory(pupils.Path / "stare");
  std::filesystem::copy_file(Program, pupils.Path / "stare" / "novak");
  if (User() >= 0) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(pupils.Path)) {
      static_cast<void>(chown(entry.path().c_str(), Nobody, Nobody));
    }
  }
  const TChecked checked = Check({"--class", pupils.Path}, "cs_CZ.UTF-8");
  const std::string& table = checked.Output;
  size_t last = 0;
  for (const std::string row : {"\nčapek ", "\ndvořák ", "\ndvořák.py ", "\nŠimková ", "\nzeman "}) {
    const size_t at = table.find(row);
    EXPECT_NE(at, std::string::npos) << row << "\n" << table;
    EXPECT_GT(at, last) << row << " is out of order:\n" << table;
    last = at;
  }
  EXPECT_NE(table.find("vynecháno a nezapočítáno:\n"
                       "  novak.c: zdrojový soubor: zkontrolujte program z něj přeložený\n"
                       "  README.txt: dokument, ne program\n"
                       "  stare: složka (s volbou --pupil-folders je každá podsložka jeden žák)\n"
                       "  urban.exe: program pro Windows: zkontrolujte ho ve Windows\n"
                       "  znamky.csv: CSV z dřívější kontroly\n"
                       "  zpravy: zprávy z dřívější kontroly\n"),
            std::string::npos)
      << table;
  const TChecked folders = Check({"--class", pupils.Path, "--pupil-folders"});
  const size_t stare = folders.Output.find("\nstare ");
  ASSERT_NE(stare, std::string::npos) << folders.Output;
  EXPECT_TRUE(folders.Output.substr(stare, folders.Output.find('\n', stare + 1) - stare).ends_with("+      13       0"))
      << folders.Output;

  const TFolder empty;
  static_cast<void>(empty.Add("README.txt", "nothing yet\n"));
  const TChecked none = Check({"--class", empty.Path});
  EXPECT_EQ(none.Status, 2);
  EXPECT_EQ(none.Error, "star-matrix-check: there is no pupil's program in " + empty.Path.string() +
                            "\n  README.txt: a document, not a program\n");
}

// The CSV opens in columns, its letters right, in the spreadsheets of the
// report's language: UTF-8 with its byte order mark; under Czech, as a
// Czech Excel reads it, separated by semicolons with Czech headers; the
// cases' ids the same in every language.  A pupil who could not start
// failed every case, in the CSV as in the JSON.
TEST(StarMatrixCheckTest, ACsvIsForTheSpreadsheetsOfTheReportsLanguage) {
  const TFolder pupils;
  const TFolder out;
  std::filesystem::copy_file(Program, pupils.Path / "novák");
  static_cast<void>(pupils.Add("dvořák", "no program\n", 0755));
  const std::string csv = out.Path / "class.csv";
  const struct TLanguage {
    const char* Locale;
    std::string Header, End, Passed, Unstarted;
  } languages[] = {
      {"C", "\xEF\xBB\xBFpupil,passed,failed,even-then-5,", ",terminal,note\r", "novák,13,0,1,", "dvořák,0,13,,,"},
      {"cs_CZ.UTF-8", "\xEF\xBB\xBFžák;prošlo;neprošlo;even-then-5;", ";terminal;poznámka\r", "novák;13;0;1;",
       "dvořák;0;13;;;"},
  };
  for (const TLanguage& language : languages) {
    const TChecked checked = Check({"--class", pupils.Path, "--csv", csv}, language.Locale);
    EXPECT_EQ(checked.Status, 1) << checked.Output << checked.Error;
    std::ifstream gradebook(csv);
    std::string header, first, second;
    std::getline(gradebook, header);
    std::getline(gradebook, first);
    std::getline(gradebook, second);
    EXPECT_TRUE(header.starts_with(language.Header)) << header;
    EXPECT_TRUE(header.ends_with(language.End)) << header;
    EXPECT_TRUE(second.starts_with(language.Passed) || first.starts_with(language.Passed)) << first << second;
    EXPECT_TRUE(second.starts_with(language.Unstarted) || first.starts_with(language.Unstarted)) << first << second;
  }
  const TChecked json = Check({"--class", pupils.Path, "--json"});
  EXPECT_NE(json.Output.find("\"passed\": 0, \"failed\": 13,"), std::string::npos) << json.Output;
}

// Right programs as runtimes draw them on a terminal get the same verdict
// under any terminal the teacher has: one that sets the keypad's mode, asks
// where the cursor is and clears the screen first, as Mono's console does,
// and Node.js's readline, which echoes what is typed itself.
TEST(StarMatrixCheckTest, ARuntimeThatDrawsOnTheTerminalIsJudgedByTheScreen) {
  const TFolder folder;
  const std::string python = "/usr/bin/python3";
  const std::string node = "/usr/bin/node";
  const std::string drawing = folder.Add("mono.py", R"(import os, sys, termios, tty
fd = sys.stdin.fileno()
if os.isatty(fd):
    kept = termios.tcgetattr(fd)
    tty.setraw(fd)
    os.write(1, b"\x1b[?1h\x1b=\x1b[6n")
    reply = b""
    while not reply.endswith(b"R"):
        reply += os.read(fd, 1)
    termios.tcsetattr(fd, termios.TCSADRAIN, kept)
    os.write(1, b"\x1b[H\x1b[2J")
)" + RightPython);
  const std::string readline = folder.Add("readline.js", R"(const readline = require('node:readline');
const lines = readline.createInterface({ input: process.stdin, output: process.stdout });
lines.setPrompt('Zadej rozmer matice: ');
lines.prompt();
let size = 0;
lines.on('line', (line) => {
  if (size > 0) process.exit(0);
  const word = line.trim().split(/\s+/)[0];
  if (word === '') return;
  const number = /^[+-]?[0-9]{1,9}$/.test(word) ? Number(word) : 0;
  if (number < 1 || number > 99 || number % 2 === 0) return lines.prompt();
  size = number;
  const middle = (size + 1) / 2;
  let star = 'Tisk matice\r\n';
  for (let row = 1; row <= size; ++row) {
    for (let column = 1; column <= size; ++column) {
      star += row === column || row + column === size + 1 || row === middle || column === middle ? '  1' : '  0';
    }
    star += '\r\n';
  }
  process.stdout.write(star);
});
lines.on('close', () => process.exit(0));
)");
  std::string missing;
  for (const auto& [interpreter, program] : {std::pair{python, drawing}, {node, readline}}) {
    if (access(interpreter.c_str(), X_OK) != 0) {
      missing += " " + interpreter;
      continue;
    }
    std::string reports[2];
    for (const int each : {0, 1}) {
      setenv("TERM", each == 0 ? "xterm-256color" : "dumb", 1);
      const TChecked checked = Check({interpreter, program});
      EXPECT_EQ(checked.Status, 0) << program << ":\n" << checked.Output << checked.Error;
      EXPECT_TRUE(checked.Output.ends_with("13 passed, 0 failed\n")) << checked.Output;
      reports[each] = checked.Output;
    }
    unsetenv("TERM");
    EXPECT_EQ(reports[0], reports[1]);
  }
  if (!missing.empty()) GTEST_SKIP() << "no" << missing;
}

}  // namespace
