// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Descriptors and programs for the tests that run over real pipes, files,
// terminals and processes.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

// A pipe whose ends close with it, or earlier one at a time.  Both ends are
// close-on-exec, so a started program gets only what it is handed.
struct TPipe {
  int Read = -1;
  int Write = -1;
  TPipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) == 0) {
      Read = fds[0];
      Write = fds[1];
    }
  }
  TPipe(const TPipe&) = delete;
  TPipe& operator=(const TPipe&) = delete;
  ~TPipe() {
    CloseRead();
    CloseWrite();
  }
  void CloseRead() {
    if (Read >= 0) close(Read);
    Read = -1;
  }
  void CloseWrite() {
    if (Write >= 0) close(Write);
    Write = -1;
  }
};

// A descriptor closed with this object.
struct TFd {
  int Fd;
  explicit TFd(int fd) : Fd(fd) {}
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() {
    if (Fd >= 0) close(Fd);
  }
};

inline int TemporaryFile() {
  char path[] = "/tmp/star-matrix-test-XXXXXX";
  const int fd = mkostemp(path, O_CLOEXEC);
  unlink(path);
  return fd;
}

inline std::string ContentsOf(int fd) {
  std::string text;
  char chunk[65536];
  ssize_t count;
  for (off_t at = 0; (count = pread(fd, chunk, sizeof chunk, at)) > 0; at += count) {
    text.append(chunk, static_cast<size_t>(count));
  }
  return text;
}

// Starts file with argv (its name first) and these descriptors as 0, 1 and
// 2 (-1: closed), and SIGPIPE at its default, as a shell would; where user
// is not -1 and the test runs as root, as that user with no other group.
inline pid_t StartProgram(int in, int out, int err, const std::string& file, const std::vector<std::string>& argv,
                          int user = -1) {
  std::vector<char*> args;
  // cppcheck-suppress useStlAlgorithm ; a transform needs the same cast and reads worse
  for (const std::string& word : argv) args.push_back(const_cast<char*>(word.c_str()));
  args.push_back(nullptr);
  // Only async-signal-safe calls between fork and exec.
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int sources[3] = {in, out, err};
  int moved[3];
  for (int i = 0; i < 3; ++i)
    moved[i] = sources[i] < 0 ? -1 : fcntl(sources[i], F_DUPFD_CLOEXEC, 10);
  for (int i = 0; i < 3; ++i) {
    if (moved[i] < 0) {
      close(i);
    } else {
      dup2(moved[i], i);
    }
  }
  signal(SIGPIPE, SIG_DFL);
  if (user >= 0 && geteuid() == 0 &&
      (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(user)) != 0 || setuid(static_cast<uid_t>(user)) != 0)) {
    _exit(126);
  }
  execve(file.c_str(), args.data(), environ);
  _exit(127);
}

// How a child ended: its exit status, or 128 + the signal that killed it, and
// the processor time it used.
struct TEnded {
  int Status;
  double CpuSeconds;
  long PeakKilobytes;  // the most of the child's and its waited-for descendants'
};

inline TEnded WaitWithCpu(pid_t pid) {
  int status = 0;
  rusage usage = {};
  wait4(pid, &status, 0, &usage);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
          static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
          usage.ru_maxrss};
}

inline int Wait(pid_t pid) { return WaitWithCpu(pid).Status; }

// Reads everything from fd until its writers have gone.
inline std::string Drain(int fd) {
  std::string text;
  char chunk[65536];
  ssize_t count;
  while ((count = read(fd, chunk, sizeof chunk)) > 0)
    text.append(chunk, static_cast<size_t>(count));
  return text;
}

// Reads from fd until want bytes have come or the time is up.
inline std::string ReadAtLeast(int fd, size_t want, int milliseconds = 5000) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (text.size() < want && std::chrono::steady_clock::now() < deadline) {
    pollfd entry = {fd, POLLIN, 0};
    if (poll(&entry, 1, 50) <= 0) continue;
    char chunk[65536];
    const ssize_t count = read(fd, chunk, sizeof chunk);
    if (count <= 0) break;
    text.append(chunk, static_cast<size_t>(count));
  }
  return text;
}

inline void WriteAll(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t count = write(fd, text.data() + done, text.size() - done);
    if (count <= 0) return;
    done += static_cast<size_t>(count);
  }
}

// A pseudo-terminal with no echo and no LF to CR LF translation, so that
// the master reads the program's bytes as they are.
inline bool OpenRawTerminal(int& master, int& slave) {
  termios raw = {};
  cfmakeraw(&raw);
  if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) return false;
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  return true;
}
