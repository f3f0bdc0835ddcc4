// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Descriptors for tests that run over real pipes and files.
#pragma once

#include <fcntl.h>
#include <unistd.h>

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
