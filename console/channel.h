// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// What the input and the output channel share: opening a channel on its
// first use.
#pragma once

#include <cstdint>

#include "console/console.h"

// Opens a channel on its first use.  A failed opening sticks: every later
// use fails with the same code without asking the system again.
inline bool ChannelReady(TChannelState& state, TStdHandle handle, bool& isTerminal, int32_t notOpenCode) {
  if (state == TChannelState::NotOpen) {
    state = OsOpenHandle(handle, isTerminal) == 0 ? TChannelState::Open : TChannelState::Failed;
  }
  if (state == TChannelState::Open) return true;
  PendingIoError = notOpenCode;
  return false;
}
