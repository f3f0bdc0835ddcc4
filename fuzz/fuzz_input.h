// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// How a fuzzer's bytes become a scripted standard input:
//
//   byte 0, byte 1   flags for the target
//   byte 2           k, the number of scripted reads (k % 64)
//   k bytes          one read each: 0 reads nothing (end of input), 0x01 to
//                    0xEF deliver at most (b - 1) % 128 + 1 bytes, 0xF0 to
//                    0xFF fail with one of sixteen codes
//   the rest         the bytes standard input holds
//
// After the script every read takes as much as it is asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/os-fake.h"

struct TFuzzInput {
  uint8_t Flags[2] = {0, 0};
  std::vector<TFakeCall> Reads;
  std::string Input;
};

inline TFuzzInput DecodeFuzzInput(const uint8_t* data, size_t size) {
  // Real errno values and the program's own codes alike: the reader must
  // treat each the same way.
  static constexpr int32_t FailureCodes[16] = {5,  1005, 21,   104, 106, 100, 2,  4,
                                               11, 9,    1004, 32,  1,   7,   22, 13};
  TFuzzInput decoded;
  size_t at = 0;
  decoded.Flags[0] = at < size ? data[at++] : 0;
  decoded.Flags[1] = at < size ? data[at++] : 0;
  const size_t reads = at < size ? data[at++] % 64 : 0;
  for (size_t i = 0; i < reads && at < size; ++i) {
    const uint8_t b = data[at++];
    if (b >= 0xF0) {
      decoded.Reads.push_back({0, FailureCodes[b & 0x0F]});
    } else {
      decoded.Reads.push_back({b == 0 ? 0 : (b - 1) % 128 + 1, 0});
    }
  }
  decoded.Input.assign(reinterpret_cast<const char*>(data + at), size - at);
  return decoded;
}

// Puts the decoded input behind the fake system, with the channels fresh.
inline void ScriptStandardInput(const TFuzzInput& decoded) {
  ResetFakeSystem();
  Fake.Input = decoded.Input;
  Fake.Reads = decoded.Reads;
}
