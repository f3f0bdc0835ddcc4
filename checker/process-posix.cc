// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// A pupil's program run on Linux and the other POSIX systems: in a session
// and process group of its own, which is killed whole as the run ends, with
// pipes or a pseudo-terminal for its streams, woken by SIGCHLD through a
// pipe of the run's own.

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <system_error>

#include "checker/confine.h"
#include "checker/find-posix.h"
#include "checker/process.h"
#include "checker/screen.h"
#include "checker/usage.h"
#include "checker/wake-posix.h"

#if __has_include(<pty.h>)
#include <pty.h>
#else
#include <util.h>
#endif

namespace {

// How often a long run's usage is read: often enough to leave its place
// soon after it starts to wait, seldom enough to cost nothing beside it.
constexpr double FirstLook = 0.05;
constexpr double LookEvery = 0.1;
constexpr double SoonestLook = 0.01;
// However long its processes waited for a processor, a run ends within
// this many time limits: a bound for a machine that others keep busy.
constexpr double LongestRun = 10;
// The lowest priority: the user's own programs go first.
constexpr int Lowest = 19;

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A stream of the program's that the checker reads.
struct TStream {
  int Fd = -1;
  std::string* Kept = nullptr;
};

struct TRun {
  const TLimits& Limits;
  size_t Keep;
  TOutcome Outcome;
  size_t Total = 0;

  // Reads what fd has now; false at its end.  Counts every byte, keeps the
  // first Keep of each stream.
  bool Drain(TStream& stream) {
    // Filled by each read before it is used: not cleared.
    std::array<char, 65536> chunk;
    for (;;) {
      const ssize_t count = read(stream.Fd, chunk.data(), chunk.size());
      if (count > 0) {
        Total += static_cast<size_t>(count);
        const size_t room = Keep > stream.Kept->size() ? Keep - stream.Kept->size() : 0;
        stream.Kept->append(chunk.data(), std::min(room, static_cast<size_t>(count)));
        if (Total > Limits.OutputBytes) return true;
        continue;
      }
      if (count < 0 && errno == EINTR) continue;
      // EAGAIN: nothing now; 0 or EIO (a terminal with no writer): the end.
      return count < 0 && errno == EAGAIN;
    }
  }
};

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

std::string SignalName(int32_t signal) {
  // The checker has one thread, so the name stays until it is copied.
  const char* const name = strsignal(signal);  // NOLINT(concurrency-mt-unsafe)
  return name != nullptr ? name : "unknown";
}

namespace {

std::vector<std::string> ShownInEveryCase;

}  // namespace

void ShowInEveryCase(const std::vector<std::string>& folders) { ShownInEveryCase = folders; }

bool RunsCheckerPart(int /*argc*/, const char* const* /*argv*/, int& /*status*/) { return false; }

bool CanRun(TWhere where) {
  if (where == TWhere::FullDisk) return access("/dev/full", W_OK) == 0;
  return true;
}

TOutcome RunPupil(const std::vector<std::string>& command, TWhere where, const std::string& input,
                  const std::vector<std::string>& shownAtRead, size_t keep, const TLimits& limits, TPlace& place) {
  ListenForChildren();
  TRun run{limits, keep, {}};
  TOutcome& outcome = run.Outcome;
  const TFound found = FindProgram(command.front());
  const auto notStarted = [&](TStartFailure failure, int error) {
    outcome.End = TEnd::NotStarted;
    outcome.Failure = failure;
    if (error != 0) outcome.Detail = std::generic_category().message(error);
    return outcome;
  };
  if (found.Failure != TStartFailure::None) return notStarted(found.Failure, 0);
  // The case's cell, where this system has them; removed as the run ends.
  TCell cell;
  const bool confined = Confinement().Held;
  if (confined && !MakeCell(command, found.File, ShownInEveryCase, cell, outcome.Detail)) {
    RemoveCell(cell);
    return notStarted(TStartFailure::Other, 0);
  }
  const struct TRemoved {
    const TCell& Cell;
    ~TRemoved() { RemoveCell(Cell); }
  } removed{cell};
  std::vector<char*> argv;
  std::vector<char*> environment;
  // cppcheck-suppress useStlAlgorithm ; a transform needs the same cast and reads worse
  for (const std::string& word : confined ? cell.Command : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  // The cell's environment, or the user's, with the terminal the screen's
  // model is: the same verdict under any terminal the teacher has.
  std::string terminalName = "TERM=";
  terminalName += TerminalName;
  std::vector<const char*> variables;
  if (confined) {
    // cppcheck-suppress useStlAlgorithm ; as above
    for (const std::string& variable : cell.Environment) variables.push_back(variable.c_str());
  } else {
    for (char** variable = environ; *variable != nullptr; ++variable) variables.push_back(*variable);
  }
  for (const char* variable : variables) {
    if (!std::string_view(variable).starts_with("TERM=")) environment.push_back(const_cast<char*>(variable));
  }
  environment.push_back(terminalName.data());
  environment.push_back(nullptr);

  // The program's three streams, the checker's ends of them, and on a
  // terminal the checker's own hold on it.
  int in = -1;
  int out = -1;
  int err = -1;
  int toInput = -1;
  int fromOutput = -1;
  int fromError = -1;
  int terminal = -1;
  const bool onTerminal = where == TWhere::Terminal;
  if (onTerminal) {
    termios settings{};
    // A terminal as a login leaves it: lines edited, Enter a CR made LF,
    // what is typed echoed, and LF written as CR LF.
    cfmakeraw(&settings);
    settings.c_iflag |= ICRNL;
    settings.c_oflag |= OPOST | ONLCR;
    settings.c_lflag |= ICANON | ISIG | IEXTEN | ECHO | ECHOE | ECHOK;
    settings.c_cc[VMIN] = 1;
    winsize size{ScreenRows, ScreenColumns, 0, 0};
    const std::lock_guard<std::mutex> hold(StartLock());
    if (openpty(&fromOutput, &terminal, nullptr, &settings, &size) != 0) {
      return notStarted(TStartFailure::Other, errno);
    }
    fcntl(fromOutput, F_SETFD, FD_CLOEXEC);
    fcntl(terminal, F_SETFD, FD_CLOEXEC);
    in = out = err = terminal;
  } else {
    int pipes[3][2];
    for (auto& ends : pipes) {
      if (pipe2(ends, O_CLOEXEC) != 0) std::abort();
    }
    in = pipes[0][0], toInput = pipes[0][1];
    out = pipes[1][1], fromOutput = pipes[1][0];
    err = pipes[2][1], fromError = pipes[2][0];
    if (where == TWhere::DirectoryInput) {
      close(in);
      in = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (where == TWhere::FullDisk) {
      close(out);
      close(fromOutput);
      fromOutput = -1;
      out = open("/dev/full", O_WRONLY | O_CLOEXEC);
    }
  }
  int failure[2];
  if (pipe2(failure, O_CLOEXEC) != 0) std::abort();

  sigset_t blocked;
  sigset_t before;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGCHLD);
  pthread_sigmask(SIG_BLOCK, &blocked, &before);
  const TWakeSlot wake;
  const double started = Now();
  std::unique_lock<std::mutex> forking(StartLock());
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    setsid();
    if (onTerminal) ioctl(terminal, TIOCSCTTY, 0);
    const int sources[3] = {in, out, err};
    int moved[3];
    for (int i = 0; i < 3; ++i) moved[i] = fcntl(sources[i], F_DUPFD_CLOEXEC, 10);
    for (int i = 0; i < 3; ++i) dup2(moved[i], i);
    // The checker ignores SIGPIPE, which exec would pass on.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &standard, nullptr);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (confined) {
      if (const int refused = EnterCell(cell, failure[1]); refused != 0) {
        [[maybe_unused]] const ssize_t told = write(failure[1], &refused, sizeof refused);
        _exit(127);
      }
    }
    setpriority(PRIO_PROCESS, 0, Lowest);
    // Each process's own processor time, should the run's, which the
    // checker reads, not end it first.
    const auto processor = static_cast<rlim_t>(std::ceil(limits.ProcessorSeconds)) + 1;
    const rlimit cpu{processor, processor + 1};
    setrlimit(RLIMIT_CPU, &cpu);
    // The address space a pupil's program may take: room for any interpreter
    // of a small exercise, not for a runaway one.
    if (STAR_MATRIX_CHECK_MEMORY > 0) {
      const rlimit memory{STAR_MATRIX_CHECK_MEMORY, STAR_MATRIX_CHECK_MEMORY};
      setrlimit(RLIMIT_AS, &memory);
    }
    execve(confined ? cell.Command.front().c_str() : found.File.c_str(), argv.data(), environment.data());
    const int error = errno;
    [[maybe_unused]] const ssize_t written = write(failure[1], &error, sizeof error);
    _exit(127);
  }
  forking.unlock();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  close(failure[1]);
  if (!onTerminal) {
    close(in);
    close(out);
    close(err);
  }
  int execError = 0;
  const bool execFailed = read(failure[0], &execError, sizeof execError) == sizeof execError;
  close(failure[0]);

  // Pipes: all of the input at once, then its end.
  if (toInput >= 0) {
    if (!execFailed) {
      for (size_t sent = 0; sent < input.size();) {
        const ssize_t count = write(toInput, input.data() + sent, input.size() - sent);
        if (count <= 0) break;
        sent += static_cast<size_t>(count);
      }
    }
    close(toInput);
  }

  TStream streams[2] = {{fromOutput, &outcome.Output}, {fromError, &outcome.Error}};
  for (const TStream& stream : streams) {
    if (stream.Fd >= 0) SetNonBlocking(stream.Fd);
  }
  // The answers typed on a terminal, input's lines, and the screen they are
  // typed on, drawn as the program's output comes.
  const std::vector<std::string> answers = onTerminal ? Answers(input) : std::vector<std::string>{};
  TScreen screen;
  size_t drawn = 0;
  size_t typed = 0;
  bool exited = false;
  int status = 0;
  // The time limit, moved on by what the run waited for a processor.
  double deadline = started + limits.Seconds;
  double lookAt = started + FirstLook;
  TUsage looked;
  double lookedAt = started;
  for (;;) {
    // Type every answer whose prompt is on the screen, or once the screen
    // shows something else, which the comparison will tell.
    if (onTerminal && drawn < outcome.Output.size()) {
      // What the terminal answers, as where its cursor is, it types.
      const std::string answered = screen.Feed(std::string_view(outcome.Output).substr(drawn));
      drawn = outcome.Output.size();
      if (!exited) [[maybe_unused]] const ssize_t written = write(fromOutput, answered.data(), answered.size());
    }
    while (onTerminal && !exited && typed < answers.size() && typed < shownAtRead.size() &&
           ReadyFor(screen.Text(), typed, shownAtRead, answers)) {
      // Enter, as a keyboard gives it: CR.
      std::string keys = answers[typed];
      if (keys.ends_with('\n')) keys.back() = '\r';
      [[maybe_unused]] const ssize_t written = write(fromOutput, keys.data(), keys.size());
      ++typed;
    }
    std::array<pollfd, 3> polled{};
    nfds_t count = 0;
    for (const TStream& stream : streams) {
      if (stream.Fd >= 0) polled[count++] = {stream.Fd, POLLIN, 0};
    }
    polled[count++] = {wake.Fd(), POLLIN, 0};
    const bool streamsOpen = count > 1;
    if (exited && !streamsOpen) break;
    double now = Now();
    if (!exited && now >= lookAt) {
      const TUsage usage = UsageOf(pid);
      if (usage.Told) {
        // Neither computing nor waiting for a processor: blocked, as on
        // input that never comes, or asleep.
        const double busy = usage.Processor - looked.Processor + usage.Waited - looked.Waited;
        if (busy < ComputingShare * (now - lookedAt)) place.Leave();
        outcome.ProcessorSeconds = usage.Processor;
        deadline = std::min(started + limits.Seconds + usage.Waited, started + LongestRun * limits.Seconds);
        looked = usage;
        lookedAt = now;
        if (usage.Processor >= limits.ProcessorSeconds) {
          outcome.End = TEnd::TimedOut;
          outcome.ProcessorBound = true;
          break;
        }
      }
      // No sooner than one process could reach the processor bound.
      lookAt = now + std::clamp(limits.ProcessorSeconds - looked.Processor, SoonestLook, LookEvery);
    }
    if (now >= deadline) {
      outcome.End = TEnd::TimedOut;
      break;
    }
    const double wait = std::min(deadline, exited ? deadline : lookAt) - now;
    const int ready = poll(polled.data(), count, static_cast<int>(wait * 1000) + 1);
    if (ready < 0 && errno != EINTR) std::abort();
    wake.Drain();
    if (!exited) {
      siginfo_t info{};
      // Not reaped yet, so that the group's number stays its own until the
      // group is killed.
      if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
        exited = true;
        // What the program leaves running ends with it; what it wrote before
        // is still read.
        kill(-pid, SIGKILL);
      }
    }
    bool flooded = false;
    for (TStream& stream : streams) {
      if (stream.Fd < 0) continue;
      const bool open = run.Drain(stream);
      if (run.Total > limits.OutputBytes) flooded = true;
      // A pipe ends when the last writer has gone.  A terminal never does, as
      // the checker holds it open: once the program has ended, a read takes
      // everything still on its way, so one more read is the end.
      if (!open || (onTerminal && exited)) {
        if (!onTerminal) close(stream.Fd);
        stream.Fd = -1;
      }
    }
    if (flooded) {
      outcome.End = TEnd::Flooded;
      break;
    }
  }
  kill(-pid, SIGKILL);
  waitpid(pid, &status, 0);
  if (onTerminal) {
    // What the program left unread is still the terminal's; a read waits for
    // what is on its way.
    SetNonBlocking(terminal);
    char unread = 0;
    outcome.Answers = static_cast<int32_t>(answers.size());
    // Judged by its screen, as on every system.
    outcome.Rendered = true;
    if (outcome.End == TEnd::Exited && typed < answers.size()) {
      outcome.AnswerUnread = static_cast<int32_t>(typed);
    } else if (outcome.End == TEnd::Exited && read(terminal, &unread, 1) == 1) {
      outcome.AnswerUnread = outcome.Answers - 1;
    }
    if (typed < answers.size() && outcome.End == TEnd::TimedOut) {
      outcome.AnswerNotPrompted = static_cast<int32_t>(typed);
    }
    close(terminal);
    close(fromOutput);
  } else {
    for (const TStream& stream : streams) {
      if (stream.Fd >= 0) close(stream.Fd);
    }
  }
  if (execFailed) {
    const TStartFailure why = ExecFailure(execError, found);
    return notStarted(why, why == TStartFailure::NotAProgram ? 0 : execError);
  }
  // The processes' own bound on processor time, had the checker not looked
  // in time.
  if (outcome.End == TEnd::Exited && WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) {
    outcome.End = TEnd::TimedOut;
    outcome.ProcessorBound = true;
    outcome.ProcessorSeconds = std::max(outcome.ProcessorSeconds, limits.ProcessorSeconds);
  }
  if (outcome.End == TEnd::Exited) {
    if (WIFSIGNALED(status)) {
      outcome.End = TEnd::Signalled;
      outcome.Code = WTERMSIG(status);
    } else {
      outcome.Code = WEXITSTATUS(status);
    }
  }
  return outcome;
}
