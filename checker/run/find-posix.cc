// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/run/find-posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace {

// Of a script's first line, as much as the kernel reads for its "#!".
constexpr size_t FirstLineBytes = 256;

bool IsFolder(const std::string& file) {
  struct stat status {};
  return stat(file.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

// A name with a slash skips the search and gets no failure even where no such file exists: the
// caller's execve finds that out, and ExecFailure then reads its error with the help of Regular.
TFound FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) {
    if (IsFolder(name)) return {name, TStartFailure::Folder};
    return {name, TStartFailure::None, IsRegular(name)};
  }
  // No thread of the checker changes the environment.
  const char* const path = std::getenv("PATH");  // NOLINT(concurrency-mt-unsafe)
  const std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  // The bound is <= so that an empty last entry counts too: "/bin:" gives "/bin", then start 5
  // equals the size and gives ".", and start 6 ends the loop. An empty PATH likewise gives "."
  // once.
  for (size_t start = 0; start <= folders.size();) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = end > start ? folders.substr(start, end - start) : ".";
    std::string file = folder;
    file += '/';
    file += name;
    if (IsRegular(file) && access(file.c_str(), X_OK) == 0) return {file, TStartFailure::None, true};
    start = end + 1;
  }
  // A shell starts no file of the current folder by a bare name; a folder
  // here by that name is what the teacher meant.
  if (IsFolder(name)) return {name, TStartFailure::Folder};
  return {{}, IsRegular(name) ? TStartFailure::HereNotOnPath : TStartFailure::NotOnPath};
}

bool IsRegular(const std::string& file) {
  struct stat status {};
  return stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::vector<std::string> InterpreterLine(const std::string& file) {
  // Without O_NONBLOCK, opening a FIFO that has no writer would wait here, before fstat can tell
  // that it is no regular file.
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat status {};
  std::array<char, FirstLineBytes> text{};
  const ssize_t count = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? read(fd, text.data(), text.size()) : 0;
  close(fd);
  const std::string_view head(text.data(), count > 0 ? static_cast<size_t>(count) : 0);
  if (!head.starts_with("#!")) return {};
  // With no newline in what was read, npos - 2 is still larger than the text, so substr takes all
  // the rest.
  const std::string_view line = head.substr(2, head.find('\n') - 2);
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  const size_t end = std::min(line.find_first_of(" \t", start), line.size());
  std::vector<std::string> words = {std::string(line.substr(start, end - start))};
  const size_t argument = line.find_first_not_of(" \t", end);
  if (argument != std::string_view::npos) {
    // What follows the interpreter stays one word, blanks inside it included: "#!/usr/bin/env -S
    // python3 -u" gives "/usr/bin/env" and "-S python3 -u".
    words.emplace_back(line.substr(argument, line.find_last_not_of(" \t\r") + 1 - argument));
  }
  return words;
}

TStartFailure ExecFailure(int error, const TFound& found) {
  // EACCES on a regular file is mostly a missing execute permission, which only a name with a
  // slash brings this far, as the PATH search passes over such files.
  if (error == ENOEXEC || (error == EACCES && found.Regular)) return TStartFailure::NotAProgram;
  return error == ENOENT ? TStartFailure::NotFound : TStartFailure::Other;
}
