// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The built executable over real descriptors: files, pipes, pseudo-terminals,
// devices and closed descriptors.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/expected_texts_test_support.h"
#include "console/posix_test_support.h"

namespace {

// End of input when read, written apart so that no digit joins its escape.
const std::string CtrlZ = "\x1a";

const std::string Program = STAR_MATRIX_PATH;

// A command the program runs under, such as valgrind, or nothing.
std::vector<std::string> Launcher() {
  std::istringstream words(STAR_MATRIX_LAUNCHER);
  std::vector<std::string> launcher;
  for (std::string word; words >> word;) launcher.push_back(word);
  return launcher;
}

// Tests that measure the process itself skip under a launcher, whose own
// system calls, memory and time they would count.
bool Launched() { return !Launcher().empty(); }



// Starts the program, under the launcher if there is one, with these
// descriptors as 0, 1 and 2 (-1: closed).
pid_t Start(int in, int out, int err, const std::vector<std::string>& argv = {Program},
            const std::string& executable = Program) {
  std::vector<std::string> words = argv;
  std::string file = executable;
  if (Launched()) {
    words = Launcher();
    words.push_back(executable);
    if (!argv.empty()) words.insert(words.end(), argv.begin() + 1, argv.end());
    file = words.front();
  }
  return StartProgram(in, out, err, file, words);
}

// A running program with pipes on its standard input and output.
struct TLiveRun {
  TPipe In;
  TPipe Out;
  pid_t Pid;
  explicit TLiveRun(int err) : Pid(Start(In.Read, Out.Write, err)) {
    In.CloseRead();
    Out.CloseWrite();
  }
};




struct TOutcome {
  std::string Out;
  std::string Err;  // with the location masked
  int Status;
};

// Runs the program with input written to its standard input by a feeder, and
// its standard output and error read from pipes.
TOutcome RunFed(const std::function<void(int)>& feed,
                const std::vector<std::string>& argv = {Program},
                const std::string& executable = Program) {
  TPipe in;
  TPipe out;
  TPipe err;
  const pid_t pid = Start(in.Read, out.Write, err.Write, argv, executable);
  in.CloseRead();
  out.CloseWrite();
  err.CloseWrite();
  std::thread feeder([&] {
    feed(in.Write);
    in.CloseWrite();
  });
  std::string errText;
  std::thread errReader([&] { errText = Drain(err.Read); });
  const std::string outText = Drain(out.Read);
  errReader.join();
  feeder.join();
  return {outText, Masked(errText), Wait(pid)};
}


TOutcome RunPiped(const std::string& input, const std::vector<std::string>& argv = {Program},
                  const std::string& executable = Program) {
  return RunFed([&](int fd) { WriteAll(fd, input); }, argv, executable);
}

// Runs the program with the given descriptors for standard input and output
// and a pipe for standard error.
TOutcome RunOn(int in, int out) {
  TPipe err;
  const pid_t pid = Start(in, out, err.Write);
  err.CloseWrite();
  const std::string errText = Drain(err.Read);
  return {"", Masked(errText), Wait(pid)};
}


class StarMatrixTest : public testing::Test {
 protected:
  // The test process itself must survive writing to a program that has gone.
  static void SetUpTestSuite() { signal(SIGPIPE, SIG_IGN); }
};

TEST_F(StarMatrixTest, DialogueToAFileAndToAPipeIsByteExact) {
  const std::string input = "4\n5\n\n";
  const TOutcome piped = RunPiped(input);
  EXPECT_EQ(piped.Out, Prompt + Prompt + FiveStar);
  EXPECT_EQ(piped.Err, "");
  EXPECT_EQ(piped.Status, 0);

  const TFd in(TemporaryFile());
  const TFd out(TemporaryFile());
  ASSERT_EQ(pwrite(in.Fd, input.data(), input.size(), 0), static_cast<ssize_t>(input.size()));
  const TOutcome filed = RunOn(in.Fd, out.Fd);
  EXPECT_EQ(ContentsOf(out.Fd), Prompt + Prompt + FiveStar);
  EXPECT_EQ(filed.Err, "");
  EXPECT_EQ(filed.Status, 0);
}

TEST_F(StarMatrixTest, EndOfInputAtEachPointOfTheDialogue) {
  const std::string beyondEnd = Report("Read beyond end of file.");
  const struct {
    std::string Input;
    std::string Out;
    std::string Err;
    int Status;
  } cases[] = {
      {"", Prompt, beyondEnd, 1},
      {"\n  \n", Prompt, beyondEnd, 1},
      {"4", Prompt, beyondEnd, 1},
      {"4\n", Prompt + Prompt, beyondEnd, 1},
      {"abc", Prompt, beyondEnd, 1},
      {CtrlZ + "5\n\n", Prompt, beyondEnd, 1},
      {"5", Prompt + FiveStar, "", 0},
      {"5\n", Prompt + FiveStar, "", 0},
      {"5\n\x1a", Prompt + FiveStar, "", 0},
      {"5\r\n\r\n", Prompt + FiveStar, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Input);
    const TOutcome outcome = RunPiped(c.Input);
    EXPECT_EQ(outcome.Out, c.Out);
    EXPECT_EQ(outcome.Err, c.Err);
    EXPECT_EQ(outcome.Status, c.Status);
  }
}

// Waits for the program to block in the final wait, then checks that what
// has reached the output so far is the whole 128-byte blocks only.
TEST_F(StarMatrixTest, FilesAndPipesGetWholeBlocksAndTheRestAtExit) {
  const size_t total = Prompt.size() + 13 + 99 * (3 * 99 + 2);
  const size_t blocks = total / 128 * 128;
  ASSERT_EQ(total, 29635u);

  const TFd err(open("/dev/null", O_WRONLY | O_CLOEXEC));
  TLiveRun run(err.Fd);
  WriteAll(run.In.Write, "99\n");
  std::string seen = ReadAtLeast(run.Out.Read, blocks);
  EXPECT_EQ(seen.size(), blocks);
  seen += ReadAtLeast(run.Out.Read, blocks + 1, 300);  // nothing more while it waits
  EXPECT_EQ(seen.size(), blocks);
  WriteAll(run.In.Write, "\n");
  seen += Drain(run.Out.Read);
  EXPECT_EQ(seen.size(), total);
  EXPECT_EQ(Wait(run.Pid), 0);

  const TFd file(TemporaryFile());
  TPipe fileIn;
  const pid_t filePid = Start(fileIn.Read, file.Fd, err.Fd);
  fileIn.CloseRead();
  WriteAll(fileIn.Write, "99\n");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  struct stat status = {};
  while (fstat(file.Fd, &status) == 0 && static_cast<size_t>(status.st_size) < blocks &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  fstat(file.Fd, &status);
  EXPECT_EQ(static_cast<size_t>(status.st_size), blocks);
  fileIn.CloseWrite();
  EXPECT_EQ(Wait(filePid), 0);
  EXPECT_EQ(ContentsOf(file.Fd).size(), total);
}

TEST_F(StarMatrixTest, ATerminalShowsEachStatementAtOnce) {
  int master = -1;
  int slave = -1;
  ASSERT_TRUE(OpenRawTerminal(master, slave));
  const TFd masterFd(master);
  const TFd err(open("/dev/null", O_WRONLY | O_CLOEXEC));
  const pid_t pid = Start(slave, slave, err.Fd);
  close(slave);

  EXPECT_EQ(ReadAtLeast(master, Prompt.size()), Prompt);  // before anything is typed
  WriteAll(master, "4\n");
  EXPECT_EQ(ReadAtLeast(master, Prompt.size()), Prompt);
  WriteAll(master, "5\n");
  EXPECT_EQ(ReadAtLeast(master, FiveStar.size()), FiveStar);  // before the final Enter
  WriteAll(master, "\n");
  EXPECT_EQ(Wait(pid), 0);
}

// Counts the program's writes to standard output under strace.
TEST_F(StarMatrixTest, WritesAreOnePerStatementOnATerminalAndPerBlockElsewhere) {
  if (Launched()) GTEST_SKIP() << "would count the launcher's writes";
  const std::string strace = "/usr/bin/strace";
  if (access(strace.c_str(), X_OK) != 0) GTEST_SKIP() << "no " << strace;
  // A sanitized build's leak checker cannot work under a tracer; it would
  // fail the run.
  const char* const asanOptions = getenv("ASAN_OPTIONS");
  const std::string savedAsanOptions = asanOptions != nullptr ? asanOptions : "";
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  int master = -1;
  int slave = -1;
  ASSERT_TRUE(OpenRawTerminal(master, slave));
  const TFd masterFd(master);
  const TFd slaveFd(slave);
  const TFd file(TemporaryFile());
  const TFd devNull(open("/dev/null", O_WRONLY | O_CLOEXEC));
  const struct {
    const char* Name;
    int Out;
    std::string Input;
    int Writes;
  } cases[] = {
      // Two prompts, the heading, 25 cells and 5 line ends.
      {"pseudo-terminal", slave, "4\n5\n\n", 33},
      {"/dev/null", devNull.Fd, "4\n5\n\n", 33},
      // 29,635 bytes: 231 full blocks and the rest at exit.
      {"file", file.Fd, "99\n\n", 232},
  };
  char log[] = "/tmp/star-matrix-strace-XXXXXX";
  const TFd logFd(mkostemp(log, O_CLOEXEC));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TFd in(TemporaryFile());
    ASSERT_EQ(pwrite(in.Fd, c.Input.data(), c.Input.size(), 0),
              static_cast<ssize_t>(c.Input.size()));
    const pid_t pid = Start(
        in.Fd, c.Out, devNull.Fd,
        {"strace", "-qq", "-e", "trace=write", "-e", "signal=none", "-o", log, Program}, strace);
    EXPECT_EQ(Wait(pid), 0);  // the terminal holds the little it is sent
    std::ifstream trace(log);
    int writes = 0;
    for (std::string line; std::getline(trace, line);) writes += line.rfind("write(1,", 0) == 0;
    EXPECT_EQ(writes, c.Writes);
  }
  unlink(log);
  if (asanOptions != nullptr) {
    setenv("ASAN_OPTIONS", savedAsanOptions.c_str(), 1);
  } else {
    unsetenv("ASAN_OPTIONS");
  }
}

TEST_F(StarMatrixTest, ATerminalThatHangsUpWhileAskingEndsTheRun) {
  int master = -1;
  int slave = -1;
  ASSERT_TRUE(OpenRawTerminal(master, slave));
  TPipe err;
  const pid_t pid = Start(slave, slave, err.Write);
  close(slave);
  err.CloseWrite();
  EXPECT_EQ(ReadAtLeast(master, Prompt.size()), Prompt);
  // The terminal goes away while the program waits for an answer: the read
  // sees end of input, so no prompt is written into the dead terminal.
  close(master);
  EXPECT_EQ(Masked(Drain(err.Read)), Report("Read beyond end of file."));
  EXPECT_EQ(Wait(pid), 1);
}

TEST_F(StarMatrixTest, UnusableOutputEndsTheRunWithAReport) {
  const TFd in(TemporaryFile());
  ASSERT_EQ(pwrite(in.Fd, "5\n\n", 3, 0), 3);
  int master = -1;
  int hungUp = -1;
  ASSERT_EQ(openpty(&master, &hungUp, nullptr, nullptr, nullptr), 0);
  close(master);
  fcntl(hungUp, F_SETFD, FD_CLOEXEC);
  const TFd hungUpFd(hungUp);
  const TFd devFull(open("/dev/full", O_WRONLY | O_CLOEXEC));
  const struct {
    const char* Name;
    int Out;
    std::string Message;
  } cases[] = {
      {"closed", -1, "I/O error 105."},
      {"/dev/full", devFull.Fd, "Disk full."},
      {"hung-up terminal", hungUp, "I/O error 1005."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    lseek(in.Fd, 0, SEEK_SET);
    const TOutcome outcome = RunOn(in.Fd, c.Out);
    EXPECT_EQ(outcome.Err, Report(c.Message));
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_EQ(lseek(in.Fd, 0, SEEK_CUR), 0);  // the first prompt failed: nothing read
  }
}

TEST_F(StarMatrixTest, AReaderThatHasGoneIsAFailureNotASignal) {
  for (const std::string input : {"99\n\n", "1\n\n"}) {  // mid-run, and only at the end
    SCOPED_TRACE(input);
    TPipe in;
    TPipe out;
    TPipe err;
    out.CloseRead();
    const pid_t pid = Start(in.Read, out.Write, err.Write);
    in.CloseRead();
    out.CloseWrite();
    err.CloseWrite();
    WriteAll(in.Write, input);
    in.CloseWrite();
    EXPECT_EQ(Masked(Drain(err.Read)), Report("I/O error 32."));
    EXPECT_EQ(Wait(pid), 1);
  }
}

TEST_F(StarMatrixTest, UnreadableInputEndsTheRunAfterThreePrompts) {
  const TFd directory(open("/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const struct {
    const char* Name;
    int In;
    std::string Message;
  } cases[] = {{"closed", -1, "I/O error 104."}, {"directory", directory.Fd, "I/O error 21."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TFd out(TemporaryFile());
    const TOutcome outcome = RunOn(c.In, out.Fd);
    EXPECT_EQ(ContentsOf(out.Fd), Prompt + Prompt + Prompt);
    EXPECT_EQ(outcome.Err, Report(c.Message));
    EXPECT_EQ(outcome.Status, 1);
  }
}

TEST_F(StarMatrixTest, ReportNamesTheModuleAsTheFileSystemHasIt) {
  char directory[] = "/tmp/star-matrix-name-XXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  const std::string name = "star %s %n %p matrix%";
  const std::string copy = std::string(directory) + "/" + name;
  {
    std::ifstream source(Program, std::ios::binary);
    std::ofstream target(copy, std::ios::binary);
    target << source.rdbuf();
  }
  chmod(copy.c_str(), 0755);
  const TOutcome renamed = RunPiped("", {copy}, copy);
  EXPECT_EQ(renamed.Out, Prompt);
  EXPECT_EQ(renamed.Err, Report("Read beyond end of file.", name));
  EXPECT_EQ(renamed.Status, 1);
  unlink(copy.c_str());
  rmdir(directory);

  if (Launched()) return;  // a launcher gives the program an argv of its own
  const TOutcome noArgv = RunPiped("", {}, Program);
  EXPECT_EQ(noArgv.Out, Prompt);
  EXPECT_EQ(noArgv.Err, Report("Read beyond end of file."));
  EXPECT_EQ(noArgv.Status, 1);
  EXPECT_EQ(RunPiped("5\n\n", {}, Program).Status, 0);
}

// What a command prints on its standard output.
std::string OutputOf(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string text;
  char line[4096];
  while (fgets(line, sizeof line, pipe) != nullptr) text += line;
  pclose(pipe);
  return text;
}

TEST_F(StarMatrixTest, ReportLocationLeadsToTheSourceLineOfTheCheck) {
  const std::string addr2line = STAR_MATRIX_ADDR2LINE;
  const std::string nm = STAR_MATRIX_NM;
  if (addr2line.empty() || nm.empty()) GTEST_SKIP() << "no addr2line or nm for this target";
  TPipe err;
  const pid_t pid = Start(-1, -1, err.Write);
  err.CloseWrite();
  const std::string report = Drain(err.Read);
  Wait(pid);
  const size_t at = report.find(" at ");
  ASSERT_NE(at, std::string::npos);
  // The offset is from the image's first byte: its link address, which is 0
  // for a position-independent program and the load address for another.
  std::istringstream symbols(OutputOf("'" + nm + "' '" + Program + "'"));
  uint64_t start = 0;
  bool found = false;
  const std::string symbol = " __executable_start";
  for (std::string line; std::getline(symbols, line);) {
    const size_t name = line.rfind(symbol);
    if (name != std::string::npos && name + symbol.size() == line.size()) {
      start = std::stoull(line.substr(0, line.find(' ')), nullptr, 16);
      found = true;
    }
  }
  ASSERT_TRUE(found) << "no __executable_start in " << Program;
  const uint64_t address = start + std::stoull(report.substr(at + 4, 8), nullptr, 16);
  std::ostringstream command;
  command << "'" << addr2line << "' -i -e '" << Program << "' 0x" << std::hex << address;
  // With -i the inlined check shows the line in the code that called it.
  const std::string lines = OutputOf(command.str());
  EXPECT_NE(lines.find("read_size.cc"), std::string::npos) << command.str() << "\n" << lines;
}

// The program's own peak resident memory (the rusage of a child also counts
// the forked test process before exec).
long PeakRssKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

struct TMeasured {
  long PeakRssKiB;
  double CpuSeconds;
  size_t OutSize;
  int Status;
};

// Feeds the answers, waits until all whole blocks of the expected output have
// come (the answers are used up), reads the program's peak memory while it
// waits for Enter, then ends the run.
TMeasured Measure(const std::function<void(int)>& answers, size_t outSize) {
  const TFd err(open("/dev/null", O_WRONLY | O_CLOEXEC));
  TLiveRun run(err.Fd);
  std::atomic<size_t> received = 0;
  std::thread reader([&] {
    char chunk[65536];
    ssize_t count;
    while ((count = read(run.Out.Read, chunk, sizeof chunk)) > 0) received += count;
  });
  answers(run.In.Write);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (received < outSize / 128 * 128 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const long peak = PeakRssKiB(run.Pid);
  WriteAll(run.In.Write, "\n");
  run.In.CloseWrite();
  reader.join();
  const TEnded ended = WaitWithCpu(run.Pid);
  return {peak, ended.CpuSeconds, received, ended.Status};
}

TEST_F(StarMatrixTest, LongInputsCostConstantMemoryAndLinearTime) {
  if (Launched()) GTEST_SKIP() << "would measure the launcher";
  const std::string lineChunk(1 << 20, 'x');
  std::string wrongAnswers;
  for (int i = 0; i < 1 << 17; ++i) wrongAnswers += "abc\n";
  const size_t sevenOut = Prompt.size() + StarPrintout(7).size();
  const TMeasured baseline = Measure([](int fd) { WriteAll(fd, "7 x\n"); }, sevenOut);
  ASSERT_GT(baseline.PeakRssKiB, 0);
  ASSERT_EQ(baseline.OutSize, sevenOut);

  const struct {
    const char* Name;
    int Units;  // MiB of line, or 131,072 wrong answers
    bool Line;
  } cases[] = {
      {"a 64 MiB answer line", 64, true},
      {"a 256 MiB answer line", 256, true},
      {"524,288 wrong answers", 4, false},
      {"2,097,152 wrong answers", 16, false},
  };
  double cpuPerUnit[2] = {0, 0};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const size_t answers = static_cast<size_t>(c.Units) << 17;
    const size_t outSize = c.Line ? sevenOut : Prompt.size() * (answers + 1) + FiveStar.size();
    const TMeasured measured = Measure(
        [&](int fd) {
          if (c.Line) WriteAll(fd, "7 ");
          for (int i = 0; i < c.Units; ++i) WriteAll(fd, c.Line ? lineChunk : wrongAnswers);
          WriteAll(fd, c.Line ? "\n" : "5\n");
        },
        outSize);
    EXPECT_EQ(measured.Status, 0);
    EXPECT_EQ(measured.OutSize, outSize);
    // Library pages faulted in around each other vary by some hundred KiB
    // between runs; input kept in memory would add megabytes.
    EXPECT_LE(measured.PeakRssKiB, baseline.PeakRssKiB + 512);
    // Four times the input may cost up to eight times the time, not sixteen.
    const double perUnit = measured.CpuSeconds / c.Units;
    double& smaller = cpuPerUnit[c.Line ? 0 : 1];
    if (smaller > 0) {
      EXPECT_LE(perUnit, 2 * smaller + 0.01) << measured.CpuSeconds << " s";
    }
    smaller = perUnit;
    RecordProperty(std::string(c.Name) + ": KiB, s", std::to_string(measured.PeakRssKiB) + ", " +
                                                         std::to_string(measured.CpuSeconds));
  }
}

// Descriptors another program may hand over: non-blocking ones, one that
// fills up, and the program stopped and continued while it waits on them.
TEST_F(StarMatrixTest, NonBlockingDescriptorsAreWaitedForWithoutSpinning) {
  TPipe in;
  TPipe out;
  fcntl(in.Read, F_SETFL, O_NONBLOCK);
  fcntl(out.Write, F_SETFL, O_NONBLOCK);
  fcntl(out.Write, F_SETPIPE_SZ, 4096);
  const TFd err(open("/dev/null", O_WRONLY | O_CLOEXEC));
  const pid_t pid = Start(in.Read, out.Write, err.Fd);
  in.CloseRead();
  out.CloseWrite();
  std::thread slowWriter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    WriteAll(in.Write, "99\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    WriteAll(in.Write, "\n");
    in.CloseWrite();
  });
  std::string seen;
  char chunk[512];
  for (ssize_t count; (count = read(out.Read, chunk, sizeof chunk)) > 0;) {
    seen.append(chunk, static_cast<size_t>(count));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  slowWriter.join();
  const TEnded ended = WaitWithCpu(pid);
  EXPECT_EQ(seen, Prompt + StarPrintout(99));
  EXPECT_EQ(ended.Status, 0);
  // Spinning through the 600 ms of waits would take most of them; start-up
  // under AddressSanitizer on a busy machine takes about 0.1 s.
  if (!Launched()) {
    EXPECT_LT(ended.CpuSeconds, 0.2);
  }
}

void StopAndContinue(pid_t pid) {
  int status = 0;
  kill(pid, SIGSTOP);
  waitpid(pid, &status, WUNTRACED);
  EXPECT_TRUE(WIFSTOPPED(status));
  kill(pid, SIGCONT);
  waitpid(pid, &status, WCONTINUED);
  EXPECT_TRUE(WIFCONTINUED(status));
}

TEST_F(StarMatrixTest, StoppedAndContinuedWhileBlockedLosesNothing) {
  const TFd err(open("/dev/null", O_WRONLY | O_CLOEXEC));
  {
    SCOPED_TRACE("blocked reading");
    int master = -1;
    int slave = -1;
    ASSERT_TRUE(OpenRawTerminal(master, slave));
    const TFd masterFd(master);
    TPipe in;
    const pid_t pid = Start(in.Read, slave, err.Fd);
    close(slave);
    in.CloseRead();
    EXPECT_EQ(ReadAtLeast(master, Prompt.size()), Prompt);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    StopAndContinue(pid);
    WriteAll(in.Write, "5\n\n");
    EXPECT_EQ(ReadAtLeast(master, FiveStar.size()), FiveStar);
    EXPECT_EQ(Wait(pid), 0);
  }
  {
    SCOPED_TRACE("blocked writing");
    TPipe in;
    TPipe out;
    ASSERT_EQ(fcntl(out.Write, F_SETPIPE_SZ, 4096), 4096);
    const pid_t pid = Start(in.Read, out.Write, err.Fd);
    in.CloseRead();
    out.CloseWrite();
    WriteAll(in.Write, "99\n\n");
    in.CloseWrite();
    int queued = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ioctl(out.Read, FIONREAD, &queued) == 0 && queued < 4096 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(queued, 4096);  // full: the program waits in write()
    StopAndContinue(pid);
    EXPECT_EQ(Drain(out.Read), Prompt + StarPrintout(99));
    EXPECT_EQ(Wait(pid), 0);
  }
}

TEST_F(StarMatrixTest, NowhereToReportStillEndsWithStatusOne) {
  const TFd in(TemporaryFile());
  ASSERT_EQ(pwrite(in.Fd, "5\n\n", 3, 0), 3);
  const TFd devFull(open("/dev/full", O_WRONLY | O_CLOEXEC));
  const struct {
    const char* Name;
    int Out;
    int Err;
    bool UnderLauncher;  // valgrind itself fails to start with a full output and no error
  } cases[] = {
      {"output and error closed", -1, -1, true},
      {"output closed, error full", -1, devFull.Fd, true},
      {"output full, error closed", devFull.Fd, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (Launched() && !c.UnderLauncher) continue;
    lseek(in.Fd, 0, SEEK_SET);
    EXPECT_EQ(Wait(Start(in.Fd, c.Out, c.Err)), 1);
  }
}

}  // namespace
