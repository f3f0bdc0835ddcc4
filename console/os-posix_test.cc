// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "console/os-posix.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "console/codes.h"
#include "console/os.h"
#include "console/posix_test_support.h"

namespace {

// Puts fd in place of the standard descriptor of handle while body runs.
// Failures are asserted only after the original descriptor is back.
template <typename TBody>
auto WithStandard(TStdHandle handle, int fd, TBody body) {
  const int target = static_cast<int>(handle);
  // dup fails with -1 if the standard descriptor is closed, and that value later tells the
  // restoring step to close it again.
  const int saved = dup(target);
  if (fd >= 0) {
    dup2(fd, target);
  } else {
    // A negative fd asks for a closed descriptor, which is how the "closed" cases get EBADF.
    close(target);
  }
  auto result = body();
  if (saved >= 0) {
    dup2(saved, target);
    close(saved);
  } else {
    close(target);  // it was closed before
  }
  return result;
}

// Adds user and system time of the calling thread alone, so the helper threads do not count. Time
// asleep in poll() costs almost nothing, while a retry loop would show up in full.
double CpuSecondsOfThisThread() {
  rusage usage;
  getrusage(RUSAGE_THREAD, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST(CodeOfErrnoTest, NoSystemErrorPassesForADifferentFailureWithAMessage) {
  // Only these errno values may map to a code that has its own message. The loop checks both
  // directions: these must land on such a code, and no other number below 256 may.
  const int sameFailure[] = {ENOENT, EMFILE, ENFILE, EACCES, EPERM, ENOSPC, EDQUOT};
  const int32_t ownCodes[] = {IoFileNotFound, IoTooManyOpenFiles, IoAccessDenied,  IoReadBeyondEnd,
                              IoDiskFull,     IoInputNotOpen,     IoOutputNotOpen, IoInvalidNumber};
  for (int err = 1; err < 256; ++err) {
    SCOPED_TRACE(err);
    const int32_t code = CodeOfErrno(err);
    const bool isOwnCode =
        std::find(std::begin(ownCodes), std::end(ownCodes), code) != std::end(ownCodes);
    const bool isSame =
        std::find(std::begin(sameFailure), std::end(sameFailure), err) != std::end(sameFailure);
    EXPECT_EQ(isOwnCode, isSame);
    if (!isOwnCode) {
      // Everything else keeps its number or moves up by 1000: EPIPE stays 32, while EIO, which is
      // 5, becomes 1005.
      EXPECT_TRUE(code == err || code == 1000 + err);
    }
  }
  EXPECT_EQ(CodeOfErrno(ENOSPC), IoDiskFull);
  EXPECT_EQ(CodeOfErrno(EIO), 1005);
  EXPECT_EQ(CodeOfErrno(EPIPE), 32);
  EXPECT_EQ(CodeOfErrno(EISDIR), 21);
}

// OsOpenHandle looks at the file type, not at whether the device is interactive, so /dev/null and
// /dev/full count as terminals just as the pseudo-terminal does.
TEST(OsOpenHandleTest, CharacterDevicesAreTerminals) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  TPipe pipe;
  const int devNull = open("/dev/null", O_WRONLY);
  const int devFull = open("/dev/full", O_WRONLY);
  char path[] = "/tmp/star-matrix-open-XXXXXX";
  const int file = mkstemp(path);
  // The open descriptor keeps the file alive without its name, so nothing is left in /tmp even if
  // the test stops early.
  unlink(path);
  const struct {
    const char* Name;
    int Fd;
    int32_t Code;
    bool Terminal;
  } cases[] = {
      {"pseudo-terminal", slave, 0, true},
      {"/dev/null", devNull, 0, true},
      {"/dev/full", devFull, 0, true},
      {"pipe", pipe.Write, 0, false},
      {"file", file, 0, false},
      {"closed", -1, EBADF, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    bool terminal = false;
    // Standard error is the one replaced, so what the test framework prints to standard output is
    // not redirected.
    const int32_t code = WithStandard(TStdHandle::Error, c.Fd,
                                      [&] { return OsOpenHandle(TStdHandle::Error, terminal); });
    EXPECT_EQ(code, c.Code);
    // On failure OsOpenHandle returns before it sets the flag, so there is nothing to compare.
    if (code == 0) {
      EXPECT_EQ(terminal, c.Terminal);
    }
  }
  for (const int fd : {master, slave, devNull, devFull, file}) close(fd);
}

TEST(OsReadTest, ReadsWhatArrivesThenEndWhenTheWriterHasGone) {
  TPipe pipe;
  ASSERT_EQ(write(pipe.Write, "5\n", 2), 2);
  // With the last writer closed, the second read returns 0; with it open, that read would block.
  pipe.CloseWrite();
  unsigned char buffer[128];
  const TIoResult first = WithStandard(TStdHandle::Input, pipe.Read,
                                       [&] { return OsRead(TStdHandle::Input, buffer, 128); });
  const TIoResult second = WithStandard(TStdHandle::Input, pipe.Read,
                                        [&] { return OsRead(TStdHandle::Input, buffer, 128); });
  EXPECT_EQ(first.Count, 2);
  EXPECT_EQ(first.Error, 0);
  EXPECT_EQ(second.Count, 0);
  EXPECT_EQ(second.Error, 0);
}

TEST(OsReadTest, FailuresGiveTheirCodes) {
  // A directory can be opened for reading, but read() on it fails with EISDIR, so the failure
  // comes from OsRead itself.
  const int directory = open("/tmp", O_RDONLY | O_DIRECTORY);
  const struct {
    const char* Name;
    int Fd;
    int32_t Code;
  } cases[] = {{"directory", directory, EISDIR}, {"closed", -1, EBADF}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    unsigned char buffer[128];
    const TIoResult result = WithStandard(TStdHandle::Input, c.Fd,
                                          [&] { return OsRead(TStdHandle::Input, buffer, 128); });
    EXPECT_EQ(result.Error, c.Code);
  }
  close(directory);
}

// A signal handler may write an object of this type; volatile makes the test read the value again
// after the handler has run.
volatile sig_atomic_t SignalsCaught = 0;
void CountSignal(int) { SignalsCaught = SignalsCaught + 1; }

// A handled signal without SA_RESTART makes a blocked read() or write()
// return EINTR; the seam must go on as if nothing had happened.
TEST(OsSeamTest, ASignalWhileBlockedIsNotAFailure) {
  struct sigaction handler = {};
  handler.sa_handler = CountSignal;
  struct sigaction previous;
  sigaction(SIGUSR1, &handler, &previous);
  const std::string block(128, 'x');
  for (const bool writing : {false, true}) {
    SCOPED_TRACE(writing ? "write to a full pipe" : "read from an empty pipe");
    SignalsCaught = 0;
    TPipe pipe;
    if (writing) {
      // Non-blocking mode lets the loop fill the pipe and stop at EAGAIN instead of hanging.
      // Clearing the flag afterwards makes OsWrite block inside write(), where the signal has to
      // find it, and not in poll().
      fcntl(pipe.Write, F_SETFL, O_NONBLOCK);
      while (write(pipe.Write, block.data(), block.size()) > 0) {
      }
      fcntl(pipe.Write, F_SETFL, 0);
    }
    // The helper is a process, not a thread: under qemu-i386 a thread can no
    // longer be joined once the process has handled a signal.
    const pid_t blocked = getpid();
    const pid_t helper = fork();
    if (helper == 0) {
      // The first pause gives the parent time to block before the signal. The second keeps the
      // pipe unchanged for a while after it, so the call must resume waiting and cannot finish at
      // once.
      const timespec pause = {0, 50'000'000};
      nanosleep(&pause, nullptr);
      kill(blocked, SIGUSR1);
      nanosleep(&pause, nullptr);
      // Large enough to empty a pipe of the default Linux size in one read, which makes room for
      // the 128 bytes the parent is waiting to write.
      char sink[65536];
      (void)!(writing ? read(pipe.Read, sink, sizeof sink) : write(pipe.Write, "7", 1));
      // _exit ends the child without running the exit handlers or flushing the output buffers it
      // inherited from the test process.
      _exit(0);
    }
    unsigned char buffer[128];
    const TIoResult result =
        writing ? WithStandard(TStdHandle::Error, pipe.Write,
                               [&] {
                                 return OsWrite(
                                     TStdHandle::Error,
                                     reinterpret_cast<const unsigned char*>(block.data()), 128);
                               })
                : WithStandard(TStdHandle::Input, pipe.Read,
                               [&] { return OsRead(TStdHandle::Input, buffer, 128); });
    waitpid(helper, nullptr, 0);
    EXPECT_EQ(SignalsCaught, 1);
    // A write of 128 bytes is within PIPE_BUF, so it goes in whole; the read gets the single "7"
    // from the helper.
    EXPECT_EQ(result.Count, writing ? 128 : 1);
    EXPECT_EQ(result.Error, 0);
  }
  sigaction(SIGUSR1, &previous, nullptr);
}

TEST(OsReadTest, ANonBlockingInputIsWaitedForWithoutSpinning) {
  TPipe pipe;
  // The existing flags are read first and kept, so only O_NONBLOCK changes.
  fcntl(pipe.Read, F_SETFL, fcntl(pipe.Read, F_GETFL) | O_NONBLOCK);
  std::thread writer([&] {
    // The wait is about 200 ms, so a spinning OsRead would use roughly 0.2 s of processor time,
    // well over the 0.05 s allowed below.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    (void)!write(pipe.Write, "99\n", 3);
  });
  const double cpuBefore = CpuSecondsOfThisThread();
  unsigned char buffer[128];
  const TIoResult result = WithStandard(TStdHandle::Input, pipe.Read,
                                        [&] { return OsRead(TStdHandle::Input, buffer, 128); });
  const double cpuUsed = CpuSecondsOfThisThread() - cpuBefore;
  writer.join();
  EXPECT_EQ(result.Count, 3);
  EXPECT_LT(cpuUsed, 0.05);
}

TEST(OsWriteTest, ANonBlockingFullPipeIsWaitedForWithoutSpinning) {
  TPipe pipe;
  fcntl(pipe.Write, F_SETFL, fcntl(pipe.Write, F_GETFL) | O_NONBLOCK);
  const std::string block(4096, 'x');
  // Runs until the pipe refuses a block with EAGAIN, so the OsWrite below starts with no room and
  // has to wait for the drainer.
  while (write(pipe.Write, block.data(), block.size()) > 0) {
  }
  std::thread drainer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    char sink[65536];
    (void)!read(pipe.Read, sink, sizeof sink);
  });
  const double cpuBefore = CpuSecondsOfThisThread();
  const TIoResult result = WithStandard(TStdHandle::Error, pipe.Write, [&] {
    return OsWrite(TStdHandle::Error, reinterpret_cast<const unsigned char*>(block.data()), 128);
  });
  const double cpuUsed = CpuSecondsOfThisThread() - cpuBefore;
  // The thread uses the pipe by reference and must end before the pipe goes out of scope.
  drainer.join();
  EXPECT_EQ(result.Count, 128);
  EXPECT_LT(cpuUsed, 0.05);
}

TEST(OsWriteTest, FailuresGiveTheirCodes) {
  OsStartUp();  // a reader that has gone must not kill the test by SIGPIPE
  TPipe goneReader;
  goneReader.CloseRead();
  int master = -1;
  int hungUp = -1;
  ASSERT_EQ(openpty(&master, &hungUp, nullptr, nullptr, nullptr), 0);
  // Closing the master side hangs up the terminal, so a write to the other side fails with EIO,
  // reported as 1005.
  close(master);
  const int devFull = open("/dev/full", O_WRONLY);
  // Writing through a descriptor opened only for reading gives EBADF, the same code as a closed
  // one.
  const int readOnly = open("/dev/null", O_RDONLY);
  const struct {
    const char* Name;
    int Fd;
    int32_t Code;
  } cases[] = {
      {"reader gone", goneReader.Write, EPIPE},
      {"/dev/full", devFull, IoDiskFull},
      {"hung-up terminal", hungUp, 1000 + EIO},
      {"read-only", readOnly, EBADF},
      {"closed", -1, EBADF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TIoResult result = WithStandard(TStdHandle::Error, c.Fd, [&] {
      return OsWrite(TStdHandle::Error, reinterpret_cast<const unsigned char*>("abc"), 3);
    });
    EXPECT_EQ(result.Error, c.Code);
  }
  for (const int fd : {hungUp, devFull, readOnly}) close(fd);
}

TEST(OsProgramNameTest, IsTheExecutablesFileNameWithoutItsDirectory) {
  char scratch[4096];
  // Without argv[0] to fall back on, the name can only come from /proc/self/exe, so the expected
  // text must match the file name this test program is built under.
  const TBytes name = OsProgramName(nullptr, scratch, sizeof scratch);
  EXPECT_EQ(std::string(name.Data, static_cast<size_t>(name.Size)), "system_tests");
}

}  // namespace
