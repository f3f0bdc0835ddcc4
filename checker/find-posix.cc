// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/find-posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// Finds the file to start by a shell's rules and turns failures into a TStartFailure. FindProgram
// decides what can be known beforehand; ExecFailure later reads execve's error together with the
// Regular flag found here. Both file tests follow symbolic links.
bool IsRegular(const std::string& file) {
  struct stat status {};
  return stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool IsFolder(const std::string& file) {
  struct stat status {};
  return stat(file.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

TFound FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) {
    if (IsFolder(name)) return {name, TStartFailure::Folder};
    // A missing file is no failure yet: execve's ENOENT becomes NotFound in ExecFailure.
    return {name, TStartFailure::None, IsRegular(name)};
  }
  // No thread of the checker changes the environment.
  const char* const path = std::getenv("PATH");  // NOLINT(concurrency-mt-unsafe)
  const std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  // The "<=" lets an empty last entry count as the current folder: "/bin:" gives "/bin", then ".".
  // An empty PATH gives "." once.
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
  // A shell starts no file of the current folder by a bare name.
  return {{}, IsRegular(name) ? TStartFailure::HereNotOnPath : TStartFailure::NotOnPath};
}

TStartFailure ExecFailure(int error, const TFound& found) {
  // EACCES on a regular file means NotAProgram; on anything else it falls through to Other.
  if (error == ENOEXEC || (error == EACCES && found.Regular)) return TStartFailure::NotAProgram;
  return error == ENOENT ? TStartFailure::NotFound : TStartFailure::Other;
}
