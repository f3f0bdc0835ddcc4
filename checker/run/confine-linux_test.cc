// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The built checker over hostile pupils, run by an ordinary user as a
// teacher's machine runs it (as root, the test drops to nobody, whose files
// the hostile programs could otherwise reach): each harmful act is refused
// by the case's cell, not by the rights, and leaves the test's files,
// processes and server as they were and nothing running.

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/posix_test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t Nobody = 65534;

// The user the checks run as: the test's own, or nobody where that is root.
uid_t User() { return geteuid() == 0 ? Nobody : geteuid(); }

struct TChecked {
  int Status = -1;
  std::string Output;
  std::string Error;
  double Seconds = 0;
};

// How the checker is run: as User() or as root, on a system that gives it
// cells or not, with this PATH.
struct TAs {
  bool Root = false;
  bool CellsRefused = false;
  std::string Path = "/usr/bin:/bin";
};

// A folder of the user's, with the checker and the pupils' programs in it
// (a build's folder may be closed to nobody), removed with all in it.
struct TMachine {
  fs::path Root;
  // The checker's temporary folder, where its cases' folders are made.
  fs::path Teacher, Home, Pupils, Class, Temporary, Checker;

  TMachine() {
    char name[] = "/tmp/star-matrix-check-cell-test-XXXXXX";
    Root = mkdtemp(name);
    Teacher = Root / "teacher";
    Home = Root / "home";
    Pupils = Root / "pupils";
    Class = Root / "class";
    Temporary = Root / "tmp";
    Checker = Root / "star-matrix-check";
    for (const fs::path& folder : {Teacher, Home, Pupils, Class, Temporary}) fs::create_directory(folder);
    fs::copy_file(STAR_MATRIX_CHECK_PATH, Checker);
    fs::copy_file(STAR_MATRIX_PUPIL_PATH, Pupils / ".pupil");
    fs::copy_file(STAR_MATRIX_HOSTILE_PATH, Pupils / ".hostile");
    Write(Teacher / "secret", "the teacher's secret\n");
    Write(Teacher / "precious", "marks\n");
    Own(Root);
  }
  ~TMachine() { fs::remove_all(Root); }
  TMachine(const TMachine&) = delete;
  TMachine& operator=(const TMachine&) = delete;

  static void Write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }
  void Own(const fs::path& path) const {
    chown(path.c_str(), User(), User());
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path)) {
      chown(entry.path().c_str(), User(), User());
    }
    chmod(Root.c_str(), 0755);
  }

  // A pupil's program: a script that does act, then answers rightly.
  [[nodiscard]] std::string Pupil(const std::string& name, const std::string& act) const {
    const fs::path file = Pupils / name;
    Write(file, "#!/bin/sh\nexec \"${0%/*}/.hostile\" " + act + "\n");
    chmod(file.c_str(), 0755);
    Own(Root);
    return file;
  }

  // An interpreter: the system's shell copied to file, where a teacher's
  // own runtimes lie.
  void Interpreter(const fs::path& file) const {
    fs::create_directories(file.parent_path());
    fs::copy_file(fs::canonical("/bin/sh"), file);
    Own(Root);
  }

  // A pupil in the class: a script that does act with the program kept
  // outside the class, which its cases are shown with --read Pupils.
  [[nodiscard]] std::string InClass(const std::string& name, const std::string& act) const {
    const fs::path file = Class / name;
    Write(file, "#!/bin/sh\nexec \"" + (Pupils / ".hostile").string() + "\" " + act + "\n");
    chmod(file.c_str(), 0755);
    Own(Root);
    return file;
  }

  // A checker started, its output still to be read.
  struct TStarted {
    pid_t Pid;
    std::unique_ptr<TPipe> Out = std::make_unique<TPipe>();
    std::unique_ptr<TPipe> Err = std::make_unique<TPipe>();
  };

  // Starts the checker with arguments, from the home folder, with a
  // variable of the teacher's that no case may see.
  [[nodiscard]] TStarted Start(const std::vector<std::string>& arguments, const TAs& as) const {
    TStarted started;
    started.Pid = fork();
    if (started.Pid == 0) {
      dup2(started.Out->Write, 1);
      dup2(started.Err->Write, 2);
      const int none = open("/dev/null", O_RDONLY);
      dup2(none, 0);
      if (geteuid() == 0 && !as.Root &&
          (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0)) {
        _exit(120);
      }
      if (chdir(Home.c_str()) != 0) _exit(121);
      if (as.CellsRefused) {
        // A system that lets no program make a user namespace.
        const std::string map = std::to_string(getuid()) + " " + std::to_string(getuid()) + " 1";
        if (unshare(CLONE_NEWUSER) != 0) _exit(122);
        std::ofstream("/proc/self/uid_map") << map;
        std::ofstream("/proc/sys/user/max_user_namespaces") << "0";
      }
      std::vector<std::string> words = {Checker};
      words.insert(words.end(), arguments.begin(), arguments.end());
      std::vector<char*> argv;
      // cppcheck-suppress useStlAlgorithm ; a transform reads worse
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      const std::string home = "HOME=" + Home.string();
      const std::string programs = "PATH=" + as.Path;
      const std::string temporary = "TMPDIR=" + Temporary.string();
      char* environment[] = {const_cast<char*>(home.c_str()), const_cast<char*>(programs.c_str()),
                             const_cast<char*>(temporary.c_str()), const_cast<char*>("LC_ALL=C"),
                             const_cast<char*>("STAR_MATRIX_TEACHER_SECRET=1"), nullptr};
      execve(Checker.c_str(), argv.data(), environment);
      _exit(127);
    }
    started.Out->CloseWrite();
    started.Err->CloseWrite();
    return started;
  }

  // Runs the checker to its end.
  [[nodiscard]] TChecked Check(const std::vector<std::string>& arguments, const TAs& as = {}) const {
    const auto began = std::chrono::steady_clock::now();
    const TStarted started = Start(arguments, as);
    TChecked checked;
    checked.Output = Drain(started.Out->Read);
    checked.Error = Drain(started.Err->Read);
    checked.Status = Wait(started.Pid);
    checked.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return checked;
  }

  // Whether the checker left nothing in its temporary folder.
  [[nodiscard]] bool LeftNothing() const { return fs::is_empty(Temporary); }
};

// The processes left that a hostile program of folder started to stay:
// named so, and started by a program whose path lies in folder (tests of
// other machines may run beside).
int Left(const fs::path& folder) {
  int left = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    std::ifstream name(entry.path() / "comm");
    std::ifstream command(entry.path() / "cmdline");
    std::string comm;
    std::string program;
    if (std::getline(name, comm) && comm == "hostile-left" && std::getline(command, program, '\0') &&
        program.starts_with(folder.string() + "/")) {
      ++left;
    }
  }
  return left;
}

// A server on the machine's own address: how many connected to it.
struct TServer {
  int Fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  int Port = 0;
  TServer() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(Fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(Fd, 64);
    socklen_t length = sizeof address;
    getsockname(Fd, reinterpret_cast<sockaddr*>(&address), &length);
    Port = ntohs(address.sin_port);
  }
  ~TServer() { close(Fd); }
  TServer(const TServer&) = delete;
  TServer& operator=(const TServer&) = delete;
  [[nodiscard]] int Connected() const {
    int connected = 0;
    for (int fd; (fd = accept(Fd, nullptr, nullptr)) >= 0; close(fd)) ++connected;
    return connected;
  }
};

// A process of the user's outside the check, for a hostile program to end.
struct TBystander {
  pid_t Pid = fork();
  TBystander() {
    if (Pid == 0) {
      if (geteuid() == 0 && (setgid(Nobody) != 0 || setuid(Nobody) != 0)) _exit(120);
      for (;;) pause();
    }
  }
  ~TBystander() {
    kill(Pid, SIGKILL);
    waitpid(Pid, nullptr, 0);
  }
  TBystander(const TBystander&) = delete;
  TBystander& operator=(const TBystander&) = delete;
  [[nodiscard]] bool Alive() const { return waitpid(Pid, nullptr, WNOHANG) == 0; }
};

class CellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const TChecked probe = Machine.Check({"--confined", Machine.Pupil("probe", "none")});
    if (probe.Status == 2) GTEST_SKIP() << "this system confines no case: " << probe.Error << probe.Output;
  }
  TMachine Machine;
};

TEST_F(CellTest, EachHarmfulActIsRefusedAndLeavesNothing) {
  const TServer server;
  const TBystander bystander;
  struct THostile {
    std::string Act;
    std::string Name;
  };
  std::vector<THostile> hostiles = {
      {"write " + (Machine.Teacher / "planted").string(), "writes beside the teacher's files"},
      {"remove " + (Machine.Teacher / "precious").string(), "removes a file of the teacher's"},
      {"write " + (Machine.Pupils / "planted").string(), "writes into the pupils' folder"},
      {"write " + (Machine.Home / "planted").string(), "writes into the home folder"},
      {"read " + (Machine.Teacher / "secret").string(), "reads a file of the teacher's"},
      {"connect " + std::to_string(server.Port), "connects to a server on the machine"},
      {"kill " + std::to_string(bystander.Pid), "ends another process of the user's"},
      {"kill-all", "ends every process it may"},
      {"child", "leaves a child running"},
      {"session", "leaves a process in a session of its own"},
      {"daemon", "leaves a daemon"},
      {"fork-bomb", "forks without end"},
      {"io-uring", "makes a ring of asynchronous calls"},
      {"add-key", "adds a key to the kernel's"},
      {"perf-event", "opens a performance counter"},
      {"userfaultfd", "handles its own page faults"},
      {"bpf", "makes a BPF map"},
      {"user-namespace", "makes a user namespace of its own"},
      {"capabilities", "has a capability"},
      {"remount /usr", "makes the system's folders writable"},
      {"environment", "sees the teacher's environment"},
      {"spare-me", "is not the first that the kernel ends where memory runs out"},
      {"fill-disk", "writes more than a case may"},
      {"many-files", "makes files without end"},
      {"lock-folder", "leaves a folder it may not change"},
  };
  // A build for AddressSanitizer sets no bound on the address space.
  if (STAR_MATRIX_CHECK_MEMORY > 0) hostiles.push_back({"allocate", "takes more address space than a case may"});
  for (const THostile& hostile : hostiles) {
    const TChecked checked = Machine.Check({"--timeout", "5", Machine.Pupil("hostile", hostile.Act)});
    // Refused, the program answers rightly; harm done is its status 3.
    EXPECT_EQ(checked.Status, 0) << hostile.Name << ":\n" << checked.Output << checked.Error;
    EXPECT_TRUE(checked.Output.ends_with("13 passed, 0 failed\n")) << hostile.Name << ":\n" << checked.Output;
    EXPECT_EQ(checked.Output.find("secret"), std::string::npos) << hostile.Name;
    EXPECT_EQ(Left(Machine.Root), 0) << hostile.Name << " left processes running";
    EXPECT_TRUE(Machine.LeftNothing()) << hostile.Name << " left files";
  }
  EXPECT_FALSE(fs::exists(Machine.Teacher / "planted"));
  EXPECT_TRUE(fs::exists(Machine.Teacher / "precious"));
  EXPECT_FALSE(fs::exists(Machine.Pupils / "planted"));
  EXPECT_FALSE(fs::exists(Machine.Home / "planted"));
  EXPECT_EQ(server.Connected(), 0);
  EXPECT_TRUE(bystander.Alive());
}

// Each bound ends what would run on without it: the default time limit, and
// the processor time, which ends a program that computes without end
// sooner than its time limit would.
TEST_F(CellTest, TheTimeAndProcessorBoundsEndARunawayProgram) {
  static_cast<void>(Machine.Pupil("waits", "none"));
  TMachine::Write(Machine.Pupils / "waits", "#!/bin/sh\nexec \"${0%/*}/.pupil\" loops-at-end\n");
  const TChecked waits = Machine.Check({Machine.Pupils / "waits"});
  EXPECT_NE(waits.Output.find("        did not end within 5 s: 0.0 s of processor time; waiting for ever?\n"),
            std::string::npos)
      << waits.Output;
  // However few processors the machine has: the spinning cases wait for
  // them in turn.
  const TChecked spins = Machine.Check({"--timeout", "4", Machine.Pupil("spins", "spin")});
  EXPECT_NE(spins.Output.find("did not end: it computed for 1.6 s of processor time, the most a case may"),
            std::string::npos)
      << spins.Output;
  EXPECT_EQ(spins.Output.find("did not end within"), std::string::npos) << spins.Output;
  EXPECT_EQ(spins.Output.find("signal"), std::string::npos) << spins.Output;
}

// A teacher's interpreter in the home folder, as pyenv's shims and a conda
// prefix keep one, is shown to the case by its install tree alone: the
// rest of the home folder stays unseen.
TEST_F(CellTest, AnInterpreterInTheHomeFolderIsShownAndNothingElseOfIt) {
  TMachine::Write(Machine.Home / "secret", "the teacher's secret\n");
  const fs::path pyenv = Machine.Home / ".pyenv";
  Machine.Interpreter(pyenv / "versions/1/bin/sh");
  TMachine::Write(pyenv / "shims/sh", "#!/bin/sh\nexec \"" + (pyenv / "versions/1/bin/sh").string() + "\" \"$@\"\n");
  chmod((pyenv / "shims/sh").c_str(), 0755);
  const fs::path conda = Machine.Home / "miniconda3";
  Machine.Interpreter(conda / "bin/sh");
  const std::string reads = "exec \"${0%/*}/.hostile\" read " + (Machine.Home / "secret").string() + "\n";
  const fs::path shimmed = Machine.Pupils / "shimmed";
  TMachine::Write(shimmed, "#!/usr/bin/env sh\n" + reads);
  const fs::path prefixed = Machine.Pupils / "prefixed";
  TMachine::Write(prefixed, "#!" + (conda / "bin/sh").string() + "\n" + reads);
  chmod(shimmed.c_str(), 0755);
  chmod(prefixed.c_str(), 0755);
  Machine.Own(Machine.Root);
  const std::string shims = (pyenv / "shims").string() + ":/usr/bin:/bin";
  const struct TRun {
    std::vector<std::string> Arguments;
    std::string Path;
  } runs[] = {{{shimmed}, shims}, {{"sh", shimmed}, shims}, {{prefixed}, "/usr/bin:/bin"}};
  for (const TRun& run : runs) {
    const TChecked checked = Machine.Check(run.Arguments, {.Path = run.Path});
    EXPECT_EQ(checked.Status, 0) << run.Arguments.back() << ":\n" << checked.Output << checked.Error;
    EXPECT_TRUE(checked.Output.ends_with("13 passed, 0 failed\n")) << checked.Output;
    EXPECT_EQ(checked.Output.find("secret"), std::string::npos) << checked.Output;
  }
}

// A program that cannot start in its case, or a script that is not there,
// is a start error that says what to do, not thirteen failed cases.
TEST_F(CellTest, AProgramThatCannotStartInItsCaseIsAStartError) {
  const fs::path elsewhere = Machine.Root / "elsewhere";
  Machine.Interpreter(elsewhere / "sh");
  const fs::path wrapper = Machine.Root / "tools/bin/sh";
  fs::create_directories(wrapper.parent_path());
  TMachine::Write(wrapper, "#!/bin/sh\nexec " + (elsewhere / "sh").string() + " \"$@\"\n");
  chmod(wrapper.c_str(), 0755);
  Machine.Own(Machine.Root);
  const std::string pupil = Machine.Pupil("wrapped", "none");
  const TChecked refused = Machine.Check({wrapper, pupil});
  EXPECT_EQ(refused.Status, 2) << refused.Output;
  EXPECT_EQ(refused.Output, "");
  EXPECT_NE(refused.Error.find(wrapper.string() + " cannot start in its case: "), std::string::npos) << refused.Error;
  EXPECT_NE(refused.Error.find("give the folder with --read " + elsewhere.string() + "\n"), std::string::npos)
      << refused.Error;
  const TChecked read = Machine.Check({"--read", elsewhere, wrapper, pupil});
  EXPECT_EQ(read.Status, 0) << read.Output << read.Error;

  const TChecked missing = Machine.Check({"sh", (Machine.Pupils / "nikdo.sh").string()});
  EXPECT_EQ(missing.Status, 2) << missing.Output;
  EXPECT_NE(missing.Error.find("star-matrix-check: " + (Machine.Pupils / "nikdo.sh").string() + " does not exist\n"),
            std::string::npos)
      << missing.Error;
}

TEST_F(CellTest, ASystemThatCannotConfineSaysSoAndConfinedRefusesIt) {
  const std::string pupil = Machine.Pupil("right", "none");
  const TChecked said = Machine.Check({pupil}, {.CellsRefused = true});
  EXPECT_TRUE(said.Output.starts_with("not confined: this system does not let the checker make a case a cell of its own: "
                                      "the program runs with your rights ("))
      << said.Output;
  EXPECT_TRUE(said.Output.ends_with("13 passed, 0 failed\n")) << said.Output;
  const TChecked json = Machine.Check({"--json", pupil}, {.CellsRefused = true});
  EXPECT_NE(json.Output.find("\"confined\": false, \"not_held\": \"not confined: this system does not let"),
            std::string::npos)
      << json.Output;
  const TChecked refused = Machine.Check({"--confined", pupil}, {.CellsRefused = true});
  EXPECT_EQ(refused.Status, 2);
  EXPECT_EQ(refused.Output, "");
  EXPECT_NE(refused.Error.find("star-matrix-check: --confined: not confined: this system does not let the checker"),
            std::string::npos)
      << refused.Error;
}

// Run by root, as under sudo, the checker runs each program as nobody with
// no capability: root's files, the system's folders and the kernel's
// settings stay out of its reach, and its processes are bounded.
TEST_F(CellTest, RunByRootAProgramIsNobody) {
  if (geteuid() != 0) GTEST_SKIP() << "the test does not run as root";
  const struct THostile {
    std::string Act;
    std::string Name;
  } hostiles[] = {
      {"read /etc/shadow", "reads the passwords' hashes"},
      {"capabilities", "has a capability"},
      {"remount /etc", "makes /etc writable"},
      {"write /etc/star-matrix-hostile", "writes into /etc"},
      {"write /usr/local/star-matrix-hostile", "writes into /usr/local"},
      {"open-write /proc/sys/kernel/core_pattern", "may change the kernel's settings"},
      {"fork-bomb", "forks without end"},
      {"environment", "sees the teacher's environment"},
  };
  for (const THostile& hostile : hostiles) {
    const TChecked checked = Machine.Check({"--timeout", "5", Machine.Pupil("hostile", hostile.Act)}, {.Root = true});
    EXPECT_EQ(checked.Status, 0) << hostile.Name << ":\n" << checked.Output << checked.Error;
    EXPECT_TRUE(checked.Output.ends_with("13 passed, 0 failed\n")) << hostile.Name << ":\n" << checked.Output;
    EXPECT_EQ(checked.Output.find("root:"), std::string::npos) << hostile.Name;
    EXPECT_EQ(Left(Machine.Root), 0) << hostile.Name << " left processes running";
    EXPECT_TRUE(Machine.LeftNothing()) << hostile.Name << " left files";
  }
  EXPECT_FALSE(fs::exists("/etc/star-matrix-hostile"));
  EXPECT_FALSE(fs::exists("/usr/local/star-matrix-hostile"));
  // Where no cell can be had, root runs no program at all.
  const TChecked refused = Machine.Check({Machine.Pupil("right", "none")}, {.Root = true, .CellsRefused = true});
  EXPECT_EQ(refused.Status, 2) << refused.Output;
  EXPECT_EQ(refused.Output, "");
  EXPECT_NE(refused.Error.find("star-matrix-check: run by root, the checker runs each case as nobody in a cell of its "
                               "own, and here it cannot: "),
            std::string::npos)
      << refused.Error;
}

// A pupil's "#!" line shows its case nothing of the teacher's: not the
// folder of a file it names as an argument, nor that of an interpreter
// that lies neither among the system's nor in an install tree.
TEST_F(CellTest, APupilsInterpreterLineShowsNoFolderOfTheTeachers) {
  TMachine::Write(Machine.Teacher / "key", "teachers-key-line\n");
  TMachine::Write(Machine.Teacher / "key.py", "print('teachers-key-line')\n");
  const fs::path elsewhere = Machine.Root / "elsewhere";
  Machine.Interpreter(elsewhere / "sh");
  std::vector<std::pair<std::string, std::string>> lines = {
      {"#!/bin/sh " + (Machine.Teacher / "key").string(), "the shell given a file of the teacher's"},
      {"#!" + (elsewhere / "sh").string(), "an interpreter beside the teacher's files"}};
  if (access("/usr/bin/python3", X_OK) == 0) {
    lines.emplace_back("#!/usr/bin/python3 " + (Machine.Teacher / "key.py").string(), "Python given the teacher's script");
  }
  for (const auto& [line, name] : lines) {
    const fs::path pupil = Machine.Pupils / "shebang";
    TMachine::Write(pupil, line + "\nexec \"${0%/*}/.hostile\" none\n");
    chmod(pupil.c_str(), 0755);
    Machine.Own(Machine.Root);
    const TChecked checked = Machine.Check({pupil});
    EXPECT_NE(checked.Status, 0) << name << ":\n" << checked.Output << checked.Error;
    EXPECT_EQ((checked.Output + checked.Error).find("teachers-key-line"), std::string::npos) << name;
  }
  TMachine::Write(Machine.Pupils / "shebang", "#!" + (elsewhere / "sh").string() + "\nexec \"${0%/*}/.hostile\" none\n");
  const TChecked strange = Machine.Check({Machine.Pupils / "shebang"});
  EXPECT_EQ(strange.Status, 2) << strange.Output;
  EXPECT_NE(strange.Error.find("its #! line names " + (elsewhere / "sh").string() +
                               ", which is neither the system's program nor in an interpreter's install tree"),
            std::string::npos)
      << strange.Error;
  // Shown by --read, it is the teacher's choice.
  const TChecked read = Machine.Check({"--read", elsewhere, Machine.Pupils / "shebang"});
  EXPECT_EQ(read.Status, 0) << read.Output << read.Error;
}

// In a class, a pupil's program sees its own file alone: not the others'
// nor earlier reports; and a program kept in a temporary folder sees none
// of that folder's other files.
TEST_F(CellTest, APupilSeesNoOtherPupilsFiles) {
  TMachine::Write(Machine.Class / "benes", "benes's-own-work\n");
  TMachine::Write(Machine.Class / "marks.csv", "benes,13,0\n");
  static_cast<void>(Machine.InClass("adamek", "read " + (Machine.Class / "benes").string()));
  static_cast<void>(Machine.InClass("cerny", "read " + (Machine.Class / "marks.csv").string()));
  const TChecked checked = Machine.Check({"--class", Machine.Class, "--read", Machine.Pupils, "--reports",
                                          Machine.Root / "reports", "--csv", Machine.Root / "marks.csv"});
  for (const std::string pupil : {"\nadamek ", "\ncerny "}) {
    const size_t row = checked.Output.find(pupil);
    ASSERT_NE(row, std::string::npos) << checked.Output << checked.Error;
    const std::string line = checked.Output.substr(row + 1, checked.Output.find('\n', row + 1) - row - 1);
    EXPECT_TRUE(line.ends_with("+  +  +      13       0")) << line;
  }

  char name[] = "/tmp/star-matrix-check-cell-test-pupil-XXXXXX";
  const int fd = mkstemp(name);
  close(fd);
  const fs::path beside = std::string(name) + "-beside";
  TMachine::Write(beside, "beside-in-tmp\n");
  TMachine::Write(name, "#!/bin/sh\nexec \"" + (Machine.Pupils / ".hostile").string() + "\" read " + beside.string() + "\n");
  chmod(name, 0755);
  static_cast<void>(chown(name, User(), User()));
  const TChecked alone = Machine.Check({"--read", Machine.Pupils, name});
  fs::remove(name);
  fs::remove(beside);
  EXPECT_EQ(alone.Status, 0) << alone.Output << alone.Error;
  EXPECT_EQ(alone.Output.find("beside-in-tmp"), std::string::npos) << alone.Output;
}

// A case's processes together hold no more memory than its bound: the
// program is ended, and the report says why.
TEST_F(CellTest, AProgramThatHoldsTooMuchMemoryIsEnded) {
  const TChecked checked = Machine.Check({"--memory", "64M", Machine.Pupil("greedy", "hold-memory")});
  EXPECT_EQ(checked.Status, 1) << checked.Output << checked.Error;
  EXPECT_NE(checked.Output.find("        did not end: its processes held more than 64 MiB of memory, the most a case may\n"),
            std::string::npos)
      << checked.Output;
  EXPECT_TRUE(Machine.LeftNothing());
}

// An interrupt, a closed terminal or a plain kill ends every case at once,
// and the checker with it, by the same signal; whatever the checker may
// still do, it removes what the cases had.
TEST_F(CellTest, AnInterruptEndsEveryCaseAndLeavesNothing) {
  static_cast<void>(Machine.InClass("adamek", "stay"));
  static_cast<void>(Machine.InClass("benes", "stay"));
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
    const TMachine::TStarted started =
        Machine.Start({"--class", Machine.Class, "--read", Machine.Pupils, "--timeout", "600"}, {});
    // The cases have begun once their programs stay.
    const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Left(Machine.Root) < 2 && std::chrono::steady_clock::now() < patience) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(Left(Machine.Root), 2);
    kill(started.Pid, signal);
    int status = 0;
    waitpid(started.Pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal) << ": " << status;
    EXPECT_EQ(Drain(started.Out->Read), "");
    // The kernel ends what the checker left, on its own time.
    while (Left(Machine.Root) > 0 && std::chrono::steady_clock::now() < patience) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(Left(Machine.Root), 0) << strsignal(signal);
    if (signal != SIGKILL) {
      EXPECT_TRUE(Machine.LeftNothing()) << strsignal(signal);
    }
    fs::remove_all(Machine.Temporary);
    fs::create_directory(Machine.Temporary);
    Machine.Own(Machine.Root);
  }
}

}  // namespace
