// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include <cstddef>
#include <cstring>
#include <optional>

#include "console/channel.h"
#include "console/codes.h"
#include "console/console.h"

TInputChannel InputChannel;

namespace {

constexpr unsigned char EndOfFileByte = 0x1A;
constexpr unsigned char LastBlankByte = 0x20;
constexpr int32_t TokenCapacity = 32;
constexpr int32_t NoByte = -1;

bool InputReady() {
  bool isTerminal = false;  // only output cares
  return ChannelReady(InputChannel.State, TStdHandle::Input, isTerminal, IoInputNotOpen);
}

// PeekByte once the buffer is used up or at 0x1A: reads the next block, or
// sees end of input.
[[gnu::noinline]] int32_t PeekByteAfterBuffer() {
  TInputChannel& in = InputChannel;
  if (in.AtEnd) return NoByte;
  if (in.Position == in.Count) {
    if (!InputReady()) return NoByte;
    const TIoResult result = OsRead(TStdHandle::Input, in.Buffer, ChannelBufferSize);
    if (result.Error != 0) {
      PendingIoError = result.Error;
      return NoByte;
    }
    if (result.Count == 0) {
      in.AtEnd = true;
      return NoByte;
    }
    in.Position = 0;
    in.Count = result.Count;
  }
  const unsigned char byte = in.Buffer[in.Position];
  if (byte == EndOfFileByte) {
    in.AtEnd = true;
    return NoByte;
  }
  return byte;
}

// The next input byte, left unread, or NoByte at end of input.  A failed read
// also gives NoByte, with its code pending; only end of input sticks.
inline int32_t PeekByte() {
  const TInputChannel& in = InputChannel;
  // Any byte in the buffer but 0x1A is the answer: at end of input the
  // buffer is either used up or stopped at 0x1A.
  if (in.Position < in.Count && in.Buffer[in.Position] != EndOfFileByte) {
    return in.Buffer[in.Position];
  }
  return PeekByteAfterBuffer();
}

void DropByte() { ++InputChannel.Position; }

// SkipLine once it has seen a byte other than LF: drops input a buffer at a
// time.  A CR needs no case of its own: CR LF ends the line at the LF, and
// after a lone CR the next byte is looked at like any other.
[[gnu::noinline]] void SkipRestOfLine() {
  TInputChannel& in = InputChannel;
  do {
    const unsigned char* const begin = in.Buffer + in.Position;
    const auto left = static_cast<size_t>(in.Count - in.Position);
    const auto* const lineEnd = static_cast<const unsigned char*>(std::memchr(begin, '\n', left));
    const unsigned char* const scanned = lineEnd != nullptr ? lineEnd : begin + left;
    const auto* const endOfFile = static_cast<const unsigned char*>(
        std::memchr(begin, EndOfFileByte, static_cast<size_t>(scanned - begin)));
    if (endOfFile != nullptr) {
      in.Position = static_cast<int32_t>(endOfFile - in.Buffer);  // PeekByte sees the end
      continue;
    }
    in.Position = static_cast<int32_t>(scanned - in.Buffer);
    if (lineEnd != nullptr) {
      DropByte();
      return;
    }
  } while (PeekByte() != NoByte);
}

int32_t HexDigitValue(unsigned char byte) {
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  return -1;
}

// Converts a whole token: an optional sign, then hexadecimal digits after
// "$", "x", "X", "0x" or "0X", or else decimal digits.  Gives nothing when the
// token does not match or its value does not fit in 32 bits.
[[gnu::always_inline]] inline std::optional<int32_t> ParseToken(const unsigned char* token,
                                                               int32_t length) {
  const unsigned char* at = token;
  const unsigned char* const end = token + length;
  const bool negative = at < end && *at == '-';
  if (at < end && (*at == '-' || *at == '+')) ++at;

  const ptrdiff_t left = end - at;
  bool hexadecimal = true;
  if (left >= 1 && (at[0] == '$' || at[0] == 'x' || at[0] == 'X')) {
    at += 1;
  } else if (left >= 2 && at[0] == '0' && (at[1] == 'x' || at[1] == 'X')) {
    at += 2;
  } else {
    hexadecimal = false;
  }
  if (at == end) return std::nullopt;

  uint32_t magnitude = 0;
  if (hexadecimal) {
    for (; at < end; ++at) {
      const int32_t digit = HexDigitValue(*at);
      if (digit < 0 || magnitude > 0x0FFFFFFFu) return std::nullopt;
      magnitude = magnitude * 16 + static_cast<uint32_t>(digit);
    }
  } else {
    for (; at < end; ++at) {
      if (*at < '0' || *at > '9' || magnitude > 214748364u) return std::nullopt;
      magnitude = magnitude * 10 + static_cast<uint32_t>(*at - '0');
    }
    if (magnitude > (negative ? 2147483648u : 2147483647u)) return std::nullopt;
  }
  // Two's complement wrap-around: $FFFFFFFF is -1, -2147483648 fits.
  return static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
}

// ReadInt's result for a whole token: its value, or 0 with code 106.
inline int32_t ConvertToken(const unsigned char* token, int32_t length) {
  const std::optional<int32_t> value = ParseToken(token, length);
  if (!value) {
    PendingIoError = IoInvalidNumber;
    return 0;
  }
  return *value;
}

// ConvertToken for a token that the buffer ends inside of: it goes on after
// the next read, which overwrites the buffer, so it is gathered apart.  Out
// of line, so that the array and the stack guard it brings stay off the
// common path.
[[gnu::noinline]] int32_t ConvertStraddlingToken(const unsigned char* begin, int32_t length) {
  unsigned char gathered[TokenCapacity];
  std::memcpy(gathered, begin, static_cast<size_t>(length));
  for (int32_t byte; length < TokenCapacity && (byte = PeekByte()) > LastBlankByte;) {
    gathered[length++] = static_cast<unsigned char>(byte);
    DropByte();
  }
  return ConvertToken(gathered, length);
}

}  // namespace

int32_t ReadInt() {
  int32_t byte;
  while ((byte = PeekByte()) != NoByte && byte <= LastBlankByte) DropByte();
  if (byte == NoByte) return 0;

  // Most tokens lie whole in the buffer and are converted where they are.
  // 0x1A, end of input, is one of the blanks that end a token.
  TInputChannel& in = InputChannel;
  const unsigned char* const begin = in.Buffer + in.Position;
  const unsigned char* const bufferEnd = in.Buffer + in.Count;
  const unsigned char* const limit =
      bufferEnd - begin > TokenCapacity ? begin + TokenCapacity : bufferEnd;
  const unsigned char* at = begin;
  while (at != limit && *at > LastBlankByte) ++at;
  in.Position = static_cast<int32_t>(at - in.Buffer);
  const auto length = static_cast<int32_t>(at - begin);

  // After the 32nd byte nothing more is looked at.  Before it, the byte that
  // ends the token is looked at, so a 0x1A there is seen as end of input.
  if (length < TokenCapacity && at == bufferEnd) return ConvertStraddlingToken(begin, length);
  if (length < TokenCapacity && *at == EndOfFileByte) in.AtEnd = true;
  return ConvertToken(begin, length);
}

void SkipLine() {
  // Most often the answer's line ends right after it.  A failed read ends
  // the skipping like the end of input does, so it must not be asked again.
  const int32_t byte = PeekByte();
  if (byte == '\n') {
    DropByte();
  } else if (byte != NoByte) {
    SkipRestOfLine();
  }
}
