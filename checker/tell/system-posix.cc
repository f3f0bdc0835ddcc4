// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The checker's system on Linux and the other POSIX systems, where the
// environment is the user's language and the terminal takes UTF-8.

#include <unistd.h>

#include <cctype>

#include "checker/run/find-posix.h"
#include "checker/tell/system.h"

std::string SystemLanguage() { return {}; }

bool WriteText(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}

std::vector<std::string> CommandOf(const std::string& file) {
  if (!IsRegular(file)) return {};
  if (access(file.c_str(), X_OK) == 0) return {file};
  // A script without its execute permission, as one copied from a mail: the
  // kernel's own reading of "#!" and one argument after the interpreter.
  if (std::vector<std::string> command = InterpreterLine(file); !command.empty()) {
    command.push_back(file);
    return command;
  }
  for (const auto& [extension, interpreter] : {std::pair{".py", "python3"}, {".js", "node"}}) {
    if (file.ends_with(extension)) return {interpreter, file};
  }
  return {};
}

const std::vector<std::string_view>& ProgramEndings() {
  static const std::vector<std::string_view> endings = {".py", ".js"};
  return endings;
}

bool OtherSystemsProgram(const std::string& file) {
  std::string lower;
  for (const char c : file.substr(file.size() > 4 ? file.size() - 4 : 0)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == ".exe" || lower == ".com" || lower == ".bat" || lower == ".cmd" || lower == ".msi";
}

std::vector<std::string> CommandLineWords(int argc, const char* const* argv) { return {argv, argv + argc}; }
