// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The checker's system on Windows: the user interface's language, a
// console written in UTF-16 where it shows the words rightly whatever its
// code page, and programs told by their file's kind.

#include <windows.h>
#include <shellapi.h>

#include <io.h>

#include <bit>

#include "checker/tell/system.h"

// Carries text between the checker's UTF-8 and the UTF-16 of Windows' wide calls, so that the code
// page alters neither console output nor command-line words. Output that goes to no console keeps
// its bytes, and a pupil's file is started by its ending alone.
std::string SystemLanguage() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CZECH ? "cs" : "en";
}

bool WriteText(std::FILE* stream, std::string_view text) {
  // WriteConsoleW bypasses the stream's buffer, so what is already buffered must go out first to
  // keep its order.
  if (std::fflush(stream) != 0) return false;
  auto* const handle = std::bit_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  // GetConsoleMode fails for a file or a pipe, which then gets the UTF-8 bytes through fwrite
  // below.
  if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != FALSE) {
    const int size = static_cast<int>(text.size());
    // The first call only measures. With the size given, no terminator is counted.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    DWORD written = 0;
    return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != FALSE &&
           written == wide.size();
  }
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}

std::vector<std::string> CommandOf(const std::string& file) {
  // Whether file ends in extension, whatever its case: "STAR.PY" is a .py too.
  const auto is = [&](std::string_view extension) {
    if (file.size() < extension.size()) return false;
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, file.data() + file.size() - extension.size(),
                          static_cast<int>(extension.size()), extension.data(),
                          static_cast<int>(extension.size())) == CSTR_EQUAL;
  };
  if (is(".exe")) return {file};
  if (is(".py")) return {"python", file};
  if (is(".js")) return {"node", file};
  return {};
}

const std::vector<std::string_view>& ProgramEndings() {
  static const std::vector<std::string_view> endings = {".exe", ".py", ".js"};
  return endings;
}

// Windows tells no other system's program by its name.
bool OtherSystemsProgram(const std::string& /*file*/) { return false; }

std::vector<std::string> CommandLineWords(int argc, const char* const* argv) {
  int count = 0;
  wchar_t** const wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // Where the wide words cannot be had, or do not match argv in number, argv's own bytes are the
  // answer.
  if (wide == nullptr || count != argc) {
    if (wide != nullptr) LocalFree(wide);
    return {argv, argv + argc};
  }
  std::vector<std::string> words;
  for (int at = 0; at < count; ++at) {
    // A size of -1 counts the terminator as well: "ab" gives 3, so word gets 2 characters and the
    // terminator lands on the string's own.
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide[at], -1, nullptr, 0, nullptr, nullptr);
    std::string word(static_cast<size_t>(length > 0 ? length - 1 : 0), '\0');
    if (length > 1) WideCharToMultiByte(CP_UTF8, 0, wide[at], -1, word.data(), length, nullptr, nullptr);
    words.push_back(std::move(word));
  }
  // One block holds the array and its words, so it is freed once, after all are copied.
  LocalFree(wide);
  return words;
}
