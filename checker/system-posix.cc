// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The checker's system on Linux and the other POSIX systems, where the
// environment is the user's language and the terminal takes UTF-8.

#include <unistd.h>

#include <fstream>

#include "checker/system.h"

std::string SystemLanguage() { return {}; }

bool WriteText(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}

std::vector<std::string> CommandOf(const std::string& file) {
  if (access(file.c_str(), X_OK) == 0) return {file};
  // A script without its execute permission, as one copied from a mail: the
  // kernel's own reading of "#!" and one argument after the interpreter.
  std::ifstream script(file);
  std::string line;
  if (std::getline(script, line) && line.starts_with("#!")) {
    const size_t start = line.find_first_not_of(" \t", 2);
    if (start != std::string::npos) {
      const size_t end = line.find_first_of(" \t", start);
      std::vector<std::string> command = {line.substr(start, end - start)};
      const size_t argument = end == std::string::npos ? end : line.find_first_not_of(" \t", end);
      if (argument != std::string::npos) {
        command.push_back(line.substr(argument, line.find_last_not_of(" \t\r") + 1 - argument));
      }
      command.push_back(file);
      return command;
    }
  }
  for (const auto& [extension, interpreter] : {std::pair{".py", "python3"}, {".js", "node"}}) {
    if (file.ends_with(extension)) return {interpreter, file};
  }
  return {};
}
