// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/run/wake-posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>

// The handler writes a byte into each slot's pipe, and a run's poll waits
// on its own slot's.  A slot's pipe is made once and never closed, so the
// handler never writes into a descriptor that has come to mean something
// else.
struct TWaker {
  std::atomic<int> Write{-1};
  int Read = -1;
  bool Busy = false;  // taken by a run, under SlotLock
};

namespace {

// More than the runs that go on at once.
constexpr size_t MostRuns = 256;
std::array<TWaker, MostRuns> Wakers;
std::mutex SlotLock;

void OnChild(int /*signal*/) {
  const int saved = errno;
  const char byte = 0;
  for (const TWaker& waker : Wakers) {
    const int fd = waker.Write.load();
    if (fd >= 0) [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
  }
  errno = saved;
}

}  // namespace

void ListenForChildren() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_handler = OnChild;
    action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigemptyset(&action.sa_mask);
    sigaction(SIGCHLD, &action, nullptr);
    // A pupil's program that stops reading is no reason for the checker to die.
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    sigemptyset(&ignored.sa_mask);
    sigaction(SIGPIPE, &ignored, nullptr);
  });
}

std::mutex& StartLock() {
  static std::mutex lock;
  return lock;
}

TWakeSlot::TWakeSlot() {
  const std::lock_guard<std::mutex> hold(SlotLock);
  for (TWaker& waker : Wakers) {
    if (waker.Busy) continue;
    if (waker.Read < 0) {
      int ends[2];
      if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) std::abort();
      waker.Read = ends[0];
      waker.Write.store(ends[1]);
    }
    waker.Busy = true;
    Waker = &waker;
    break;
  }
  if (Waker == nullptr) std::abort();
  Drain();
}

TWakeSlot::~TWakeSlot() {
  const std::lock_guard<std::mutex> hold(SlotLock);
  Waker->Busy = false;
}

int TWakeSlot::Fd() const { return Waker->Read; }

void TWakeSlot::Drain() const {
  char drained[64];
  while (read(Waker->Read, drained, sizeof drained) > 0) {
  }
}
