// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "console/os-win32.h"

#include <windows.h>

#include <algorithm>
#include <iterator>

#include "console/codes.h"
#include "console/os.h"

namespace {

// A full disk is "Disk full" on every platform.
constexpr uint32_t DiskFullErrors[] = {ERROR_HANDLE_DISK_FULL, ERROR_DISK_FULL};

// System error numbers that are also console codes of another meaning (the
// semaphore errors 100 to 106 against "Read beyond end of file" and the
// rest) move to 1000 + the number, so that no report names the wrong fault.
// 2, 4 and 5 mean what the console's messages say and stay.
constexpr uint32_t CollidingErrors[] = {100, 101, 104, 105, 106};

// No byte taken by a non-empty write is no progress; calling it a device
// failure keeps the caller from retrying for ever.
constexpr DWORD NoProgressError = ERROR_WRITE_FAULT;

HANDLE HandleOf(TStdHandle handle) {
  constexpr DWORD Ids[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  return GetStdHandle(Ids[static_cast<int>(handle)]);
}

// The module's own path, however long: 32,767 characters is the system's
// limit, and the name is at its end, where a short buffer would cut it.
constexpr DWORD LongestPath = 32768;

}  // namespace

int32_t CodeOfLastError(uint32_t error) {
  if (std::find(std::begin(DiskFullErrors), std::end(DiskFullErrors), error) !=
      std::end(DiskFullErrors)) {
    return IoDiskFull;
  }
  const bool colliding =
      std::find(std::begin(CollidingErrors), std::end(CollidingErrors), error) !=
      std::end(CollidingErrors);
  return static_cast<int32_t>(colliding ? 1000 + error : error);
}

// Nothing to prepare: a pipe whose reader has gone already fails the write.
void OsStartUp() {}

int32_t OsOpenHandle(TStdHandle handle, bool& isTerminal) {
  HANDLE system = HandleOf(handle);
  if (system == nullptr || system == INVALID_HANDLE_VALUE) {
    return CodeOfLastError(ERROR_INVALID_HANDLE);
  }
  // The console and the NUL device are both character devices.  A type the
  // system cannot tell makes the handle as unusable as a missing one.
  const DWORD type = GetFileType(system);
  if (type == FILE_TYPE_UNKNOWN) {
    const DWORD error = GetLastError();
    return CodeOfLastError(error != NO_ERROR ? error : ERROR_INVALID_HANDLE);
  }
  isTerminal = type == FILE_TYPE_CHAR;
  return 0;
}

TIoResult OsRead(TStdHandle handle, unsigned char* buffer, int32_t size) {
  DWORD count = 0;
  if (ReadFile(HandleOf(handle), buffer, static_cast<DWORD>(size), &count, nullptr) != FALSE) {
    return {static_cast<int32_t>(count), 0};
  }
  const DWORD error = GetLastError();
  if (error == ERROR_BROKEN_PIPE) return {0, 0};  // the writer has gone: end of input
  return {0, CodeOfLastError(error)};
}

TIoResult OsWrite(TStdHandle handle, const unsigned char* data, int32_t size) {
  DWORD count = 0;
  if (WriteFile(HandleOf(handle), data, static_cast<DWORD>(size), &count, nullptr) == FALSE) {
    return {0, CodeOfLastError(GetLastError())};
  }
  if (count == 0) return {0, CodeOfLastError(NoProgressError)};
  return {static_cast<int32_t>(count), 0};
}

// The report is written in the OEM code page; a character the page cannot
// hold becomes its default character, so the name always prints.
TBytes OsProgramName(const char* argv0, char* scratch, int32_t capacity) {
  static wchar_t path[LongestPath];
  DWORD length = GetModuleFileNameW(nullptr, path, LongestPath);
  if (length == 0 || length >= LongestPath) {
    length = 0;
    if (argv0 != nullptr) {
      const int converted = MultiByteToWideChar(CP_ACP, 0, argv0, -1, path, LongestPath);
      if (converted > 0) length = static_cast<DWORD>(converted - 1);
    }
  }
  const wchar_t* name = path + length;
  while (name > path && name[-1] != L'\\' && name[-1] != L'/' && name[-1] != L':') --name;
  const int nameLength = static_cast<int>(path + length - name);
  if (nameLength == 0) return {nullptr, 0};
  const int bytes =
      WideCharToMultiByte(CP_OEMCP, 0, name, nameLength, scratch, capacity, nullptr, nullptr);
  if (bytes <= 0) return {nullptr, 0};
  return {scratch, bytes};
}

uint32_t OsImageOffset(const void* address) {
  // Images are far smaller than 4 GiB; the low 32 bits are the whole offset.
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address) -
                               reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr)));
}

// ExitProcess, not exit(): the console has written out all it had, and no
// runtime clean-up is wanted after a report.
void OsExit(int32_t status) { ExitProcess(static_cast<UINT>(status)); }
