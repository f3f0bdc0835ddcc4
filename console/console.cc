// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "console/console.h"

#include <cstddef>
#include <cstring>
#include <optional>

#include "console/codes.h"

TInputChannel InputChannel;
TOutputChannel OutputChannel = {TStdHandle::Output, TChannelState::NotOpen, false, 0, {}};
int32_t PendingIoError = 0;

namespace {

constexpr unsigned char EndOfFileByte = 0x1A;
constexpr unsigned char LastBlankByte = 0x20;
constexpr int32_t TokenCapacity = 32;
constexpr int32_t NoByte = -1;

const char* ProgramArgv0 = nullptr;

// Writes out the whole buffer, continuing after short writes.  The buffer is
// empty afterwards even when writing failed.  Returns 0 or the code.
int32_t Flush(TOutputChannel& channel) {
  int32_t code = 0;
  for (int32_t done = 0; done < channel.Count;) {
    const TIoResult result = OsWrite(channel.Handle, channel.Buffer + done, channel.Count - done);
    if (result.Error != 0) {
      code = result.Error;
      break;
    }
    done += result.Count;
  }
  channel.Count = 0;
  return code;
}

// Copies bytes into the buffer, writing it out each time it is full.
// Returns 0 or the code of the last failed write.
int32_t Append(TOutputChannel& channel, const unsigned char* data, int32_t size) {
  int32_t code = 0;
  while (size > 0) {
    const int32_t room = ChannelBufferSize - channel.Count;
    const int32_t taken = size < room ? size : room;
    std::memcpy(channel.Buffer + channel.Count, data, static_cast<size_t>(taken));
    channel.Count += taken;
    data += taken;
    size -= taken;
    if (channel.Count == ChannelBufferSize) {
      if (const int32_t failed = Flush(channel)) code = failed;
    }
  }
  return code;
}

int32_t Append(TOutputChannel& channel, std::string_view text) {
  return Append(channel, reinterpret_cast<const unsigned char*>(text.data()),
                static_cast<int32_t>(text.size()));
}

// Opens a channel on its first use.  A failed opening sticks: every later
// use fails with the same code without asking the system again.
bool ChannelReady(TChannelState& state, TStdHandle handle, bool& isTerminal, int32_t notOpenCode) {
  if (state == TChannelState::NotOpen) {
    state = OsOpenHandle(handle, isTerminal) == 0 ? TChannelState::Open : TChannelState::Failed;
  }
  if (state == TChannelState::Open) return true;
  PendingIoError = notOpenCode;
  return false;
}

bool OutputReady() {
  return ChannelReady(OutputChannel.State, TStdHandle::Output, OutputChannel.IsTerminal,
                      IoOutputNotOpen);
}

// WriteBytes when the channel is not open yet or the bytes reach the end of
// the buffer.
[[gnu::noinline]] void WriteBytesThroughBuffer(const unsigned char* data, int32_t size) {
  if (!OutputReady()) return;
  if (const int32_t code = Append(OutputChannel, data, size)) PendingIoError = code;
}

inline void WriteBytes(const unsigned char* data, int32_t size) {
  TOutputChannel& out = OutputChannel;
  // Most writes fit with room to spare; one that fills the buffer to the
  // brim must write it out, so it takes the long way.
  if (out.State == TChannelState::Open && size < ChannelBufferSize - out.Count) {
    std::memcpy(out.Buffer + out.Count, data, static_cast<size_t>(size));
    out.Count += size;
    return;
  }
  WriteBytesThroughBuffer(data, size);
}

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

// Writes value's decimal digits, with "-" before a negative one, so that they
// end just before end.  Returns where they begin.
char* FormatDecimal(int32_t value, char* end) {
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  char* at = end;
  do {
    *--at = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--at = '-';
  return at;
}

constexpr unsigned char Spaces[OutputSlack] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                               ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// WriteInt for any value and width.  Kept out of line so that the cell case
// needs no stack frame.
[[gnu::noinline]] void WriteNumber(int32_t value, int32_t width) {
  char text[11];
  char* const end = text + sizeof text;
  const char* const digits = FormatDecimal(value, end);
  const auto length = static_cast<int32_t>(end - digits);
  for (int32_t pad = width - length; pad > 0; pad -= OutputSlack) {
    WriteBytes(Spaces, pad < OutputSlack ? pad : OutputSlack);
  }
  WriteBytes(reinterpret_cast<const unsigned char*>(digits), length);
}

std::string_view MessageOf(int32_t code, char (&scratch)[32]) {
  switch (code) {
    case IoFileNotFound:
      return "File not found";
    case IoTooManyOpenFiles:
      return "Too many open files";
    case IoAccessDenied:
      return "File access denied";
    case IoReadBeyondEnd:
      return "Read beyond end of file";
    case IoDiskFull:
      return "Disk full";
    case IoInvalidNumber:
      return "Invalid numeric input";
    default:
      break;
  }
  constexpr std::string_view prefix = "I/O error ";
  char* const end = scratch + sizeof scratch;
  char* const digits = FormatDecimal(code, end);
  char* const begin = digits - prefix.size();
  std::memcpy(begin, prefix.data(), prefix.size());
  return {begin, static_cast<size_t>(end - begin)};
}

}  // namespace

void HandleFatalError(const EInOutError& error) {
  CloseChannels();
  TakeIoError();  // nothing is left to report a failure of the last output to

  char nameScratch[4096];
  const TBytes name = OsProgramName(ProgramArgv0, nameScratch, sizeof nameScratch);
  char location[8];
  for (int32_t i = 0; i < 8; ++i) {
    location[i] = "0123456789ABCDEF"[(error.Location >> (28 - 4 * i)) & 0xF];
  }
  char messageScratch[32];
  const std::string_view message = MessageOf(error.Code, messageScratch);
  const bool addFullStop = !message.empty() && message.back() != '.';

  // The module name is data, written as the bytes it is.
  TOutputChannel report = {TStdHandle::Error, TChannelState::Open, false, 0, {}};
  Append(report, "Exception EInOutError in module ");
  Append(report, name.Size > 0 ? std::string_view(name.Data, static_cast<size_t>(name.Size))
                               : std::string_view("star-matrix"));
  Append(report, " at ");
  Append(report, std::string_view(location, sizeof location));
  Append(report, ".\r\n");
  Append(report, message);
  Append(report, addFullStop ? ".\r\n\r\n" : "\r\n\r\n");
  Flush(report);
  OsExit(1);
}

void StartConsole(const char* argv0) {
  ProgramArgv0 = argv0;
  OsStartUp();
}

void WriteText(std::string_view text) {
  WriteBytes(reinterpret_cast<const unsigned char*>(text.data()),
             static_cast<int32_t>(text.size()));
}

void WriteInt(int32_t value, int32_t width) {
  TOutputChannel& out = OutputChannel;
  // A matrix cell: one digit in a narrow field that fits with room to spare.
  // All its padding is stored at once; what lies past the field is slack.
  if (value >= 0 && value <= 9 && width >= 1 && width <= OutputSlack &&
      out.State == TChannelState::Open && width < ChannelBufferSize - out.Count) {
    // The field starts inside the buffer, so the 16 bytes fit in its slack;
    // said here, the store needs no run-time check when fortified.
    if (out.Count < 0 || out.Count >= ChannelBufferSize) __builtin_unreachable();
    unsigned char* const field = out.Buffer + out.Count;
    std::memcpy(field, Spaces, OutputSlack);
    field[width - 1] = static_cast<unsigned char>('0' + value);
    out.Count += width;
    return;
  }
  WriteNumber(value, width);
}

void WriteLineEnd() {
  WriteText("\r\n");
  EndStatement();
}

void WriteOutStatement() {
  if (OutputChannel.State != TChannelState::Open || !OutputChannel.IsTerminal) return;
  if (OutputChannel.Count == 0) return;
  if (const int32_t code = Flush(OutputChannel)) PendingIoError = code;
}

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

void CloseChannels() {
  if (OutputChannel.State == TChannelState::Open) {
    if (const int32_t code = Flush(OutputChannel)) PendingIoError = code;
  }
  OutputChannel.State = TChannelState::NotOpen;
  InputChannel.State = TChannelState::NotOpen;
}

