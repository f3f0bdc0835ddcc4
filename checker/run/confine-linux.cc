// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// A case's cell on Linux: new user, mount, network, IPC, UTS, cgroup and
// PID namespaces, entered by the case's own process.  In the PID
// namespace, a process of the checker's is the first (its init), which
// starts the program and ends as it ends, and with it every process left in
// the namespace; outside, the case's process waits for that init and ends
// as the program did.  Run by root, the cell's root is root's own, and
// the program, which runs as nobody, has no capability in it; a process
// outside the namespaces writes its user and group maps, as only a process
// with root's rights over the parent namespace may for more than its own.

#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/mount.h>
#include <linux/seccomp.h>
#include <poll.h>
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
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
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
// The working folder, in memory: room for any file of a small exercise,
// and a bound on how many, so that no case fills the disk or the memory.
constexpr const char* WorkBounds = "size=64m,nr_inodes=4096,mode=0700";
// Who runs a case's program when the checker is root.
constexpr unsigned Nobody = 65534;

// The processor that this checker is built for, as seccomp names it (0:
// one the filter below does not know), and which argument of clone holds
// its flags.
#if defined(__x86_64__)
constexpr uint32_t Architecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t Architecture = AUDIT_ARCH_AARCH64;
#elif defined(__arm__)
constexpr uint32_t Architecture = AUDIT_ARCH_ARM;
#elif defined(__i386__)
constexpr uint32_t Architecture = AUDIT_ARCH_I386;
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr uint32_t Architecture = AUDIT_ARCH_PPC64LE;
#elif defined(__s390x__)
constexpr uint32_t Architecture = AUDIT_ARCH_S390X;
#elif defined(__mips__) && _MIPS_SIM == _ABI64 && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr uint32_t Architecture = AUDIT_ARCH_MIPSEL64;
#elif defined(__riscv) && __riscv_xlen == 64
constexpr uint32_t Architecture = AUDIT_ARCH_RISCV64;
#else
constexpr uint32_t Architecture = 0;
#endif
#if defined(__s390x__)
constexpr size_t CloneFlags = 1;
#else
constexpr size_t CloneFlags = 0;
#endif
// On x86-64, the calls of the x32 interface, numbered from here.
constexpr uint32_t ForeignCalls = Architecture == AUDIT_ARCH_X86_64 ? 0x40000000U : 0xffffffffU;

// The calls that a case is refused, as judges refuse them: rings of
// asynchronous calls, keys, performance counters, page faults handled by
// the program, BPF, namespaces and mounts of its own, and a new kernel or
// its modules.  No interpreter needs any of them.  ptrace stays, as a
// leak sanitizer's program needs it: the PID namespace leaves it only the
// case's own processes.
constexpr long Refused[] = {
    __NR_io_uring_setup, __NR_io_uring_enter, __NR_io_uring_register, __NR_add_key, __NR_keyctl,
    __NR_request_key,    __NR_perf_event_open, __NR_userfaultfd,      __NR_bpf,     __NR_unshare,
    __NR_setns,          __NR_mount,           __NR_umount2,          __NR_pivot_root, __NR_open_tree,
    __NR_move_mount,     __NR_fsopen,          __NR_fsconfig,         __NR_fsmount, __NR_fspick,
    __NR_mount_setattr,  __NR_kexec_load,       __NR_init_module, __NR_finit_module,
    __NR_delete_module};

constexpr sock_filter Statement(uint16_t code, uint32_t k) { return {code, 0, 0, k}; }
constexpr sock_filter Jump(uint16_t code, uint32_t k, uint8_t yes, uint8_t no) { return {code, yes, no, k}; }

// The filter: another processor's calls end the program; each refused call
// fails with EPERM; clone3, whose flags a filter cannot read, fails as a
// kernel without it does, so that the C library uses clone, whose flags
// are read: a new user namespace is refused.
constexpr size_t FilterLength = 4 + 2 + 2 * std::size(Refused) + 2 + 5;
constexpr std::array<sock_filter, FilterLength> Filter() {
  constexpr uint32_t Fails = SECCOMP_RET_ERRNO | EPERM;
  constexpr uint32_t Missing = SECCOMP_RET_ERRNO | ENOSYS;
  constexpr uint32_t FlagsLow = offsetof(seccomp_data, args) + 8 * CloneFlags +
                                (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 4 : 0);
  std::array<sock_filter, FilterLength> filter{};
  size_t at = 0;
  filter[at++] = Statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch));
  filter[at++] = Jump(BPF_JMP | BPF_JEQ | BPF_K, Architecture, 1, 0);
  filter[at++] = Statement(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS);
  filter[at++] = Statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
  filter[at++] = Jump(BPF_JMP | BPF_JGE | BPF_K, ForeignCalls, 0, 1);
  filter[at++] = Statement(BPF_RET | BPF_K, Missing);
  for (const long call : Refused) {
    filter[at++] = Jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(call), 0, 1);
    filter[at++] = Statement(BPF_RET | BPF_K, Fails);
  }
  filter[at++] = Jump(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 0, 1);
  filter[at++] = Statement(BPF_RET | BPF_K, Missing);
  filter[at++] = Jump(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 0, 3);
  filter[at++] = Statement(BPF_LD | BPF_W | BPF_ABS, FlagsLow);
  filter[at++] = Jump(BPF_JMP | BPF_JSET | BPF_K, CLONE_NEWUSER, 0, 1);
  filter[at++] = Statement(BPF_RET | BPF_K, Fails);
  filter[at++] = Statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
  return filter;
}
constexpr std::array<sock_filter, FilterLength> CallFilter = Filter();

bool InSystemFolders(const fs::path& file) {
  return std::any_of(std::begin(SystemFolders), std::end(SystemFolders), [&](const char* system) {
    const std::string folder = system;
    return file.string().starts_with(folder + "/");
  });
}

// The install tree of an interpreter kept outside the system's folders
// (pyenv's, conda's, nvm's, ~/.local): the folder above the bin/ or shims/
// that its real file lies in.  None where that is the home folder or a
// folder above it, or the file lies in no such folder.
std::optional<fs::path> InstallTree(const fs::path& real) {
  const fs::path folder = real.parent_path();
  const fs::path above = folder.parent_path();
  const char* const home = std::getenv("HOME");  // NOLINT(concurrency-mt-unsafe)
  const std::string homeFolder = home != nullptr ? fs::weakly_canonical(home).string() : "";
  const bool holdsHome =
      above == "/" || (!homeFolder.empty() && (homeFolder == above.string() || homeFolder.starts_with(above.string() + "/")));
  if ((folder.filename() == "bin" || folder.filename() == "shims") && !holdsHome) return above;
  return std::nullopt;
}

// The folder that the checker's cases are made in.
fs::path TemporaryFolder() {
  const char* const temporary = std::getenv("TMPDIR");  // NOLINT(concurrency-mt-unsafe)
  return temporary != nullptr && *temporary != '\0' ? temporary : "/tmp";
}

// Whether folder is one that a program may not show whole: the machine's
// root, a temporary folder, which holds other programs' files, or one that
// holds the checker's cases.
bool SharedFolder(const fs::path& folder) {
  std::error_code failure;
  const std::string temporary = fs::weakly_canonical(TemporaryFolder(), failure).string();
  const std::string shown = folder.string();
  return shown == "/" || shown == "/tmp" || shown == "/var/tmp" || shown == "/dev/shm" || temporary == shown ||
         temporary.starts_with(shown + "/");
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
  // A file, to be bound over, where the shown one shows nothing of it.
  const auto place = [](const std::string& file) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return errno == EROFS ? 0 : errno;
    close(fd);
    return 0;
  };
  for (size_t at = 0; at + 1 < cell.Files.size(); at += 2) {
    if (const int error = place(cell.Files[at + 1]); error != 0) return error;
    if (mount(cell.Files[at].c_str(), cell.Files[at + 1].c_str(), nullptr, MS_BIND, nullptr) != 0) return errno;
    if (const int error = ReadOnly(cell.Files[at + 1].c_str()); error != 0) return error;
  }
  for (size_t at = 0; at + 1 < cell.Devices.size(); at += 2) {
    if (const int error = place(cell.Devices[at + 1]); error != 0) return error;
    if (mount(cell.Devices[at].c_str(), cell.Devices[at + 1].c_str(), nullptr, MS_BIND, nullptr) != 0) return errno;
  }
  if (mount("tmpfs", cell.Writable.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, cell.WorkOptions.c_str()) != 0) return errno;
  return 0;
}

// Run by root, in a process outside the namespace: once told that the
// case's process has made it, writes its maps through the case's /proc
// folder; tells the errno, or 0.
[[noreturn]] void WriteMaps(const TCell& cell, int process, int told, int tell) {
  char made = 0;
  int error = read(told, &made, 1) == 1 ? 0 : EPIPE;
  for (const auto& [file, map] : {std::pair{"uid_map", &cell.UserMap}, {"gid_map", &cell.GroupMap}}) {
    if (error != 0) break;
    const int fd = openat(process, file, O_WRONLY | O_CLOEXEC);
    if (fd < 0 || write(fd, map->data(), map->size()) != static_cast<ssize_t>(map->size())) error = errno;
    if (fd >= 0) close(fd);
  }
  [[maybe_unused]] const ssize_t written = write(tell, &error, sizeof error);
  _exit(0);
}

// The new user namespace's maps: the user's own ids where the checker is
// an ordinary user; root's and nobody's where it is root.
int MapUsers(const TCell& cell) {
  if (!cell.AsNobody) {
    if (unshare(CLONE_NEWUSER) != 0) return errno;
    if (const int error = WriteFile("/proc/self/setgroups", "deny"); error != 0) return error;
    if (const int error = WriteFile("/proc/self/uid_map", cell.UserMap); error != 0) return error;
    return WriteFile("/proc/self/gid_map", cell.GroupMap);
  }
  // Root's groups are no program's.
  if (setgroups(0, nullptr) != 0 || setresgid(0, 0, 0) != 0) return errno;
  const int process = open("/proc/self", O_PATH | O_DIRECTORY | O_CLOEXEC);
  int made[2];
  int mapped[2];
  if (process < 0 || pipe2(made, O_CLOEXEC) != 0 || pipe2(mapped, O_CLOEXEC) != 0) return errno;
  const pid_t writer = fork();
  if (writer < 0) return errno;
  if (writer == 0) WriteMaps(cell, process, made[0], mapped[1]);
  close(made[0]);
  close(mapped[1]);
  close(process);
  int error = unshare(CLONE_NEWUSER) == 0 ? WriteFile("/proc/self/setgroups", "deny") : errno;
  if (error == 0) [[maybe_unused]] const ssize_t written = write(made[1], "", 1);
  close(made[1]);
  int told = EPIPE;
  if (read(mapped[0], &told, sizeof told) != sizeof told) told = EPIPE;
  if (error == 0) error = told;
  close(mapped[0]);
  waitpid(writer, nullptr, 0);
  return error;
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

TStartFailure MakeCell(const std::vector<std::string>& command, const std::string& file, TOwn own,
                       const std::vector<std::string>& alsoShown, TCell& cell, std::string& detail) {
  std::error_code failure;
  std::string pattern = TemporaryFolder().string() + "/star-matrix-check-case-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    detail = std::generic_category().message(errno);
    return TStartFailure::Other;
  }
  cell.Folder = pattern;
  cell.Root = cell.Folder + "/root";
  cell.Work = cell.Folder + "/work";
  if (mkdir(cell.Root.c_str(), 0700) != 0 || mkdir(cell.Work.c_str(), 0700) != 0) {
    detail = std::generic_category().message(errno);
    return TStartFailure::Other;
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
  // Whether a folder shown already holds path.
  const auto held = [&](const fs::path& path) {
    for (size_t at = 0; at < cell.Shown.size(); at += 2) {
      const std::string& shown = cell.Shown[at];
      if (path.string() == shown || path.string().starts_with(shown + "/")) return true;
    }
    return false;
  };
  // A folder shown read-only at its own path, unless one shown already holds it.
  const auto show = [&](const fs::path& path) {
    if (held(path)) return;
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
  for (const std::string& folder : alsoShown) {
    const fs::path real = fs::canonical(folder, failure);
    if (failure) {
      detail = folder + ": " + failure.message();
      return TStartFailure::Other;
    }
    show(real);
  }
  // A pupil's file, by its real path: its folder shown, or where that is
  // the class's or one that other programs share, the file alone.
  cell.Command = command;
  const auto showPupils = [&](const fs::path& named) {
    fs::path real = fs::canonical(named, failure);
    if (failure) return named;
    if (own == TOwn::Folder && !SharedFolder(real.parent_path())) {
      show(real.parent_path());
    } else if (!held(real)) {
      make(real.parent_path());
      cell.Files.push_back(real.string());
      cell.Files.push_back(in(real));
    }
    return real;
  };
  // The interpreter that file's "#!" line starts, through env's search of
  // the PATH too; empty where there is none.
  const auto interpreterOf = [&](const fs::path& script) -> fs::path {
    const std::vector<std::string> line = InterpreterLine(script.string());
    if (line.empty()) return {};
    if (fs::path(line.front()).filename() != "env" || line.size() < 2) return fs::canonical(line.front(), failure);
    // env's first word that is neither an option nor a variable.
    const size_t start = line[1].find_first_not_of(' ', line[1].starts_with("-S") ? 2 : 0);
    const std::string name = line[1].substr(start, line[1].find(' ', start) - start);
    if (name.starts_with("-") || name.find('=') != std::string::npos) return {};
    const TFound named = FindProgram(name);
    if (named.Failure != TStartFailure::None) return {};
    return fs::canonical(named.File, failure);
  };
  // The interpreters that a "#!" line starts in turn, from script's: each
  // outside the system's folders shown by its install tree.  A teacher's
  // interpreter may lie anywhere, and its folder is shown; one that a
  // pupil's line names must be the system's, one of an install tree, or
  // in a folder shown already.
  const auto showInterpreters = [&](fs::path script, bool teachers) {
    for (int depth = 0; depth < MostInterpreters; ++depth) {
      const fs::path real = interpreterOf(script);
      if (real.empty() || failure) return true;
      if (!InSystemFolders(real) && !held(real)) {
        const std::optional<fs::path> tree = InstallTree(real);
        if (!tree && !teachers) {
          detail = real.string();
          return false;
        }
        show(tree.value_or(real.parent_path()));
      }
      script = real;
    }
    return true;
  };
  // The program named by a path is a pupil's; one found on the PATH, or
  // one with a script after it, the teacher's interpreter, shown by its
  // install tree.
  const bool interpreter = command.size() > 1 || command.front().find('/') == std::string::npos;
  if (interpreter) {
    const fs::path real = fs::canonical(file, failure);
    if (!failure && !InSystemFolders(real)) show(InstallTree(real).value_or(real.parent_path()));
    cell.Command.front() = failure ? file : real.string();
    showInterpreters(real, true);
  } else {
    cell.Command.front() = showPupils(file).string();
    if (!showInterpreters(cell.Command.front(), false)) return TStartFailure::StrangeInterpreter;
  }
  // The files that the arguments name, a script the first: the pupil's.
  for (size_t at = 1; at < cell.Command.size(); ++at) {
    if (fs::is_regular_file(cell.Command[at], failure)) cell.Command[at] = showPupils(cell.Command[at]).string();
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
  // The working folder is the cell's /tmp, or where a folder shown is in
  // /tmp or holds it, the case's folder's own path.
  const auto inTmp = [](const std::string& shown) {
    return shown == "/tmp" || shown.starts_with("/tmp/") || std::string("/tmp").starts_with(shown + "/");
  };
  const bool tmpShown = std::any_of(cell.Shown.begin(), cell.Shown.end(), inTmp) ||
                        std::any_of(cell.Files.begin(), cell.Files.end(), inTmp);
  cell.Inside = tmpShown ? cell.Work : "/tmp";
  make(cell.Inside);
  cell.Writable = in(cell.Inside);
  cell.AsNobody = geteuid() == 0;
  cell.WorkOptions = WorkBounds;
  if (cell.AsNobody) {
    // Root's files stay root's: the program is nobody, in its cell too.
    const std::string nobody = std::to_string(Nobody);
    cell.UserMap = "0 0 1\n" + nobody + " " + nobody + " 1\n";
    cell.GroupMap = cell.UserMap;
    cell.WorkOptions += ",uid=" + nobody + ",gid=" + nobody;
  } else {
    cell.UserMap = std::to_string(getuid()) + " " + std::to_string(getuid()) + " 1\n";
    cell.GroupMap = std::to_string(getgid()) + " " + std::to_string(getgid()) + " 1\n";
  }
  cell.Processes = ProcessesCountedByNamespace() ? MostProcesses : 0;
  for (const char* variable : KeptVariables) {
    const char* const value = std::getenv(variable);  // NOLINT(concurrency-mt-unsafe)
    if (value != nullptr) cell.Environment.push_back(std::string(variable) + "=" + value);
  }
  cell.Environment.push_back("HOME=" + cell.Inside);
  cell.Environment.push_back("TMPDIR=" + cell.Inside);
  return TStartFailure::None;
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
  if (const int error = MapUsers(cell); error != 0) return error;
  if (unshare(CLONE_NEWNS | CLONE_NEWNET | CLONE_NEWIPC | CLONE_NEWUTS | CLONE_NEWCGROUP | CLONE_NEWPID) != 0) {
    return errno;
  }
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
  // The namespace ends with the case's process, even where that is killed
  // before this: then no process reads what the init would tell.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  pollfd reader{ended[1], POLLOUT, 0};
  if (poll(&reader, 1, 0) != 0 && (reader.revents & POLLERR) != 0) _exit(0);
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
  // Under root, the program is nobody: every capability goes as it ceases
  // to be root, and the mounts stay as they are.
  if (cell.AsNobody && (setresgid(Nobody, Nobody, Nobody) != 0 || setresuid(Nobody, Nobody, Nobody) != 0)) {
    return errno;
  }
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return errno;
  // cppcheck-suppress knownConditionTrueFalse ; 0 only on a processor that the filter does not know
  if (Architecture != 0) {
    const sock_fprog filter{static_cast<unsigned short>(CallFilter.size()), const_cast<sock_filter*>(CallFilter.data())};
    if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) return errno;
  }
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
    // Run by root, no program may run outside a cell.
    probed.Refused = geteuid() == 0;
    if (MakeCell({"/bin/true"}, "/bin/true", TOwn::File, {}, cell, error) != TStartFailure::None) {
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
    probed.Refused = false;
    if (!ProcessesCountedByNamespace()) probed.Missing = "a case's processes are not bounded before Linux 5.14";
    // cppcheck-suppress knownConditionTrueFalse ; as above
    if (Architecture == 0) probed.Missing = "a case's system calls are not filtered on this processor";
    return probed;
  }();
  return confinement;
}
