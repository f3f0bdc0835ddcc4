// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "console/os-posix.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <iterator>

#include "console/codes.h"
#include "console/os.h"

// Set by the linker at the first byte of the executable's image; the name is
// the linker's, reserved as it is.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" const char __executable_start[];

namespace {

// errno values whose number is not their code.  The first rows are the same
// failure as a code that has a message of its own; the others collide with a
// code of a different meaning, so they move to 1000 + errno (EINTR is retried
// and never gets here, but a code of 4 must never mean anything else).
struct TErrnoCode {
  int Errno;
  int32_t Code;
};
constexpr TErrnoCode ErrnoCodes[] = {
    {ENOENT, IoFileNotFound},
    {EMFILE, IoTooManyOpenFiles},
    {ENFILE, IoTooManyOpenFiles},
    {EACCES, IoAccessDenied},
    {EPERM, IoAccessDenied},
    {ENOSPC, IoDiskFull},
    {EDQUOT, IoDiskFull},
    {EINTR, 1000 + EINTR},
    {EIO, 1000 + EIO},
    {ENETDOWN, 1000 + ENETDOWN},
    {ENETUNREACH, 1000 + ENETUNREACH},
    {ECONNRESET, 1000 + ECONNRESET},
    {ENOBUFS, 1000 + ENOBUFS},
    {EISCONN, 1000 + EISCONN},
};

int Descriptor(TStdHandle handle) { return static_cast<int>(handle); }

// A non-blocking descriptor said EAGAIN: sleep in poll() until it is ready
// instead of spinning.  Returns 0, or the code of poll's own failure.
int32_t WaitUntilReady(int fd, short events) {
  pollfd entry{fd, events, 0};
  while (poll(&entry, 1, -1) < 0) {
    if (errno != EINTR) return CodeOfErrno(errno);
  }
  return 0;
}

}  // namespace

int32_t CodeOfErrno(int err) {
  const TErrnoCode* const row = std::find_if(std::begin(ErrnoCodes), std::end(ErrnoCodes),
                                             [err](const TErrnoCode& r) { return r.Errno == err; });
  return row != std::end(ErrnoCodes) ? row->Code : err;
}

void OsStartUp() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
}

int32_t OsOpenHandle(TStdHandle handle, bool& isTerminal) {
  struct stat status;
  if (fstat(Descriptor(handle), &status) != 0) return CodeOfErrno(errno);
  isTerminal = S_ISCHR(status.st_mode);
  return 0;
}

// A pipe whose writer has gone reads as 0 here, so it needs no case of its own.
TIoResult OsRead(TStdHandle handle, unsigned char* buffer, int32_t size) {
  const int fd = Descriptor(handle);
  for (;;) {
    const ssize_t count = read(fd, buffer, static_cast<size_t>(size));
    if (count >= 0) return {static_cast<int32_t>(count), 0};
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return {0, CodeOfErrno(errno)};
    if (const int32_t code = WaitUntilReady(fd, POLLIN)) return {0, code};
  }
}

TIoResult OsWrite(TStdHandle handle, const unsigned char* data, int32_t size) {
  const int fd = Descriptor(handle);
  for (;;) {
    const ssize_t count = write(fd, data, static_cast<size_t>(size));
    if (count > 0) return {static_cast<int32_t>(count), 0};
    // Taking no byte of a non-empty write is no progress; calling it a device
    // failure keeps the caller from retrying forever.
    if (count == 0) return {0, CodeOfErrno(EIO)};
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return {0, CodeOfErrno(errno)};
    if (const int32_t code = WaitUntilReady(fd, POLLOUT)) return {0, code};
  }
}

TBytes OsProgramName(const char* argv0, char* scratch, int32_t capacity) {
  const char* path = nullptr;
  const ssize_t length = readlink("/proc/self/exe", scratch, static_cast<size_t>(capacity));
  const char* end = nullptr;
  if (length > 0 && length < capacity) {
    path = scratch;
    end = scratch + length;
  } else if (argv0 != nullptr) {
    path = argv0;
    end = argv0;
    while (*end != '\0') ++end;
  }
  if (path == nullptr) return {nullptr, 0};
  const char* name = end;
  while (name > path && name[-1] != '/') --name;
  return {name, static_cast<int32_t>(end - name)};
}

uint32_t OsImageOffset(const void* address) {
  // Images are far smaller than 4 GiB; the low 32 bits are the whole offset.
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address) -
                               reinterpret_cast<uintptr_t>(__executable_start));
}

void OsExit(int32_t status) { _exit(status); }
