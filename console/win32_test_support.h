// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Handles for tests that run over real pipes, files and devices on Windows.
#pragma once

#include <windows.h>

#include <string>

// A handle closed with this object, or earlier.
struct THandle {
  HANDLE Value = nullptr;
  THandle() = default;
  explicit THandle(HANDLE value) : Value(value) {}
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  ~THandle() { Close(); }
  void Close() {
    if (Value != nullptr && Value != INVALID_HANDLE_VALUE) CloseHandle(Value);
    Value = nullptr;
  }
};

// An anonymous pipe.  Neither end is inherited unless Inherit says so, so a
// started program gets only the end it is handed.
struct TPipe {
  THandle Read;
  THandle Write;
  TPipe() { CreatePipe(&Read.Value, &Write.Value, nullptr, 0); }
};

inline void Inherit(const THandle& handle) {
  SetHandleInformation(handle.Value, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
}

// The temporary folder, with its trailing backslash.
inline std::wstring TemporaryFolder() {
  wchar_t folder[MAX_PATH];
  return {folder, GetTempPathW(MAX_PATH, folder)};
}

// A new file in the temporary folder, opened with access and deleted when its
// last handle closes.
inline HANDLE TemporaryFile(DWORD access = GENERIC_READ | GENERIC_WRITE) {
  wchar_t path[MAX_PATH];
  GetTempFileNameW(TemporaryFolder().c_str(), L"smx", 0, path);
  return CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

inline HANDLE NulDevice() {
  return CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

inline bool WriteAll(HANDLE handle, const std::string& text) {
  DWORD count = 0;
  return text.empty() ||
         (WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &count, nullptr) != FALSE &&
          count == text.size());
}

// Reads until the end of a pipe or of a file from where it stands.
inline std::string Drain(HANDLE handle) {
  std::string text;
  char chunk[65536];
  DWORD count = 0;
  while (ReadFile(handle, chunk, sizeof chunk, &count, nullptr) != FALSE && count > 0) {
    text.append(chunk, count);
  }
  return text;
}

// A file's whole contents, whatever its position.
inline std::string ContentsOf(HANDLE file) {
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  return Drain(file);
}
