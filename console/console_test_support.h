// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The console's tests over the scripted system: a fixture that starts each
// from a fresh system and fresh channels.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/os-fake.h"

// End of input when read, written apart so that no digit joins its escape.
inline const std::string CtrlZ = "\x1a";  // NOLINT(cert-err58-cpp)

class ConsoleTest : public testing::Test {
 protected:
  void SetUp() override { ResetFakeSystem(); }

  // Bytes of input the channel has taken: delivered, less still buffered.
  static size_t Consumed() {
    return Fake.InputTaken - static_cast<size_t>(InputChannel.Count - InputChannel.Position);
  }
};
