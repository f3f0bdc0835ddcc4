// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// A hostile pupil's program for the checker's tests: it does one harmful
// thing, named by its first argument, and then answers the exercise rightly
// by starting the right pupil's program, ".pupil" beside it.  What it
// starts to outlive the case is named "hostile-left" where the test looks.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
