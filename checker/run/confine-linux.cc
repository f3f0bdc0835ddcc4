// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// A case's cell on Linux: new user, mount, network, IPC, UTS, cgroup and
// PID namespaces, entered by the case's own process.  In the PID
// namespace, a process of the checker's is the first (its init), which
// starts the program and ends as it ends, and with it every process left in
// the namespace; outside, the case's process waits for that init and ends
// as the program did.

#include <fcntl.h>
#include <linux/mount.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "checker/run/confine.h"
#include "checker/run/find-posix.h"
#include "checker/run/process.h"

namespace {

namespace fs = std::filesystem;

// The system's folders a program and its interpreter need; each that is a
// link on this system (a merged /usr) is a link in the cell too.
constexpr const char* SystemFolders[] = {"/usr", "/etc", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"};
constexpr const char* Devices[] = {"/dev/null", "/dev/zero", "/dev/full", "/dev/random", "/dev/urandom"};
// The processes and threads a case may have at once: an interpreter's
// threads and a program's children, not a fork bomb's.
constexpr rlim_t MostProcesses = 128;
// The environment's variables the cell keeps: how to find programs and
// which language to speak.  TERM is the checker's own (process.h).
constexpr const char* KeptVariables[] = {"PATH", "LANG", "LC_ALL", "LC_MESSAGES", "LC_CTYPE"};

// How many interpreters a script may start in turn, as the kernel allows.
constexpr int MostInterpreters = 4;

bool InSystemFolders(const fs::path& file) {
  return std::any_of(std::begin(SystemFolders), std::end(SystemFolders), [&](const char* system) {
    const std::string folder = system;
    return file.string().starts_with(folder + "/");
  });
}

// The install tree of an interpreter kept outside the system's folders
// (pyenv's, conda's, nvm's, ~/.local): the folder above the bin/ or shims/
// that its real file lies in; else that file's own folder.  Never the home
// folder nor a folder above it.
fs::path InstallTree(const fs::path& real) {
  fs::path folder = real.parent_path();
  fs::path above = folder.parent_path();
  const char* const home = std::getenv("HOME");  // NOLINT(concurrency-mt-unsafe)
  const std::string homeFolder = home != nullptr ? fs::weakly_canonical(home).string() : "";
  const bool holdsHome =
      above == "/" || (!homeFolder.empty() && (homeFolder == above.string() || homeFolder.starts_with(above.string() + "/")));
  if ((folder.filename() == "bin" || folder.filename() == "shims") && !holdsHome) return above;
  return folder;
}

// Writes text into file whole, or gives the errno.
int WriteFile(const char* file, const std::string& text) {
  const int fd = open(file, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  const bool whole = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const int error = whole ? 0 : errno;
  close(fd);
  return error;
}

// The folder's mount made read-only, with all below it.
int ReadOnly(const char* folder) {
  mount_attr attributes{};
  attributes.attr_set = MOUNT_ATTR_RDONLY | MOUNT_ATTR_NOSUID | MOUNT_ATTR_NODEV;
  return syscall(SYS_mount_setattr, AT_FDCWD, folder, AT_RECURSIVE, &attributes, sizeof attributes) == 0 ? 0 : errno;
}

// Ends as the wait status says a process ended: by the same signal, or
// with the same exit status.
[[noreturn]] void EndAs(int status) {
  if (WIFSIGNALED(status)) {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigaction(WTERMSIG(status), &standard, nullptr);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, WTERMSIG(status));
    // The process has one thread: it is the case's forked process.
    sigprocmask(SIG_UNBLOCK, &signals, nullptr);  // NOLINT(concurrency-mt-unsafe)
    kill(getpid(), WTERMSIG(status));
    _exit(128 + WTERMSIG(status));
  }
  _exit(WEXITSTATUS(status));
}

// Each step of building the cell, its errno on failure.
int BuildRoot(const TCell& cell) {
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return errno;
  if (mount("tmpfs", cell.Root.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755,size=1m") != 0) return errno;
  for (const std::string& folder : cell.Folders) {
    // A folder of one shown read-only is there already, or its mount fails.
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST && errno != EROFS) return errno;
  }
  for (size_t at = 0; at + 1 < cell.Links.size(); at += 2) {
    if (symlink(cell.Links[at + 1].c_str(), cell.Links[at].c_str()) != 0) return errno;
  }
  for (size_t at = 0; at + 1 < cell.Shown.size(); at += 2) {
    if (mount(cell.Shown[at].c_str(), cell.Shown[at + 1].c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) return errno;
    if (const int error = ReadOnly(cell.Shown[at + 1].c_str()); error != 0) return error;
  }
  for (size_t at = 0; at + 1 < cell.Devices.size(); at += 2) {
    const int fd = open(cell.Devices[at + 1].c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    close(fd);
    if (mount(cell.Devices[at].c_str(), cell.Devices[at + 1].c_str(), nullptr, MS_BIND, nullptr) != 0) return errno;
  }
  if (mount(cell.Work.c_str(), cell.Writable.c_str(), nullptr, MS_BIND, nullptr) != 0) return errno;
  return 0;
}

// In the namespace's init: the cell made the root, and the case's folder
// the program's working folder.
int MoveIntoRoot(const TCell& cell) {
  if (mount("proc", cell.Proc.c_str(), "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) return errno;
  if (chdir(cell.Root.c_str()) != 0) return errno;
  // The old root goes under the new one and is taken away.
  if (syscall(SYS_pivot_root, ".", ".") != 0) return errno;
  if (umount2(".", MNT_DETACH) != 0) return errno;
  if (chdir("/") != 0) return errno;
  if (mount(nullptr, "/", nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) != 0) return errno;
  if (chdir(cell.Inside.c_str()) != 0) return errno;
  return 0;
}

// Whether the kernel counts a user's processes in each user namespace of
// its own (Linux 5.14), so that a case's bound is its own alone.
bool ProcessesCountedByNamespace() {
  utsname system{};
  if (uname(&system) != 0) return false;
  char* end = nullptr;
  const long major = std::strtol(system.release, &end, 10);
  const long minor = *end == '.' ? std::strtol(end + 1, nullptr, 10) : 0;
  return major > 5 || (major == 5 && minor >= 14);
}

}  // namespace

bool MakeCell(const std::vector<std::string>& command, const std::string& file,
              const std::vector<std::string>& alsoShown, TCell& cell, std::string& error) {
  std::error_code failure;
  const char* const temporary = std::getenv("TMPDIR");  // NOLINT(concurrency-mt-unsafe)
  std::string pattern = (temporary != nullptr && *temporary != '\0' ? std::string(temporary) : "/tmp") +
                        "/star-matrix-check-case-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    error = std::generic_category().message(errno);
    return false;
  }
  cell.Folder = pattern;
  cell.Root = cell.Folder + "/root";
  cell.Work = cell.Folder + "/work";
  if (mkdir(cell.Root.c_str(), 0700) != 0 || mkdir(cell.Work.c_str(), 0700) != 0) {
    error = std::generic_category().message(errno);
    return false;
  }
  const auto in = [&](const fs::path& path) { return cell.Root + path.string(); };
  // Each folder of path in the root, parents first.
  const auto make = [&](const fs::path& path) {
    fs::path made = "/";
    for (const fs::path& part : path.relative_path()) {
      made /= part;
      const std::string inside = in(made);
      if (std::find(cell.Folders.begin(), cell.Folders.end(), inside) == cell.Folders.end()) {
        cell.Folders.push_back(inside);
      }
    }
  };
  // A folder shown read-only at its own path, unless one shown already holds it.
  const auto show = [&](const fs::path& path) {
    for (size_t at = 0; at < cell.Shown.size(); at += 2) {
      const std::string& shown = cell.Shown[at];
      if (path.string() == shown || path.string().starts_with(shown + "/")) return;
    }
    make(path);
    cell.Shown.push_back(path.string());
    cell.Shown.push_back(in(path));
  };
  for (const char* system : SystemFolders) {
    const fs::file_status status = fs::symlink_status(system, failure);
    if (failure || !fs::exists(status)) continue;
    if (fs::is_symlink(status)) {
      cell.Links.push_back(in(system));
      cell.Links.push_back(fs::read_symlink(system, failure).string());
    } else if (fs::is_directory(status)) {
      show(system);
    }
  }
  // The program's own file, and each file its arguments name (an
  // interpreter's script): each named by its real path, its folder shown.
  cell.Command = command;
  const auto showFolderOf = [&](const fs::path& named) {
    fs::path real = fs::canonical(named, failure);
    if (failure) return named;
    show(real.parent_path());
    return real;
  };
  // An interpreter's install tree, and those of the interpreters its
  // "#!" line starts in turn, through env's search of the PATH too.
  const auto showInterpreter = [&](const fs::path& found) {
    fs::path real = fs::canonical(found, failure);
    for (int depth = 0; !failure && depth < MostInterpreters; ++depth) {
      if (!InSystemFolders(real)) show(InstallTree(real));
      const std::vector<std::string> line = InterpreterLine(real.string());
      if (line.empty()) break;
      if (fs::path(line.front()).filename() == "env" && line.size() > 1) {
        // env's first word that is neither an option nor a variable.
        const size_t start = line[1].find_first_not_of(' ', line[1].starts_with("-S") ? 2 : 0);
        const std::string name = line[1].substr(start, line[1].find(' ', start) - start);
        if (name.starts_with("-") || name.find('=') != std::string::npos) break;
        const TFound named = FindProgram(name);
        if (named.Failure != TStartFailure::None) break;
        real = fs::canonical(named.File, failure);
      } else {
        real = fs::canonical(line.front(), failure);
      }
    }
  };
  // The program named by a path is a pupil's, its folder shown; one found
  // on the PATH, or one with a script after it, an interpreter.
  const bool interpreter = command.size() > 1 || command.front().find('/') == std::string::npos;
  if (interpreter) showInterpreter(file);
  cell.Command.front() = showFolderOf(file).string();
  if (!interpreter) showInterpreter(file);
  for (size_t at = 1; at < cell.Command.size(); ++at) {
    if (fs::is_regular_file(cell.Command[at], failure)) cell.Command[at] = showFolderOf(cell.Command[at]).string();
  }
  for (const std::string& folder : alsoShown) {
    const fs::path real = fs::canonical(folder, failure);
    if (failure) {
      error = folder + ": " + failure.message();
      return false;
    }
    show(real);
  }
  make("/dev");
  for (const char* device : Devices) {
    if (!fs::exists(device, failure)) continue;
    cell.Devices.emplace_back(device);
    cell.Devices.push_back(in(device));
  }
  for (const auto& [link, target] : {std::pair{"/dev/fd", "/proc/self/fd"}, {"/dev/stdin", "/proc/self/fd/0"},
                                     {"/dev/stdout", "/proc/self/fd/1"}, {"/dev/stderr", "/proc/self/fd/2"}}) {
    cell.Links.push_back(in(link));
    cell.Links.emplace_back(target);
  }
  make("/proc");
  cell.Proc = in("/proc");
  // The case's folder is the cell's /tmp, or where a folder shown is in
  // /tmp or holds it, at its own path.
  const bool tmpShown = std::any_of(cell.Shown.begin(), cell.Shown.end(), [](const std::string& shown) {
    return shown == "/tmp" || shown.starts_with("/tmp/") || std::string("/tmp").starts_with(shown + "/");
  });
  cell.Inside = tmpShown ? cell.Work : "/tmp";
  make(cell.Inside);
  cell.Writable = in(cell.Inside);
  cell.UserMap = std::to_string(getuid()) + " " + std::to_string(getuid()) + " 1\n";
  cell.GroupMap = std::to_string(getgid()) + " " + std::to_string(getgid()) + " 1\n";
  cell.Processes = ProcessesCountedByNamespace() ? MostProcesses : 0;
  for (const char* variable : KeptVariables) {
    const char* const value = std::getenv(variable);  // NOLINT(concurrency-mt-unsafe)
    if (value != nullptr) cell.Environment.push_back(std::string(variable) + "=" + value);
  }
  cell.Environment.push_back("HOME=" + cell.Inside);
  cell.Environment.push_back("TMPDIR=" + cell.Inside);
  return true;
}

int EnterCell(const TCell& cell, int& failure) {
  // The processes in between never start a program, so close-on-exec
  // closes nothing of theirs: every descriptor but the streams and the
  // failure's pipe is closed here, lest another run's pipes stay open.
  if (failure != 3) {
    if (dup3(failure, 3, O_CLOEXEC) != 3) return errno;
    failure = 3;
  }
  if (close_range(4, ~0U, 0) != 0) return errno;
  // The checker's SIGCHLD handler would write into descriptors that here
  // are the cell's own.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigaction(SIGCHLD, &standard, nullptr);
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET | CLONE_NEWIPC | CLONE_NEWUTS | CLONE_NEWCGROUP |
              CLONE_NEWPID) != 0) {
    return errno;
  }
  if (const int error = WriteFile("/proc/self/setgroups", "deny"); error != 0) return error;
  if (const int error = WriteFile("/proc/self/uid_map", cell.UserMap); error != 0) return error;
  if (const int error = WriteFile("/proc/self/gid_map", cell.GroupMap); error != 0) return error;
  if (const int error = BuildRoot(cell); error != 0) return error;
  int ended[2];
  if (pipe2(ended, O_CLOEXEC) != 0) return errno;
  const pid_t init = fork();
  if (init < 0) return errno;
  if (init > 0) {
    // Outside: ends as the program ends.
    close(failure);
    close(ended[1]);
    for (int fd = 0; fd < 3; ++fd) close(fd);
    int status = 0;
    waitpid(init, &status, 0);
    if (read(ended[0], &status, sizeof status) != sizeof status) status = SIGKILL;
    EndAs(status);
  }
  close(ended[0]);
  if (const int error = MoveIntoRoot(cell); error != 0) return error;
  const pid_t program = fork();
  if (program < 0) return errno;
  if (program > 0) {
    // The namespace's init: waits for the program, and takes every process
    // whose parent has gone.
    close(failure);
    for (int fd = 0; fd < 3; ++fd) close(fd);
    for (;;) {
      int status = 0;
      const pid_t ended_pid = wait(&status);
      if (ended_pid == program || (ended_pid < 0 && errno == ECHILD)) {
        [[maybe_unused]] const ssize_t written = write(ended[1], &status, sizeof status);
        _exit(0);
      }
    }
  }
  close(ended[1]);
  prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
  if (cell.Processes > 0) {
    const rlimit processes{cell.Processes, cell.Processes};
    setrlimit(RLIMIT_NPROC, &processes);
  }
  return 0;
}

void RemoveCell(const TCell& cell) {
  if (cell.Folder.empty()) return;
  std::error_code failure;
  fs::remove_all(cell.Folder, failure);
}

const TConfinement& Confinement() {
  static const TConfinement confinement = [] {
    TConfinement probed;
    TCell cell;
    std::string error;
    if (!MakeCell({"/bin/true"}, "/bin/true", {}, cell, error)) {
      probed.Missing = "there is no folder for a case's cell: the program runs with your rights";
      probed.Detail = error;
      return probed;
    }
    int told[2];
    if (pipe2(told, O_CLOEXEC) != 0) std::abort();
    std::vector<char*> argv = {cell.Command.front().data(), nullptr};
    std::vector<char*> environment = {nullptr};
    const pid_t probe = fork();
    if (probe < 0) std::abort();
    if (probe == 0) {
      int entered = EnterCell(cell, told[1]);
      if (entered == 0) {
        execve(argv[0], argv.data(), environment.data());
        entered = errno;
      }
      [[maybe_unused]] const ssize_t written = write(told[1], &entered, sizeof entered);
      _exit(127);
    }
    close(told[1]);
    int refused = 0;
    const bool failed = read(told[0], &refused, sizeof refused) == sizeof refused;
    close(told[0]);
    int status = 0;
    waitpid(probe, &status, 0);
    RemoveCell(cell);
    if (failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      probed.Missing =
          "this system does not let the checker make a case a cell of its own: the program runs with your rights";
      // The probe runs before any thread of the checker's.
      probed.Detail = failed ? std::strerror(refused) : "";  // NOLINT(concurrency-mt-unsafe)
      return probed;
    }
    probed.Held = true;
    if (!ProcessesCountedByNamespace()) probed.Missing = "a case's processes are not bounded before Linux 5.14";
    return probed;
  }();
  return confinement;
}
