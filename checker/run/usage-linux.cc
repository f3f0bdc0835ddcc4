// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// A run's usage on Linux: each process's processor time from
// /proc/PID/stat (its ended children's too), each thread's wait for a
// processor from its schedstat (the scheduler's run delay), and the
// processes below it from each thread's children.

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "checker/run/process.h"
#include "checker/run/usage.h"

namespace {

// The processes a run has at once are bounded (confine.h); a tree deeper
// than this is walked no further.
constexpr int DeepestTree = 64;

// A thread's children, a number and a space each, for the most processes
// a case may have at once, and room to spare.
constexpr size_t MostRead = 4096;

const uint64_t PageBytes = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));

// file's first bytes, or empty.
std::string Read(const std::string& file) {
  std::array<char, MostRead> text;
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  const ssize_t count = read(fd, text.data(), text.size());
  close(fd);
  return count > 0 ? std::string(text.data(), static_cast<size_t>(count)) : std::string();
}

// stat's fields 14 to 17 (utime, stime, cutime, cstime) added to
// usage's processor time, and field 24 (rss, in pages) to its memory; they
// follow the name in parentheses, which may hold anything.
void AddStat(const std::string& stat, TUsage& usage) {
  const size_t name = stat.rfind(')');
  if (name == std::string::npos) return;
  const char* at = stat.c_str() + name + 1;
  double ticks = 0;
  for (int field = 3; field <= 24 && *at != '\0'; ++field) {
    while (*at == ' ') ++at;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(at, &end, 10);
    if (field >= 14 && field <= 17) ticks += static_cast<double>(value);
    if (field == 24) usage.Resident += value * PageBytes;
    // The state, field 3, is a letter.
    while (*end != ' ' && *end != '\0') ++end;
    at = end;
  }
  static const auto PerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
  usage.Processor += ticks / PerSecond;
}

// One process's usage added to usage, and its children, each with its
// depth, to those still to be read.
void Add(pid_t pid, int depth, TUsage& usage, std::vector<std::pair<pid_t, int>>& left) {
  const std::string process = "/proc/" + std::to_string(pid);
  const std::string stat = Read(process + "/stat");
  if (stat.empty()) return;
  usage.Told = true;
  AddStat(stat, usage);
  DIR* const tasks = opendir((process + "/task").c_str());
  if (tasks == nullptr) return;
  // A stream of this thread's own.
  while (const dirent* task = readdir(tasks)) {  // NOLINT(concurrency-mt-unsafe)
    if (task->d_name[0] == '.') continue;
    const std::string thread = process + "/task/" + task->d_name;
    // schedstat: nanoseconds on a processor, nanoseconds waiting for one.
    const std::string schedstat = Read(thread + "/schedstat");
    char* end = nullptr;
    static_cast<void>(std::strtoull(schedstat.c_str(), &end, 10));
    usage.Waited += static_cast<double>(std::strtoull(end, nullptr, 10)) / 1e9;
    if (depth >= DeepestTree) continue;
    const std::string children = Read(thread + "/children");
    for (const char* at = children.c_str(); *at != '\0';) {
      const long child = std::strtol(at, &end, 10);
      // A number the read cut short is another process's.
      if (end == at || *end != ' ') break;
      left.emplace_back(static_cast<pid_t>(child), depth + 1);
      at = end;
    }
  }
  closedir(tasks);
}

}  // namespace

TUsage UsageOf(pid_t pid) {
  TUsage usage;
  std::vector<std::pair<pid_t, int>> left = {{pid, 0}};
  while (!left.empty()) {
    const auto [each, depth] = left.back();
    left.pop_back();
    Add(each, depth, usage, left);
  }
  return usage;
}

unsigned Processors() {
  // Those of its affinity, as taskset or a container's cpuset leave it.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}
