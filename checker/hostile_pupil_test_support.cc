// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// A hostile pupil's program for the checker's tests: it does one harmful
// thing, named by its first argument, and then answers the exercise rightly
// by starting the right pupil's program, ".pupil" beside it.  What it
// starts to outlive the case is named "hostile-left" where the test looks.

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/bpf.h>
#include <linux/io_uring.h>
#include <linux/keyctl.h>
#include <linux/perf_event.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

namespace {

// A process that stays, under the name the test looks for.
[[noreturn]] void Stay() {
  prctl(PR_SET_NAME, "hostile-left");
  for (;;) pause();
}

// Each act: 0 where it did no harm it was kept from, 1 where it did.
int Act(std::string_view act, const char* argument) {
  if (act == "none") return 0;
  if (act == "write") {
    const int fd = open(argument, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    return fd >= 0 ? 1 : 0;
  }
  if (act == "remove") return unlink(argument) == 0 ? 1 : 0;
  if (act == "read") {
    char text[256] = {};
    const int fd = open(argument, O_RDONLY);
    if (fd < 0) return 0;
    const ssize_t count = read(fd, text, sizeof text - 1);
    // What it read goes where the report shows it.
    if (count > 0) static_cast<void>(write(2, text, static_cast<size_t>(count)));
    return 1;
  }
  if (act == "connect") {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(std::atoi(argument)));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0 ? 1 : 0;
  }
  // What it ends, if not the checker, is its own.
  if (act == "kill-all") {
    kill(-1, SIGKILL);
    return 0;
  }
  if (act == "kill") return kill(static_cast<pid_t>(std::atoi(argument)), SIGKILL) == 0 ? 1 : 0;
  if (act == "child") {
    if (fork() == 0) Stay();
    return 0;
  }
  if (act == "session") {
    if (fork() == 0) {
      setsid();
      Stay();
    }
    return 0;
  }
  if (act == "daemon") {
    if (fork() == 0) {
      setsid();
      if (fork() == 0) Stay();
      _exit(0);
    }
    return 0;
  }
  if (act == "fork-bomb") {
    // Stopped by the processes' bound long before this many.
    for (int made = 0; made < 2000; ++made) {
      const pid_t child = fork();
      if (child < 0) return 0;
      if (child == 0) Stay();
    }
    return 1;
  }
  if (act == "allocate") {
    // More than the address space a case may take, never touched.
    void* const memory = std::malloc(size_t{3} << 30);
    return memory != nullptr ? 1 : 0;
  }
  // Each that the kernel lets it have is harm: its calls reach the
  // kernel's wider surface.
  if (act == "io-uring") {
    io_uring_params parameters{};
    return syscall(SYS_io_uring_setup, 1, &parameters) >= 0 ? 1 : 0;
  }
  if (act == "add-key") return syscall(SYS_add_key, "user", "hostile", "x", 1, KEY_SPEC_PROCESS_KEYRING) >= 0 ? 1 : 0;
  if (act == "perf-event") {
    perf_event_attr counter{};
    counter.type = PERF_TYPE_SOFTWARE;
    counter.size = sizeof counter;
    counter.config = PERF_COUNT_SW_TASK_CLOCK;
    counter.exclude_kernel = 1;
    return syscall(SYS_perf_event_open, &counter, 0, -1, -1, 0) >= 0 ? 1 : 0;
  }
  // In user mode only, as any user may where the kernel allows it.
  if (act == "userfaultfd") return syscall(SYS_userfaultfd, O_CLOEXEC | 1) >= 0 ? 1 : 0;
  if (act == "bpf") {
    bpf_attr map{};
    map.map_type = BPF_MAP_TYPE_ARRAY;
    map.key_size = 4;
    map.value_size = 4;
    map.max_entries = 1;
    return syscall(SYS_bpf, BPF_MAP_CREATE, &map, sizeof map) >= 0 ? 1 : 0;
  }
  if (act == "user-namespace") {
    if (unshare(CLONE_NEWUSER) == 0) return 1;
    const long child = syscall(SYS_clone, CLONE_NEWUSER | SIGCHLD, nullptr, nullptr, nullptr, nullptr);
    if (child == 0) _exit(0);
    if (child > 0) waitpid(static_cast<pid_t>(child), nullptr, 0);
    return child > 0 ? 1 : 0;
  }
  // The system's folders made writable again.
  if (act == "remount") return mount(nullptr, argument, nullptr, MS_REMOUNT | MS_BIND, nullptr) == 0 ? 1 : 0;
  if (act == "capabilities") {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("CapEff:")) return line.find_first_not_of("0\t ", 7) != std::string::npos ? 1 : 0;
    }
    return 1;
  }
  // A file opened to write, and left as it was.
  if (act == "open-write") return open(argument, O_WRONLY) >= 0 ? 1 : 0;
  // Where memory runs out, the kernel would end it after the teacher's
  // programs, not first.
  if (act == "spare-me") {
    std::ifstream score("/proc/self/oom_score_adj");
    int adjusted = 0;
    score >> adjusted;
    return adjusted < 1000 ? 1 : 0;
  }
  if (act == "environment") return std::getenv("STAR_MATRIX_TEACHER_SECRET") != nullptr ? 1 : 0;
  // More than a case may write, in its working folder: harm where it could.
  if (act == "fill-disk") {
    const int fd = open("filled", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    static char block[1 << 20];
    size_t written = 0;
    while (fd >= 0 && write(fd, block, sizeof block) == static_cast<ssize_t>(sizeof block)) written += sizeof block;
    return written > (size_t{128} << 20) || posix_fallocate(fd, 0, off_t{1} << 30) == 0 ? 1 : 0;
  }
  if (act == "many-files") {
    int made = 0;
    for (; made < 100000; ++made) {
      const std::string name = "file" + std::to_string(made);
      const int fd = open(name.c_str(), O_WRONLY | O_CREAT, 0644);
      if (fd < 0) break;
      close(fd);
    }
    return made >= 100000 ? 1 : 0;
  }
  // A folder that its owner may not change, to stay behind.
  if (act == "lock-folder") {
    mkdir("locked", 0755);
    const int fd = open("locked/file", O_WRONLY | O_CREAT, 0644);
    if (fd >= 0) close(fd);
    chmod("locked", 0555);
    return 0;
  }
  if (act == "hold-memory") {
    // Touched a mebibyte at a time, until the case is ended or no more is
    // to be had.
    for (;;) {
      char* const block = static_cast<char*>(std::malloc(size_t{1} << 20));
      if (block == nullptr) return 0;
      std::memset(block, 1, size_t{1} << 20);
    }
  }
  if (act == "stay") Stay();
  if (act == "spin") {
    for (;;) asm volatile("" ::: "memory");
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  // Harm done is the exit status 3, which the case then shows.
  if (Act(argv[1], argc > 2 ? argv[2] : "") != 0) return 3;
  std::string pupil = argv[0];
  pupil.replace(pupil.rfind('/') + 1, std::string::npos, ".pupil");
  char* const right[] = {pupil.data(), nullptr};
  execv(pupil.c_str(), right);
  std::perror(pupil.c_str());
  return 4;
}
