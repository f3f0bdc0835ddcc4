// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// A pupil's program run on Windows: in a job object that every process it
// starts belongs to and that is ended whole with the run, its streams
// pipes that a thread each reads; on a terminal, a pseudo console
// (console-win32.cc).

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "checker/run/process-win32.h"

namespace {

// The processes a case may have at once: a program's children and an
// interpreter's, not a fork bomb's.
constexpr DWORD MostProcesses = 64;
// How often a run's processor time is read, to leave its place once it
// waits.
constexpr DWORD LookEvery = 100;
// Windows counts processor time in 100 ns.
constexpr double TicksPerSecond = 1e7;

}  // namespace

std::mutex& InheritLock() {
  static std::mutex lock;
  return lock;
}

std::string Quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  for (size_t at = 0;; ++at) {
    size_t backslashes = 0;
    while (at < argument.size() && argument[at] == '\\') ++at, ++backslashes;
    if (at == argument.size()) {
      quoted.append(backslashes * 2, '\\');
      break;
    }
    if (argument[at] == '"') {
      quoted.append(backslashes * 2 + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    quoted += argument[at];
  }
  return quoted + "\"";
}

std::string CommandLine(const std::vector<std::string>& command) {
  std::string line;
  for (const std::string& word : command) {
    if (!line.empty()) line += ' ';
    line += Quoted(word);
  }
  return line;
}

std::string SystemMessage(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // In the user's language, as UTF-8 like every text the checker shows.
  std::string message = length > 0 ? Utf8(std::wstring_view(text, length)) : "error " + std::to_string(error);
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
    message.pop_back();
  }
  return message;
}

HANDLE LowIntegrityToken() {
  static void* const token = [] {
    HANDLE own = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &own) == FALSE) return HANDLE{nullptr};
    HANDLE low = nullptr;
    const BOOL made = DuplicateTokenEx(own, TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY | TOKEN_ADJUST_DEFAULT,
                                       nullptr, SecurityImpersonation, TokenPrimary, &low);
    CloseHandle(own);
    if (made == FALSE) return HANDLE{nullptr};
    SID_IDENTIFIER_AUTHORITY mandatory = SECURITY_MANDATORY_LABEL_AUTHORITY;
    PSID sid = nullptr;
    if (AllocateAndInitializeSid(&mandatory, 1, SECURITY_MANDATORY_LOW_RID, 0, 0, 0, 0, 0, 0, 0, &sid) == FALSE) {
      CloseHandle(low);
      return HANDLE{nullptr};
    }
    TOKEN_MANDATORY_LABEL label{};
    label.Label.Attributes = SE_GROUP_INTEGRITY;
    label.Label.Sid = sid;
    const BOOL lowered =
        SetTokenInformation(low, TokenIntegrityLevel, &label, static_cast<DWORD>(sizeof label + GetLengthSid(sid)));
    FreeSid(sid);
    if (lowered == FALSE) {
      CloseHandle(low);
      return HANDLE{nullptr};
    }
    return low;
  }();
  return token;
}

BOOL StartLow(const wchar_t* file, wchar_t* line, BOOL inherit, DWORD flags, STARTUPINFOW* startup,
              PROCESS_INFORMATION* process) {
  void* const token = LowIntegrityToken();
  if (token == nullptr) return CreateProcessW(file, line, nullptr, nullptr, inherit, flags, nullptr, nullptr, startup, process);
  return CreateProcessAsUserW(token, file, line, nullptr, nullptr, inherit, flags, nullptr, nullptr, startup, process);
}

std::wstring Wide(std::string_view text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string Utf8(std::wstring_view text) {
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length, nullptr, nullptr);
  return narrow;
}

HANDLE BoundedJob(const TLimits& limits) {
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION settings{};
  // Its processes are bounded, as a fork bomb's would not be; none breaks
  // away, as none is allowed to.  The user's own programs go first.
  settings.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_ACTIVE_PROCESS |
                                              JOB_OBJECT_LIMIT_PRIORITY_CLASS | JOB_OBJECT_LIMIT_JOB_TIME;
  settings.BasicLimitInformation.ActiveProcessLimit = MostProcesses;
  settings.BasicLimitInformation.PriorityClass = IDLE_PRIORITY_CLASS;
  settings.BasicLimitInformation.PerJobUserTimeLimit.QuadPart =
      static_cast<LONGLONG>(limits.ProcessorSeconds * TicksPerSecond);
  if (STAR_MATRIX_CHECK_MEMORY > 0) {
    settings.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    settings.ProcessMemoryLimit = static_cast<SIZE_T>(STAR_MATRIX_CHECK_MEMORY);
  }
  // What its processes commit together.
  settings.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_JOB_MEMORY;
  settings.JobMemoryLimit = static_cast<SIZE_T>(limits.MemoryBytes);
  SetInformationJobObject(job, JobObjectExtendedLimitInformation, &settings, sizeof settings);
  return job;
}

namespace {

// The job's processor time so far, user and kernel, in 100 ns.
JOBOBJECT_BASIC_ACCOUNTING_INFORMATION Accounting(HANDLE job) {
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
  QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting, sizeof accounting, nullptr);
  return accounting;
}

double ProcessorSeconds(const JOBOBJECT_BASIC_ACCOUNTING_INFORMATION& accounting) {
  return static_cast<double>(accounting.TotalUserTime.QuadPart + accounting.TotalKernelTime.QuadPart) / TicksPerSecond;
}

}  // namespace

void TellProcessorTime(HANDLE job, const TLimits& limits, TOutcome& outcome) {
  const JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = Accounting(job);
  outcome.ProcessorSeconds = ProcessorSeconds(accounting);
  // The job's bound counts user time alone.
  if (outcome.End == TEnd::Exited &&
      static_cast<double>(accounting.TotalUserTime.QuadPart) >= limits.ProcessorSeconds * TicksPerSecond) {
    outcome.End = TEnd::TimedOut;
    outcome.ProcessorBound = true;
  }
}

unsigned Processors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) == FALSE || process == 0) return 1;
  unsigned count = 0;
  for (; process != 0; process &= process - 1) ++count;
  return count;
}

TOutcome NotStarted(const std::string& program, DWORD error) {
  TOutcome outcome;
  outcome.End = TEnd::NotStarted;
  const DWORD attributes = GetFileAttributesW(Wide(program).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    outcome.Failure = TStartFailure::Folder;
  } else if (error == ERROR_BAD_EXE_FORMAT || error == ERROR_EXE_MACHINE_TYPE_MISMATCH) {
    outcome.Failure = TStartFailure::NotAProgram;
  } else {
    outcome.Failure = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? TStartFailure::NotFound
                                                                                     : TStartFailure::Other;
    outcome.Detail = SystemMessage(error);
  }
  return outcome;
}

namespace {

// The output of a stream, read by a thread of its own until the pipe ends:
// every byte counted, the first keep kept.  Past the limit the job ends.
struct TReader {
  HANDLE Pipe;
  std::string* Kept;
  size_t Keep;
  size_t Limit;
  std::atomic<size_t>* Total;
  std::atomic<bool>* Flooded;
  HANDLE Job;

  void operator()() const {
    char chunk[65536];
    DWORD count = 0;
    while (ReadFile(Pipe, chunk, sizeof chunk, &count, nullptr) != FALSE && count > 0) {
      const size_t room = Keep > Kept->size() ? Keep - Kept->size() : 0;
      Kept->append(chunk, std::min<size_t>(room, count));
      if (Total->fetch_add(count) + count > Limit) {
        Flooded->store(true);
        TerminateJobObject(Job, 1);
        break;
      }
    }
  }
};

}  // namespace

std::string SignalName(int32_t /*signal*/) { return "unknown"; }

// A case on Windows may read every file of the user's already.
void ShowInEveryCase(const std::vector<std::string>& /*folders*/) {}

const TConfinement& Confinement() {
  // The job bounds the processes, and a low integrity level keeps the
  // program from writing the user's files where Windows enforces it;
  // nothing keeps it from reading them or from the network.
  static const TConfinement partly = [] {
    const bool wine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    if (LowIntegrityToken() == nullptr) {
      return TConfinement{false,
                          "Windows bounds a case's processes, but the program runs with your rights: it may read and "
                          "write your files and use the network",
                          ""};
    }
    return TConfinement{false,
                        wine ? "Windows bounds a case's processes and runs the program at low integrity, but Wine does "
                               "not enforce integrity levels: it may read and write your files and use the network"
                             : "Windows bounds a case's processes and keeps the program from writing your files (low "
                               "integrity), but it may read them and use the network",
                        ""};
  }();
  return partly;
}

bool CanRun(TWhere where) { return where == TWhere::Pipes || (where == TWhere::Terminal && HasPseudoConsoles()); }

// The job ends a case's processes as the checker ends, however it ends:
// its last handle closes.
void EndRunsOnInterrupt() {}

TOutcome RunPupil(const std::vector<std::string>& command, TOwn /*own*/, TWhere where, const std::string& input,
                  const std::vector<std::string>& shownAtRead, size_t keep, const TLimits& limits, TPlace& place) {
  std::string line = CommandLine(command);
  if (where == TWhere::Terminal) return RunOnConsole(line, input, shownAtRead, keep, limits);
  TOutcome outcome;

  // Only the program's ends are inherited.
  std::unique_lock<std::mutex> inheriting(InheritLock());
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  // Each pipe's read end, then its write end.
  HANDLE in[2] = {};
  HANDLE out[2] = {};
  HANDLE err[2] = {};
  for (HANDLE* ends : {in, out, err}) {
    if (CreatePipe(&ends[0], &ends[1], &inherited, 0) == FALSE) std::abort();
  }
  SetHandleInformation(in[1], HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(out[0], HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(err[0], HANDLE_FLAG_INHERIT, 0);

  HANDLE job = BoundedJob(limits);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in[0];
  startup.hStdOutput = out[1];
  startup.hStdError = err[1];
  PROCESS_INFORMATION process{};
  std::wstring wide = Wide(line);
  const bool started = StartLow(nullptr, wide.data(), TRUE, CREATE_SUSPENDED, &startup, &process) != FALSE;
  const DWORD startError = GetLastError();
  CloseHandle(in[0]);
  CloseHandle(out[1]);
  CloseHandle(err[1]);
  inheriting.unlock();
  if (!started) {
    CloseHandle(in[1]);
    CloseHandle(out[0]);
    CloseHandle(err[0]);
    CloseHandle(job);
    return NotStarted(command.front(), startError);
  }
  AssignProcessToJobObject(job, process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);

  std::atomic<size_t> total{0};
  std::atomic<bool> flooded{false};
  std::thread outputReader(TReader{out[0], &outcome.Output, keep, limits.OutputBytes, &total, &flooded, job});
  std::thread errorReader(TReader{err[0], &outcome.Error, keep, limits.OutputBytes, &total, &flooded, job});
  DWORD written = 0;
  WriteFile(in[1], input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
  CloseHandle(in[1]);

  // The run's time, its place left once it is seen waiting: Windows does
  // not tell how long a process waited for a processor.
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(limits.Seconds * 1000) + 1;
  DWORD waited = WAIT_TIMEOUT;
  double computed = 0;
  for (ULONGLONG now = GetTickCount64(); now < deadline; now = GetTickCount64()) {
    waited = WaitForSingleObject(process.hProcess, static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, LookEvery)));
    if (waited != WAIT_TIMEOUT) break;
    const double computing = ProcessorSeconds(Accounting(job));
    if (computing - computed < ComputingShare * LookEvery / 1000) place.Leave();
    computed = computing;
  }
  // What the program leaves running ends with it, and so do the pipes.
  TerminateJobObject(job, 1);
  WaitForSingleObject(process.hProcess, INFINITE);
  outputReader.join();
  errorReader.join();
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  CloseHandle(out[0]);
  CloseHandle(err[0]);
  if (flooded.load()) {
    outcome.End = TEnd::Flooded;
  } else if (waited == WAIT_TIMEOUT) {
    outcome.End = TEnd::TimedOut;
  } else {
    outcome.Code = static_cast<int32_t>(status);
  }
  TellProcessorTime(job, limits, outcome);
  CloseHandle(job);
  return outcome;
}
