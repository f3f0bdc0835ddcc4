// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Differential fuzzing of the reader: ReadInt and SkipLine through the real
// channel code, against a naive model of the reading rules that sees the whole
// input at once and converts with more bits than any token can need.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "fuzz/fuzz_input.h"

namespace {

constexpr int32_t InvalidNumber = 106;

// One thing a read of standard input gives: a byte, or a failure.
struct TEvent {
  int32_t Byte;
  int32_t Failure;
};

// Standard input as the fake system delivers it, read call by read call, up
// to the read that gives nothing.
std::vector<TEvent> DeliveredEvents(const TFuzzInput& decoded) {
  std::vector<TEvent> events;
  size_t taken = 0;
  for (size_t call = 0;; ++call) {
    const TFakeCall read =
        call < decoded.Reads.size() ? decoded.Reads[call] : TFakeCall{ChannelBufferSize, 0};
    if (read.Error != 0) {
      events.push_back({0, read.Error});
      continue;
    }
    size_t count = std::min<size_t>(read.Limit, ChannelBufferSize);
    count = std::min(count, decoded.Input.size() - taken);
    if (count == 0) return events;
    for (size_t i = 0; i < count; ++i) {
      events.push_back({static_cast<unsigned char>(decoded.Input[taken + i]), 0});
    }
    taken += count;
  }
}

// The reading rules, written down as plainly as possible.
struct TModel {
  std::vector<TEvent> Events;
  size_t Next = 0;
  bool AtEnd = false;
  int32_t Code = 0;
  size_t BytesConsumed = 0;

  static constexpr int32_t End = -1;

  int32_t Peek() {
    if (AtEnd) return End;
    if (Next == Events.size()) {
      AtEnd = true;
      return End;
    }
    if (Events[Next].Failure != 0) {  // seen once, then the handle is asked again
      Code = Events[Next++].Failure;
      return End;
    }
    if (Events[Next].Byte == 0x1A) {
      AtEnd = true;
      return End;
    }
    return Events[Next].Byte;
  }

  void Drop() {
    ++Next;
    ++BytesConsumed;
  }

  // A look that meets a failure uses it up, so each step looks once.
  int32_t ReadInt() {
    int32_t byte;
    while ((byte = Peek()) != End && byte <= 0x20) Drop();
    if (byte == End) return 0;
    std::string token(1, static_cast<char>(byte));
    Drop();
    // After the 32nd byte nothing more is looked at.
    while (token.size() < 32 && (byte = Peek()) != End && byte > 0x20) {
      token += static_cast<char>(byte);
      Drop();
    }
    bool matches = false;
    const int32_t value = Convert(token, matches);
    if (!matches) {
      Code = InvalidNumber;
      return 0;
    }
    return value;
  }

  void SkipLine() {
    for (int32_t byte; (byte = Peek()) != End;) {
      Drop();
      if (byte == '\n') return;
    }
  }

  static int32_t Convert(const std::string& token, bool& matches) {
    std::string rest = token;
    bool negative = false;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
      negative = rest[0] == '-';
      rest.erase(0, 1);
    }
    int base = 10;
    for (const std::string prefix : {"0x", "0X", "$", "x", "X"}) {
      if (rest.compare(0, prefix.size(), prefix) == 0) {
        base = 16;
        rest.erase(0, prefix.size());
        break;
      }
    }
    if (rest.empty()) {  // a sign or a prefix alone
      matches = false;
      return 0;
    }
    // Held at 2^32 once past it: no token comes back into range, and 64 bits
    // hold the next digit of any value up to there.
    uint64_t magnitude = 0;
    for (const char c : rest) {
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) {
        matches = false;
        return 0;
      }
      magnitude = std::min<uint64_t>(magnitude * base + static_cast<unsigned>(digit), 1ull << 32);
    }
    if (base == 16) {
      matches = magnitude <= 0xFFFFFFFFu;
      const auto bits = static_cast<uint32_t>(magnitude);
      return static_cast<int32_t>(negative ? 0u - bits : bits);
    }
    matches = magnitude <= (negative ? 2147483648u : 2147483647u);
    return negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude))
                    : static_cast<int32_t>(magnitude);
  }
};

size_t ChannelBytesConsumed() {
  return Fake.InputTaken - static_cast<size_t>(InputChannel.Count - InputChannel.Position);
}

[[noreturn]] void Differ(const char* what, int64_t channel, int64_t model, size_t operation) {
  (void)std::fprintf(stderr, "operation %zu: %s is %lld, the rules say %lld\n", operation, what,
                     static_cast<long long>(channel), static_cast<long long>(model));
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TFuzzInput decoded = DecodeFuzzInput(data, size);
  ScriptStandardInput(decoded);
  TModel model;
  model.Events = DeliveredEvents(decoded);
  // Bit i of the flags picks operation i, cyclically: 0 ReadInt, 1 SkipLine.
  const uint32_t operations = decoded.Flags[0] | decoded.Flags[1] << 8;

  int32_t readsAtEnd = -1;
  int32_t operationsAfterEnd = 0;
  for (size_t i = 0; operationsAfterEnd < 3; ++i) {
    if ((operations >> (i % 16) & 1) == 0) {
      const int32_t value = ReadInt();
      const int32_t expected = model.ReadInt();
      if (value != expected) Differ("ReadInt's value", value, expected, i);
    } else {
      SkipLine();
      model.SkipLine();
    }
    const int32_t code = TakeIoError();
    if (code != model.Code) Differ("the code", code, model.Code, i);
    model.Code = 0;
    if (ChannelBytesConsumed() != model.BytesConsumed) {
      Differ("the bytes consumed", static_cast<int64_t>(ChannelBytesConsumed()),
             static_cast<int64_t>(model.BytesConsumed), i);
    }
    if (InputAtEnd() != model.AtEnd)
      Differ("end of input", InputAtEnd() ? 1 : 0, model.AtEnd ? 1 : 0, i);
    if (model.AtEnd) {
      if (readsAtEnd < 0) readsAtEnd = Fake.ReadCalls;
      if (Fake.ReadCalls != readsAtEnd)
        Differ("reads after the end", Fake.ReadCalls, readsAtEnd, i);
      ++operationsAfterEnd;
    }
  }
  return 0;
}
