// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The seam over WASI's own calls, not its C library's POSIX layer: each call
// returns its error number, which is converted here, and WASI's numbers are
// its own (ENOSPC is 51, not 28).

#include "console/os-wasi.h"

#include <wasi/api.h>

#include <algorithm>
#include <iterator>

#include "console/codes.h"
#include "console/os.h"

namespace {

// WASI error numbers whose number is not their code.  The first rows are the
// same failure as a code with a message of its own; the others collide with
// a code of a different meaning, so they move to 1000 + the number.
struct TWasiCode {
  uint16_t Errno;
  int32_t Code;
};
constexpr TWasiCode WasiCodes[] = {
    {__WASI_ERRNO_NOENT, IoFileNotFound},
    {__WASI_ERRNO_MFILE, IoTooManyOpenFiles},
    {__WASI_ERRNO_NFILE, IoTooManyOpenFiles},
    {__WASI_ERRNO_ACCES, IoAccessDenied},
    {__WASI_ERRNO_PERM, IoAccessDenied},
    {__WASI_ERRNO_NOSPC, IoDiskFull},
    {__WASI_ERRNO_DQUOT, IoDiskFull},
    {__WASI_ERRNO_ADDRNOTAVAIL, 1000 + __WASI_ERRNO_ADDRNOTAVAIL},
    {__WASI_ERRNO_AFNOSUPPORT, 1000 + __WASI_ERRNO_AFNOSUPPORT},
};

__wasi_fd_t Descriptor(TStdHandle handle) { return static_cast<__wasi_fd_t>(handle); }

// A non-blocking descriptor said EAGAIN: wait in poll_oneoff until it is
// ready instead of spinning.  Returns 0, or the code of the wait's failure.
int32_t WaitUntilReady(__wasi_fd_t fd, __wasi_eventtype_t type) {
  __wasi_subscription_t subscription = {};
  subscription.u.tag = type;
  subscription.u.u.fd_read.file_descriptor = fd;  // fd_write has the same layout
  __wasi_event_t event = {};
  __wasi_size_t events = 0;
  for (;;) {
    const __wasi_errno_t error = __wasi_poll_oneoff(&subscription, &event, 1, &events);
    if (error == __WASI_ERRNO_INTR) continue;
    if (error != 0) return CodeOfWasiErrno(error);
    return events == 1 && event.error != 0 ? CodeOfWasiErrno(event.error) : 0;
  }
}

}  // namespace

int32_t CodeOfWasiErrno(uint16_t error) {
  const TWasiCode* const row = std::find_if(std::begin(WasiCodes), std::end(WasiCodes),
                                            [error](const TWasiCode& r) { return r.Errno == error; });
  return row != std::end(WasiCodes) ? row->Code : error;
}

// WASI has no signals: a reader that has gone fails the write with EPIPE.
void OsStartUp() {}

int32_t OsOpenHandle(TStdHandle handle, bool& isTerminal) {
  __wasi_fdstat_t status;
  if (const __wasi_errno_t error = __wasi_fd_fdstat_get(Descriptor(handle), &status)) {
    return CodeOfWasiErrno(error);
  }
  isTerminal = status.fs_filetype == __WASI_FILETYPE_CHARACTER_DEVICE;
  return 0;
}

// fd_read writes through the chunk that buffer goes into, which tidy misses.
// NOLINTNEXTLINE(readability-non-const-parameter)
TIoResult OsRead(TStdHandle handle, unsigned char* buffer, int32_t size) {
  const __wasi_fd_t fd = Descriptor(handle);
  const __wasi_iovec_t chunk = {buffer, static_cast<__wasi_size_t>(size)};
  for (;;) {
    __wasi_size_t count = 0;
    const __wasi_errno_t error = __wasi_fd_read(fd, &chunk, 1, &count);
    if (error == 0) return {static_cast<int32_t>(count), 0};
    if (error == __WASI_ERRNO_INTR) continue;
    if (error != __WASI_ERRNO_AGAIN) return {0, CodeOfWasiErrno(error)};
    if (const int32_t code = WaitUntilReady(fd, __WASI_EVENTTYPE_FD_READ)) return {0, code};
  }
}

TIoResult OsWrite(TStdHandle handle, const unsigned char* data, int32_t size) {
  const __wasi_fd_t fd = Descriptor(handle);
  const __wasi_ciovec_t chunk = {data, static_cast<__wasi_size_t>(size)};
  for (;;) {
    __wasi_size_t count = 0;
    const __wasi_errno_t error = __wasi_fd_write(fd, &chunk, 1, &count);
    if (error == 0 && count > 0) return {static_cast<int32_t>(count), 0};
    // Taking no byte of a non-empty write is no progress; calling it a device
    // failure keeps the caller from retrying forever.
    if (error == 0) return {0, CodeOfWasiErrno(__WASI_ERRNO_IO)};
    if (error == __WASI_ERRNO_INTR) continue;
    if (error != __WASI_ERRNO_AGAIN) return {0, CodeOfWasiErrno(error)};
    if (const int32_t code = WaitUntilReady(fd, __WASI_EVENTTYPE_FD_WRITE)) return {0, code};
  }
}

// WASI has no path of the running program: the name is argv[0]'s, as the
// host gave it.
TBytes OsProgramName(const char* argv0, char* /*scratch*/, int32_t /*capacity*/) {
  if (argv0 == nullptr) return {nullptr, 0};
  const char* end = argv0;
  while (*end != '\0') ++end;
  const char* name = end;
  while (name > argv0 && name[-1] != '/') --name;
  return {name, static_cast<int32_t>(end - name)};
}

// The high four hexadecimal digits name the file, the top half of the 32-bit
// FNV-1a hash of its path as the build gives it (./app/read_size.cc; its twin
// in cmake/locations.cmake lists them in star-matrix.locations); the low four are the line.
uint32_t OsSourceLocation(const char* file, int32_t line) {
  uint32_t hash = 2166136261u;
  for (const char* at = file; *at != '\0'; ++at) {
    hash = (hash ^ static_cast<unsigned char>(*at)) * 16777619u;
  }
  return (hash & 0xFFFF0000u) | (static_cast<uint32_t>(line) & 0xFFFFu);
}

void OsExit(int32_t status) { __wasi_proc_exit(static_cast<__wasi_exitcode_t>(status)); }
