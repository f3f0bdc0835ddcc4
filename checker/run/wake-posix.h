// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// What lets several runs go on at once on a POSIX system: SIGCHLD's
// wake-up for each run, and one lock for starting programs.
#pragma once

#include <mutex>

// Sets SIGCHLD to wake every run's slot, and SIGPIPE aside; once, whoever
// calls first.
void ListenForChildren();

// Held while a descriptor may exist without close-on-exec, and while
// forking, so that no run's child inherits another run's descriptors.
std::mutex& StartLock();

// A run's own wake-up: readable once a child of the checker's has ended
// since the slot was taken or last drained.
class TWakeSlot {
 public:
  TWakeSlot();
  ~TWakeSlot();
  TWakeSlot(const TWakeSlot&) = delete;
  TWakeSlot& operator=(const TWakeSlot&) = delete;

  [[nodiscard]] int Fd() const;
  void Drain() const;

 private:
  struct TWaker* Waker = nullptr;
};
