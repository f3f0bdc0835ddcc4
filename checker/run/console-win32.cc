// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// A pupil's program on a terminal on Windows: a pseudo console, which
// renders what the program writes as a terminal's escape sequences and
// takes what is typed as keys.  A program started on a pseudo console gets
// no handles to it by itself on every system (Wine's gives none), so the
// checker starts itself there first, as a part that opens the console's
// input and screen and starts the program with them.

#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <thread>

#include "checker/judge/screen.h"
#include "checker/run/process-win32.h"

namespace {

constexpr std::string_view PartArgument = "--on-pseudo-console";
// The part's status when it cannot start the program: its error's code
// follows in the low bits.
constexpr DWORD PartFailed = 0xE5000000;
// The part's word that the program has ended, and the key the checker
// then types after all others, which no answer holds (Ctrl+_).
constexpr char Ended = 'E';
constexpr char EndOfKeys = '\x1f';
constexpr DWORD_PTR PseudoConsoleAttribute = 0x00020016;  // PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE
constexpr COORD ScreenSize = {ScreenColumns, ScreenRows};

using TCreate = HRESULT(WINAPI*)(COORD, HANDLE, HANDLE, DWORD, void**);
using TClose = void(WINAPI*)(void*);

struct TPseudoConsoles {
  TCreate Create;
  TClose Close;
};

const TPseudoConsoles& PseudoConsoles() {
  static const TPseudoConsoles functions = [] {
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    return TPseudoConsoles{reinterpret_cast<TCreate>(reinterpret_cast<void*>(GetProcAddress(kernel, "CreatePseudoConsole"))),
                           reinterpret_cast<TClose>(reinterpret_cast<void*>(GetProcAddress(kernel, "ClosePseudoConsole")))};
  }();
  return functions;
}

// What the console renders, read by a thread of its own, and whether the
// program has ended: the run waits on both.
struct TRendered {
  std::mutex Lock;
  std::condition_variable Changed;
  std::string Rendered;
  size_t Total = 0;
  bool Ended = false;
  bool KeysEnded = false;  // the end of the keys typed: no answer after it
  size_t Keep = 0;

  void Take(const char* chunk, DWORD count) {
    const std::lock_guard<std::mutex> hold(Lock);
    Total += count;
    Rendered.append(chunk, std::min<size_t>(count, Keep > Rendered.size() ? Keep - Rendered.size() : 0));
    Changed.notify_all();
  }
};

// The console's rendering, a pipe whose read end is read asynchronously:
// a console that has closed may still hold its write end open (Wine's does
// where typed keys were left unread), so the reading ends when told to
// rather than at the pipe's end.
struct TRenderPipe {
  HANDLE Read = INVALID_HANDLE_VALUE;
  HANDLE Write = INVALID_HANDLE_VALUE;
  HANDLE Stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);

  TRenderPipe() {
    static std::atomic<unsigned> made{0};
    const std::string name = R"(\\.\pipe\star-matrix-check-)" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(made.fetch_add(1));
    Read = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                            PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 65536, 0, nullptr);
    Write = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (Read == INVALID_HANDLE_VALUE || Write == INVALID_HANDLE_VALUE) std::abort();
  }
  ~TRenderPipe() {
    CloseHandle(Read);
    if (Write != INVALID_HANDLE_VALUE) CloseHandle(Write);
    CloseHandle(Stop);
  }
  TRenderPipe(const TRenderPipe&) = delete;
  TRenderPipe& operator=(const TRenderPipe&) = delete;

  // Reads into screen until the pipe ends, or Stop is set and what was
  // written before is read.
  void ReadInto(TRendered& screen) const {
    char chunk[4096];
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    bool stopping = false;
    for (;;) {
      DWORD count = 0;
      if (stopping) {
        DWORD waiting = 0;
        if (PeekNamedPipe(Read, nullptr, 0, nullptr, &waiting, nullptr) == FALSE || waiting == 0) break;
      }
      ResetEvent(overlapped.hEvent);
      if (ReadFile(Read, chunk, sizeof chunk, nullptr, &overlapped) == FALSE && GetLastError() != ERROR_IO_PENDING) {
        break;
      }
      const HANDLE events[2] = {overlapped.hEvent, Stop};
      if (!stopping && WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) {
        stopping = true;
        CancelIoEx(Read, &overlapped);
      }
      if (GetOverlappedResult(Read, &overlapped, &count, TRUE) == FALSE && GetLastError() != ERROR_OPERATION_ABORTED) {
        break;
      }
      if (count > 0) screen.Take(chunk, count);
    }
    CloseHandle(overlapped.hEvent);
  }
};

}  // namespace

bool HasPseudoConsoles() { return PseudoConsoles().Create != nullptr && PseudoConsoles().Close != nullptr; }

bool RunsCheckerPart(int argc, const char* const* argv, int& status) {
  if (argc != 4 || argv[1] != PartArgument) return false;
  // The program's command line as it was given, in the wide API's own
  // text, whatever the code page.
  int given = 0;
  wchar_t** const words = CommandLineToArgvW(GetCommandLineW(), &given);
  std::wstring line = words != nullptr && given == 4 ? words[3] : Wide(argv[3]);
  if (words != nullptr) LocalFree(words);
  // Where to tell how many typed keys the program left unread; none of the
  // program's.
  auto* const report = std::bit_cast<HANDLE>(static_cast<uintptr_t>(std::strtoull(argv[2], nullptr, 10)));
  SetHandleInformation(report, HANDLE_FLAG_INHERIT, 0);
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const DWORD access = GENERIC_READ | GENERIC_WRITE;
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = CreateFileA("CONIN$", access, share, &inherited, OPEN_EXISTING, 0, nullptr);
  startup.hStdOutput = CreateFileA("CONOUT$", access, share, &inherited, OPEN_EXISTING, 0, nullptr);
  startup.hStdError = startup.hStdOutput;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process) == FALSE) {
    status = static_cast<int>(PartFailed | (GetLastError() & 0xFFFF));
    return true;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  status = static_cast<int>(code);
  // The program has ended: the checker types the end of the keys, and
  // every key typed before it is in the console's input by the time it is,
  // however late the console took it.
  DWORD written = 0;
  WriteFile(report, &Ended, sizeof Ended, &written, nullptr);
  // Each key pressed and not read; a key's release is no key typed.
  DWORD unread = 0;
  for (bool last = false; !last;) {
    INPUT_RECORD event{};
    DWORD count = 0;
    if (ReadConsoleInputA(startup.hStdInput, &event, 1, &count) == FALSE || count == 0) break;
    const KEY_EVENT_RECORD& key = event.Event.KeyEvent;
    if (event.EventType != KEY_EVENT || key.bKeyDown == FALSE || key.uChar.AsciiChar == 0) continue;
    last = key.uChar.AsciiChar == EndOfKeys;
    if (!last) ++unread;
  }
  WriteFile(report, &unread, sizeof unread, &written, nullptr);
  return true;
}

TOutcome RunOnConsole(const std::string& line, const std::string& input, const std::vector<std::string>& shownAtRead,
                      size_t keep, const TLimits& limits) {
  TOutcome outcome;
  HANDLE keys[2] = {};  // the console's input: its end, the checker's
  if (CreatePipe(&keys[0], &keys[1], nullptr, 0) == FALSE) std::abort();
  TRenderPipe rendering;
  void* console = nullptr;
  std::unique_lock<std::mutex> inheriting(InheritLock());
  const HRESULT created = PseudoConsoles().Create(ScreenSize, keys[0], rendering.Write, 0, &console);
  inheriting.unlock();
  CloseHandle(keys[0]);
  CloseHandle(rendering.Write);
  rendering.Write = INVALID_HANDLE_VALUE;
  if (FAILED(created)) {
    CloseHandle(keys[1]);
    return NotStarted(line, static_cast<DWORD>(created));
  }
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::string attributes(size, '\0');
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  InitializeProcThreadAttributeList(list, 1, 0, &size);
  UpdateProcThreadAttribute(list, 0, PseudoConsoleAttribute, console, sizeof console, nullptr, nullptr);
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  // The part's report: its end alone is inherited, as no other run makes
  // handles inheritable meanwhile.
  inheriting.lock();
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE report[2] = {};
  if (CreatePipe(&report[0], &report[1], &inherited, 0) == FALSE) std::abort();
  SetHandleInformation(report[0], HANDLE_FLAG_INHERIT, 0);
  std::wstring part = Wide(Quoted(Utf8(self)) + " " + std::string(PartArgument) + " " +
                          std::to_string(reinterpret_cast<uintptr_t>(report[1])) + " " + Quoted(line));
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  // No handles of the checker's: the part opens the console's own.
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.lpAttributeList = list;
  HANDLE job = BoundedJob(limits);
  PROCESS_INFORMATION process{};
  // The part at low integrity, and so the program it starts.
  const bool started = StartLow(self, part.data(), TRUE, EXTENDED_STARTUPINFO_PRESENT | CREATE_SUSPENDED,
                                &startup.StartupInfo, &process) != FALSE;
  const DWORD startError = GetLastError();
  CloseHandle(report[1]);
  inheriting.unlock();
  DeleteProcThreadAttributeList(list);
  if (!started) {
    PseudoConsoles().Close(console);
    CloseHandle(keys[1]);
    CloseHandle(report[0]);
    CloseHandle(job);
    return NotStarted(Utf8(self), startError);
  }
  AssignProcessToJobObject(job, process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);

  TRendered shown;
  // The screen's rendering is the program's output and more.
  shown.Keep = 2 * keep;
  std::thread reader([&] { rendering.ReadInto(shown); });
  std::thread waiter([&] {
    WaitForSingleObject(process.hProcess, INFINITE);
    const std::lock_guard<std::mutex> hold(shown.Lock);
    shown.Ended = true;
    shown.Changed.notify_all();
  });
  // Once the part says the program has ended, the end of the keys, typed
  // after every answer, so that the part counts those left unread however
  // late the console takes them.
  std::thread ender([&] {
    char ended = 0;
    DWORD got = 0;
    if (ReadFile(report[0], &ended, sizeof ended, &got, nullptr) == FALSE || got != sizeof ended) return;
    const std::lock_guard<std::mutex> hold(shown.Lock);
    shown.KeysEnded = true;
    DWORD written = 0;
    WriteFile(keys[1], &EndOfKeys, sizeof EndOfKeys, &written, nullptr);
  });

  // Each answer, Enter a CR as a keyboard gives it; and as the console
  // echoes it, a line of the screen.
  const std::vector<std::string> answers = Answers(input);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limits.Seconds);
  size_t typed = 0;
  {
    std::unique_lock<std::mutex> hold(shown.Lock);
    for (;;) {
      while (!shown.Ended && !shown.KeysEnded && typed < answers.size() && typed < shownAtRead.size()) {
        if (!ReadyFor(ScreenText(shown.Rendered), typed, shownAtRead, answers)) break;
        // A program that has ended reads nothing more: the part alone is left.
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION processes{};
        if (QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &processes, sizeof processes, nullptr) !=
                FALSE &&
            processes.ActiveProcesses <= 1) {
          break;
        }
        std::string typing = answers[typed];
        if (typing.ends_with('\n')) typing.back() = '\r';
        DWORD written = 0;
        WriteFile(keys[1], typing.data(), static_cast<DWORD>(typing.size()), &written, nullptr);
        ++typed;
      }
      if (shown.Ended || shown.Total > limits.OutputBytes) break;
      if (shown.Changed.wait_until(hold, deadline) == std::cv_status::timeout) {
        outcome.End = TEnd::TimedOut;
        break;
      }
    }
  }
  TerminateJobObject(job, 1);
  waiter.join();
  ender.join();
  // What the console rendered before it closed is in the pipe.
  PseudoConsoles().Close(console);
  SetEvent(rendering.Stop);
  reader.join();
  CloseHandle(keys[1]);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  TellProcessorTime(job, limits, outcome);
  CloseHandle(job);
  DWORD unread = 0;
  DWORD got = 0;
  if (ReadFile(report[0], &unread, sizeof unread, &got, nullptr) == FALSE || got != sizeof unread) unread = 0;
  CloseHandle(report[0]);
  outcome.Output = shown.Rendered;
  outcome.Rendered = true;
  outcome.Answers = static_cast<int32_t>(answers.size());
  if (shown.Total > limits.OutputBytes) {
    outcome.End = TEnd::Flooded;
  } else if (outcome.End == TEnd::TimedOut) {
    if (typed < answers.size()) outcome.AnswerNotPrompted = static_cast<int32_t>(typed);
  } else if ((status & 0xFFFF0000) == PartFailed) {
    return NotStarted(line, status & 0xFFFF);
  } else {
    outcome.Code = static_cast<int32_t>(status);
    if (typed < answers.size()) {
      outcome.AnswerUnread = static_cast<int32_t>(typed);
    } else if (unread > 0 && !answers.empty()) {
      outcome.AnswerUnread = outcome.Answers - 1;
    }
  }
  return outcome;
}
