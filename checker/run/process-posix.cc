// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// A pupil's program run on Linux and the other POSIX systems: in a session
// and process group of its own, which is killed whole as the run ends, with
// pipes or a pseudo-terminal for its streams, woken by SIGCHLD through a
// pipe of the run's own.

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "checker/judge/screen.h"
#include "checker/run/confine.h"
#include "checker/run/find-posix.h"
#include "checker/run/process.h"
#include "checker/run/usage.h"
#include "checker/run/wake-posix.h"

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
// The largest file that a program outside a cell may write, as a cell's
// working folder holds.
constexpr rlim_t WrittenFile = rlim_t{64} << 20;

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

namespace {

// The signals that end the checker and its runs with it.
constexpr int Interrupts[] = {SIGINT, SIGTERM, SIGHUP};

// The runs going on, each by its cell and, once started, its process
// group: what an interrupt ends and waits for.
struct TRunning {
  std::mutex Lock;
  std::condition_variable Ended;
  std::map<const TCell*, pid_t> Runs;
  bool Interrupted = false;
};

TRunning& Running() {
  static TRunning running;
  return running;
}

// Ends a run: its group, and its first process, which may not have made
// the group yet; the rest of a cell ends with that.
void EndRun(pid_t group) {
  kill(-group, SIGKILL);
  kill(group, SIGKILL);
}

// A run, known to an interrupt from before its cell is made until after it
// is removed.  Once the checker is interrupted, no run starts: its thread
// waits for the checker's end.
class TKnownRun {
 public:
  explicit TKnownRun(const TCell& cell) : Cell(cell) {
    std::unique_lock<std::mutex> hold(Running().Lock);
    Running().Ended.wait(hold, [] { return !Running().Interrupted; });
    Running().Runs[&Cell] = 0;
  }
  ~TKnownRun() {
    const std::lock_guard<std::mutex> hold(Running().Lock);
    Running().Runs.erase(&Cell);
    Running().Ended.notify_all();
  }
  TKnownRun(const TKnownRun&) = delete;
  TKnownRun& operator=(const TKnownRun&) = delete;

  // The run's process group, ended at once where the checker is
  // interrupted already.
  void Started(pid_t group) const {
    const std::lock_guard<std::mutex> hold(Running().Lock);
    Running().Runs[&Cell] = group;
    if (Running().Interrupted) EndRun(group);
  }

 private:
  const TCell& Cell;
};

// Waits for an interrupt, ends every run, waits until each has removed its
// cell, and ends the checker by the same signal.
[[noreturn]] void EndOnInterrupt(sigset_t interrupts) {
  int signal = 0;
  while (sigwait(&interrupts, &signal) != 0) {
  }
  {
    std::unique_lock<std::mutex> hold(Running().Lock);
    Running().Interrupted = true;
    for (const auto& [cell, group] : Running().Runs) {
      if (group > 0) EndRun(group);
    }
    Running().Ended.wait(hold, [] { return Running().Runs.empty(); });
  }
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigaction(signal, &standard, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  static_cast<void>(raise(signal));
  _exit(128 + signal);
}

}  // namespace

void EndRunsOnInterrupt() {
  sigset_t interrupts;
  sigemptyset(&interrupts);
  for (const int signal : Interrupts) sigaddset(&interrupts, signal);
  pthread_sigmask(SIG_BLOCK, &interrupts, nullptr);
  std::thread(EndOnInterrupt, interrupts).detach();
}

bool CanRun(TWhere where) {
  if (where == TWhere::FullDisk) return access("/dev/full", W_OK) == 0;
  return true;
}

namespace {

// The program's three streams, the checker's ends of them, and on a
// terminal the checker's own hold on it.
struct TEnds {
  int In = -1;
  int Out = -1;
  int Err = -1;
  int ToInput = -1;
  int FromOutput = -1;
  int FromError = -1;
  int Terminal = -1;
};

// The streams as where asks: pipes, a terminal, a directory to read or a
// full device to write; an errno where no terminal can be had.
int OpenStreams(TWhere where, TEnds& ends) {
  if (where == TWhere::Terminal) {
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
    if (openpty(&ends.FromOutput, &ends.Terminal, nullptr, &settings, &size) != 0) return errno;
    fcntl(ends.FromOutput, F_SETFD, FD_CLOEXEC);
    fcntl(ends.Terminal, F_SETFD, FD_CLOEXEC);
    ends.In = ends.Out = ends.Err = ends.Terminal;
    return 0;
  }
  int pipes[3][2];
  for (auto& pair : pipes) {
    if (pipe2(pair, O_CLOEXEC) != 0) std::abort();
  }
  ends.In = pipes[0][0], ends.ToInput = pipes[0][1];
  ends.Out = pipes[1][1], ends.FromOutput = pipes[1][0];
  ends.Err = pipes[2][1], ends.FromError = pipes[2][0];
  if (where == TWhere::DirectoryInput) {
    close(ends.In);
    ends.In = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (where == TWhere::FullDisk) {
    close(ends.Out);
    close(ends.FromOutput);
    ends.FromOutput = -1;
    ends.Out = open("/dev/full", O_WRONLY | O_CLOEXEC);
  }
  return 0;
}

// What execve takes: the file, the arguments, and the cell's environment
// or the user's, with the terminal that the screen's model is, so that a
// program gets the same verdict under any terminal the teacher has.
struct TProgram {
  const char* File = nullptr;
  std::vector<char*> Arguments;
  std::vector<char*> Environment;
};

TProgram ProgramOf(const std::vector<std::string>& command, const TFound& found, const TCell* cell) {
  static const std::string TerminalVariable = "TERM=" + std::string(TerminalName);
  TProgram program;
  program.File = cell != nullptr ? cell->Command.front().c_str() : found.File.c_str();
  // cppcheck-suppress useStlAlgorithm ; a transform needs the same cast and reads worse
  for (const std::string& word : cell != nullptr ? cell->Command : command) {
    program.Arguments.push_back(const_cast<char*>(word.c_str()));
  }
  program.Arguments.push_back(nullptr);
  std::vector<const char*> variables;
  if (cell != nullptr) {
    // cppcheck-suppress useStlAlgorithm ; as above
    for (const std::string& variable : cell->Environment) variables.push_back(variable.c_str());
  } else {
    for (char** variable = environ; *variable != nullptr; ++variable) variables.push_back(*variable);
  }
  for (const char* variable : variables) {
    if (!std::string_view(variable).starts_with("TERM=")) program.Environment.push_back(const_cast<char*>(variable));
  }
  program.Environment.push_back(const_cast<char*>(TerminalVariable.c_str()));
  program.Environment.push_back(nullptr);
  return program;
}

// Starts program in a session of its own on ends, in cell where there is
// one, bounded by limits; an errno that stops it is written to failure.
pid_t Start(const TEnds& ends, const TCell* cell, const TProgram& program, const TLimits& limits, int failure) {
  sigset_t blocked;
  sigset_t before;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGCHLD);
  pthread_sigmask(SIG_BLOCK, &blocked, &before);
  const std::lock_guard<std::mutex> forking(StartLock());
  const pid_t checker = getpid();
  const pid_t pid = fork();
  if (pid != 0) {
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return pid;
  }
  // Only async-signal-safe calls from here to exec.  The run ends with
  // the checker, even where that is killed before this.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != checker) _exit(127);
  setsid();
  if (ends.Terminal >= 0) ioctl(ends.Terminal, TIOCSCTTY, 0);
  const int sources[3] = {ends.In, ends.Out, ends.Err};
  int moved[3];
  for (int i = 0; i < 3; ++i) moved[i] = fcntl(sources[i], F_DUPFD_CLOEXEC, 10);
  for (int i = 0; i < 3; ++i) dup2(moved[i], i);
  // The checker ignores SIGPIPE, which exec would pass on.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &standard, nullptr);
  // Nothing blocked, as a shell starts a program.
  sigset_t none;
  sigemptyset(&none);
  pthread_sigmask(SIG_SETMASK, &none, nullptr);
  // Where memory runs out, the system ends a pupil's program first.
  if (const int fd = open("/proc/self/oom_score_adj", O_WRONLY | O_CLOEXEC); fd >= 0) {
    [[maybe_unused]] const ssize_t written = write(fd, "1000", 4);
    close(fd);
  }
  if (cell != nullptr) {
    if (const int refused = EnterCell(*cell, failure); refused != 0) {
      [[maybe_unused]] const ssize_t told = write(failure, &refused, sizeof refused);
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
    const rlim_t most = std::max<rlim_t>(STAR_MATRIX_CHECK_MEMORY, limits.MemoryBytes);
    const rlimit memory{most, most};
    setrlimit(RLIMIT_AS, &memory);
  }
  // Outside a cell, whose working folder is small and in memory, the
  // files it writes are bounded alike.
  if (cell == nullptr) {
    const rlimit files{WrittenFile, WrittenFile};
    setrlimit(RLIMIT_FSIZE, &files);
  }
  execve(program.File, program.Arguments.data(), program.Environment.data());
  const int error = errno;
  [[maybe_unused]] const ssize_t written = write(failure, &error, sizeof error);
  _exit(127);
}

// Pipes: all of the input at once, then its end.
void SendInput(int toInput, const std::string& input) {
  for (size_t sent = 0; sent < input.size();) {
    const ssize_t count = write(toInput, input.data() + sent, input.size() - sent);
    if (count <= 0) break;
    sent += static_cast<size_t>(count);
  }
}

// A started run watched to its end: its output read, on a terminal its
// screen drawn and each answer typed once the screen is ready for it, its
// usage looked at, its place left once it waits, and its bounds held.
class TWatch {
 public:
  TWatch(TRun& run, const TEnds& ends, pid_t pid, const std::string& input, const std::vector<std::string>& shownAtRead,
         TPlace& place)
      : Run(run), Ends(ends), Pid(pid), OnTerminal(ends.Terminal >= 0),
        Keys(OnTerminal ? Answers(input) : std::vector<std::string>{}), ShownAtRead(shownAtRead), Place(place),
        Streams{{{ends.FromOutput, &run.Outcome.Output}, {ends.FromError, &run.Outcome.Error}}} {
    for (const TStream& stream : Streams) {
      if (stream.Fd >= 0) SetNonBlocking(stream.Fd);
    }
  }

  // Until the program has ended and its streams with it, or a bound ends
  // the run.
  void ToTheEnd(const TWakeSlot& wake) {
    for (;;) {
      if (OnTerminal) Type();
      std::array<pollfd, 3> polled{};
      nfds_t count = 0;
      for (const TStream& stream : Streams) {
        if (stream.Fd >= 0) polled[count++] = {stream.Fd, POLLIN, 0};
      }
      polled[count++] = {wake.Fd(), POLLIN, 0};
      if (Exited && count == 1) return;
      const double now = Now();
      if (!Exited && now >= LookAt && !Look(now)) return;
      if (now >= Deadline) {
        Run.Outcome.End = TEnd::TimedOut;
        return;
      }
      const double wait = std::min(Deadline, Exited ? Deadline : LookAt) - now;
      if (poll(polled.data(), count, static_cast<int>(wait * 1000) + 1) < 0 && errno != EINTR) std::abort();
      wake.Drain();
      if (!Exited) See();
      if (!Read()) {
        Run.Outcome.End = TEnd::Flooded;
        return;
      }
    }
  }

  // What was typed and what was not, said of a run on a terminal.
  void TellTyping() const {
    TOutcome& outcome = Run.Outcome;
    outcome.Answers = static_cast<int32_t>(Keys.size());
    // Judged by its screen, as on every system.
    outcome.Rendered = true;
    // What the program left unread is still the terminal's; a read waits
    // for what is on its way.
    SetNonBlocking(Ends.Terminal);
    char unread = 0;
    if (outcome.End == TEnd::Exited && Typed < Keys.size()) {
      outcome.AnswerUnread = static_cast<int32_t>(Typed);
    } else if (outcome.End == TEnd::Exited && read(Ends.Terminal, &unread, 1) == 1) {
      outcome.AnswerUnread = outcome.Answers - 1;
    }
    if (Typed < Keys.size() && outcome.End == TEnd::TimedOut) {
      outcome.AnswerNotPrompted = static_cast<int32_t>(Typed);
    }
  }

  // The streams the checker still reads, closed.
  void Close() const {
    for (const TStream& stream : Streams) {
      if (stream.Fd >= 0) close(stream.Fd);
    }
  }

 private:
  // Draws what came on the screen, types what the terminal answers (where
  // its cursor is), and every answer whose prompt is on the screen, or
  // once the screen shows something else, which the comparison will tell.
  void Type() {
    const std::string& output = Run.Outcome.Output;
    if (Drawn < output.size()) {
      const std::string answered = Screen.Feed(std::string_view(output).substr(Drawn));
      Drawn = output.size();
      if (!Exited) [[maybe_unused]] const ssize_t written = write(Ends.FromOutput, answered.data(), answered.size());
    }
    while (!Exited && Typed < Keys.size() && Typed < ShownAtRead.size() &&
           ReadyFor(Screen.Text(), Typed, ShownAtRead, Keys)) {
      // Enter, as a keyboard gives it: CR.
      std::string keys = Keys[Typed];
      if (keys.ends_with('\n')) keys.back() = '\r';
      [[maybe_unused]] const ssize_t written = write(Ends.FromOutput, keys.data(), keys.size());
      ++Typed;
    }
  }

  // The run's usage: its place left once it waits, its time limit moved
  // on by what it waited for a processor; false once it has computed all
  // it may.
  bool Look(double now) {
    const TUsage usage = UsageOf(Pid);
    if (usage.Told) {
      TOutcome& outcome = Run.Outcome;
      // Neither computing nor waiting for a processor: blocked, as on
      // input that never comes, or asleep.
      const double busy = usage.Processor - Looked.Processor + usage.Waited - Looked.Waited;
      if (busy < ComputingShare * (now - LookedAt)) Place.Leave();
      outcome.ProcessorSeconds = usage.Processor;
      Deadline = std::min(Started + Run.Limits.Seconds + usage.Waited, Started + LongestRun * Run.Limits.Seconds);
      Looked = usage;
      LookedAt = now;
      if (usage.Resident > Run.Limits.MemoryBytes) {
        outcome.End = TEnd::OutOfMemory;
        return false;
      }
      if (usage.Processor >= Run.Limits.ProcessorSeconds) {
        outcome.End = TEnd::TimedOut;
        outcome.ProcessorBound = true;
        return false;
      }
    }
    // No sooner than one process could reach the processor bound, and
    // soon where its memory nears its bound.
    LookAt = now + (Looked.Resident > Run.Limits.MemoryBytes / 2
                        ? SoonestLook
                        : std::clamp(Run.Limits.ProcessorSeconds - Looked.Processor, SoonestLook, LookEvery));
    return true;
  }

  // Whether the program has ended: not reaped yet, so that the group's
  // number stays its own until the group is killed.  What it leaves
  // running ends with it; what it wrote before is still read.
  void See() {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(Pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == Pid) {
      Exited = true;
      kill(-Pid, SIGKILL);
    }
  }

  // Reads what the streams have; false once the output is over its bound.
  bool Read() {
    bool flooded = false;
    for (TStream& stream : Streams) {
      if (stream.Fd < 0) continue;
      const bool open = Run.Drain(stream);
      if (Run.Total > Run.Limits.OutputBytes) flooded = true;
      // A pipe ends when the last writer has gone.  A terminal never does,
      // as the checker holds it open: once the program has ended, a read
      // takes everything still on its way, so one more read is the end.
      if (!open || (OnTerminal && Exited)) {
        if (!OnTerminal) close(stream.Fd);
        stream.Fd = -1;
      }
    }
    return !flooded;
  }

  TRun& Run;
  const TEnds& Ends;
  const pid_t Pid;
  const bool OnTerminal;
  const std::vector<std::string> Keys;  // the answers to type, on a terminal
  const std::vector<std::string>& ShownAtRead;
  TPlace& Place;
  std::array<TStream, 2> Streams;
  TScreen Screen;
  size_t Drawn = 0;
  size_t Typed = 0;
  bool Exited = false;
  const double Started = Now();
  // The time limit, moved on by what the run waited for a processor.
  double Deadline = Started + Run.Limits.Seconds;
  double LookAt = Started + FirstLook;
  TUsage Looked;
  double LookedAt = Started;
};

}  // namespace

TOutcome RunPupil(const std::vector<std::string>& command, TOwn own, TWhere where, const std::string& input,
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
  const TKnownRun known(cell);
  const bool confined = Confinement().Held;
  if (confined) {
    if (const TStartFailure why = MakeCell(command, found.File, own, ShownInEveryCase, cell, outcome.Detail);
        why != TStartFailure::None) {
      RemoveCell(cell);
      return notStarted(why, 0);
    }
  }
  const struct TRemoved {
    const TCell& Cell;
    ~TRemoved() { RemoveCell(Cell); }
  } removed{cell};
  const TProgram program = ProgramOf(command, found, confined ? &cell : nullptr);
  TEnds ends;
  if (const int error = OpenStreams(where, ends); error != 0) return notStarted(TStartFailure::Other, error);

  int failure[2];
  if (pipe2(failure, O_CLOEXEC) != 0) std::abort();
  const TWakeSlot wake;
  const pid_t pid = Start(ends, confined ? &cell : nullptr, program, limits, failure[1]);
  known.Started(pid);
  // Its clock starts as the program does.
  TWatch watch(run, ends, pid, input, shownAtRead, place);
  close(failure[1]);
  if (ends.Terminal < 0) {
    close(ends.In);
    close(ends.Out);
    close(ends.Err);
  }
  int execError = 0;
  const bool execFailed = read(failure[0], &execError, sizeof execError) == sizeof execError;
  close(failure[0]);
  if (ends.ToInput >= 0) {
    if (!execFailed) SendInput(ends.ToInput, input);
    close(ends.ToInput);
  }

  watch.ToTheEnd(wake);
  kill(-pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  if (ends.Terminal >= 0) {
    watch.TellTyping();
    close(ends.Terminal);
  }
  watch.Close();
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
