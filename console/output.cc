// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "console/output.h"

#include <cstring>

#include "console/channel.h"
#include "console/codes.h"
#include "console/number_format.h"

TOutputChannel OutputChannel = {TStdHandle::Output, TChannelState::NotOpen, false, 0, {}};

namespace {

// Flush, kept where the hot paths can have it inline.
int32_t FlushBuffer(TOutputChannel& channel) {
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
// Out of line: inlined into the writes, it makes each flush of a full
// buffer longer.
[[gnu::noinline]] int32_t Append(TOutputChannel& channel, const unsigned char* data, int32_t size) {
  int32_t code = 0;
  while (size > 0) {
    const int32_t room = ChannelBufferSize - channel.Count;
    const int32_t taken = size < room ? size : room;
    std::memcpy(channel.Buffer + channel.Count, data, static_cast<size_t>(taken));
    channel.Count += taken;
    data += taken;
    size -= taken;
    if (channel.Count == ChannelBufferSize) {
      if (const int32_t failed = FlushBuffer(channel)) code = failed;
    }
  }
  return code;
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

}  // namespace

int32_t Flush(TOutputChannel& channel) { return FlushBuffer(channel); }


int32_t Append(TOutputChannel& channel, std::string_view text) {
  return Append(channel, reinterpret_cast<const unsigned char*>(text.data()),
                static_cast<int32_t>(text.size()));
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
  if (const int32_t code = FlushBuffer(OutputChannel)) PendingIoError = code;
}

void CloseChannels() {
  if (OutputChannel.State == TChannelState::Open) {
    if (const int32_t code = FlushBuffer(OutputChannel)) PendingIoError = code;
  }
  OutputChannel.State = TChannelState::NotOpen;
  InputChannel.State = TChannelState::NotOpen;
}
