// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The checker's system on Linux and the other POSIX systems, where the
// environment is the user's language and the terminal takes UTF-8.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "checker/system.h"

std::string SystemLanguage() { return {}; }

bool WriteText(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}

namespace {

// As much of a script's first line as the kernel reads for its "#!".
constexpr size_t FirstLineBytes = 256;

// file's first line, of a regular file alone and never waited on, as a
// FIFO or a device would keep the checker.
std::string FirstLine(const std::string& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat status {};
  std::array<char, FirstLineBytes> text{};
  const ssize_t count = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? read(fd, text.data(), text.size()) : 0;
  close(fd);
  const std::string head(text.data(), count > 0 ? static_cast<size_t>(count) : 0);
  return head.substr(0, head.find('\n'));
}

bool IsRegular(const std::string& file) {
  struct stat status {};
  return stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::vector<std::string> CommandOf(const std::string& file) {
  if (!IsRegular(file)) return {};
  if (access(file.c_str(), X_OK) == 0) return {file};
  // A script without its execute permission, as one copied from a mail: the
  // kernel's own reading of "#!" and one argument after the interpreter.
  const std::string line = FirstLine(file);
  if (line.starts_with("#!")) {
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
