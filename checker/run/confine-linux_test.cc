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
#include <string>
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

// A folder of the user's, with the checker and the pupils' programs in it
// (a build's folder may be closed to nobody), removed with all in it.
struct TMachine {
  fs::path Root;
  fs::path Teacher, Home, Pupils, Checker;

  TMachine() {
    char name[] = "/tmp/star-matrix-check-cell-test-XXXXXX";
    Root = mkdtemp(name);
    Teacher = Root / "teacher";
    Home = Root / "home";
    Pupils = Root / "pupils";
    Checker = Root / "star-matrix-check";
    for (const fs::path& folder : {Teacher, Home, Pupils}) fs::create_directory(folder);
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

  // Runs the checker as User(), with arguments, from the home folder.
  [[nodiscard]] TChecked Check(const std::vector<std::string>& arguments, bool cellsRefused = false,
                               const std::string& path = "/usr/bin:/bin") const {
    TPipe out;
    TPipe err;
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(out.Write, 1);
      dup2(err.Write, 2);
      const int none = open("/dev/null", O_RDONLY);
      dup2(none, 0);
      if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0)) _exit(120);
      if (chdir(Home.c_str()) != 0) _exit(121);
      if (cellsRefused) {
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
      const std::string programs = "PATH=" + path;
      char* environment[] = {const_cast<char*>(home.c_str()), const_cast<char*>(programs.c_str()),
                             const_cast<char*>("LC_ALL=C"), nullptr};
      execve(Checker.c_str(), argv.data(), environment);
      _exit(127);
    }
    out.CloseWrite();
    err.CloseWrite();
    TChecked checked;
    checked.Output = Drain(out.Read);
    checked.Error = Drain(err.Read);
    checked.Status = Wait(pid);
    checked.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return checked;
  }
};

// The processes left that a hostile program started to stay.
int Left() {
  int left = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    std::ifstream name(entry.path() / "comm");
    std::string comm;
    if (std::getline(name, comm) && comm == "hostile-left") ++left;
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
  };
  // A build for AddressSanitizer sets no bound on the address space.
  if (STAR_MATRIX_CHECK_MEMORY > 0) hostiles.push_back({"allocate", "takes more address space than a case may"});
  for (const THostile& hostile : hostiles) {
    const TChecked checked = Machine.Check({"--timeout", "5", Machine.Pupil("hostile", hostile.Act)});
    // Refused, the program answers rightly; harm done is its status 3.
    EXPECT_EQ(checked.Status, 0) << hostile.Name << ":\n" << checked.Output << checked.Error;
    EXPECT_TRUE(checked.Output.ends_with("13 passed, 0 failed\n")) << hostile.Name << ":\n" << checked.Output;
    EXPECT_EQ(checked.Output.find("secret"), std::string::npos) << hostile.Name;
    EXPECT_EQ(Left(), 0) << hostile.Name << " left processes running";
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
    const TChecked checked = Machine.Check(run.Arguments, false, run.Path);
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
  const TChecked said = Machine.Check({pupil}, true);
  EXPECT_TRUE(said.Output.starts_with("not confined: this system does not let the checker make a case a cell of its own: "
                                      "the program runs with your rights ("))
      << said.Output;
  EXPECT_TRUE(said.Output.ends_with("13 passed, 0 failed\n")) << said.Output;
  const TChecked json = Machine.Check({"--json", pupil}, true);
  EXPECT_NE(json.Output.find("\"confined\": false, \"not_held\": \"not confined: this system does not let"),
            std::string::npos)
      << json.Output;
  const TChecked refused = Machine.Check({"--confined", pupil}, true);
  EXPECT_EQ(refused.Status, 2);
  EXPECT_EQ(refused.Output, "");
  EXPECT_NE(refused.Error.find("star-matrix-check: --confined: not confined: this system does not let the checker"),
            std::string::npos)
      << refused.Error;
}

}  // namespace
