// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The built star-matrix.exe over real Windows handles: files, pipes, the NUL
// device and missing handles.
//
// Under Wine, a descriptor that is closed when wine itself starts reaches the
// program as a handle whose writes fail, where Windows gives a process no
// handle at all.  These tests hand the program its handles through
// CreateProcess, where Wine does what Windows does; a missing handle is also
// tested through the fake system (the console's and the dialogue's tests).

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "app/expected_texts_test_support.h"
#include "console/win32_test_support.h"

namespace {

// The folder this test program is in, with its trailing backslash.
std::wstring OwnFolder() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

// The program is built beside its tests.
std::wstring Program() { return OwnFolder() + L"star-matrix.exe"; }

struct TOutcome {
  std::string Err;  // with the location masked
  int Status;
};

// Runs program with these handles (nullptr: none) and standard error read
// from a pipe.  Output is read by the caller, from a file or a pipe it made.
TOutcome Start(HANDLE in, HANDLE out, const std::function<void()>& whileRunning = [] {},
               const std::wstring& program = Program()) {
  TPipe err;
  Inherit(err.Write);
  for (HANDLE handle : {in, out}) {
    if (handle != nullptr) SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err.Write.Value;
  std::wstring commandLine = L"\"" + program + L"\"";
  PROCESS_INFORMATION process = {};
  const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                      0, nullptr, nullptr, &startup, &process);
  for (HANDLE handle : {in, out}) {
    if (handle != nullptr) SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
  }
  err.Write.Close();
  if (started == FALSE) return {"CreateProcess failed", -1};
  const THandle thread(process.hThread);
  const THandle child(process.hProcess);
  whileRunning();
  const std::string errText = Drain(err.Read.Value);
  WaitForSingleObject(child.Value, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(child.Value, &status);
  return {Masked(errText), static_cast<int>(status)};
}

// Input in a file, from its start.
HANDLE InputFile(const std::string& input) {
  HANDLE file = TemporaryFile();
  WriteAll(file, input);
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  return file;
}

struct TRun {
  std::string Out;
  std::string Err;
  int Status;
};

enum class TOutput { File, Pipe };

TRun RunTo(TOutput kind, const std::string& input) {
  const THandle in(InputFile(input));
  if (kind == TOutput::File) {
    const THandle out(TemporaryFile());
    const TOutcome outcome = Start(in.Value, out.Value);
    return {ContentsOf(out.Value), outcome.Err, outcome.Status};
  }
  TPipe out;
  std::string text;
  const TOutcome outcome = Start(in.Value, out.Write.Value, [&] {
    out.Write.Close();
    text = Drain(out.Read.Value);
  });
  return {text, outcome.Err, outcome.Status};
}

TEST(StarMatrixExeTest, TheDialogueReachesFilesAndPipesByteForByte) {
  const struct {
    const char* Input;
    std::string Out;
  } cases[] = {
      {"4\r\n5\r\n\r\n", Prompt + Prompt + FiveStar},
      {"  abc\r\n98 1\r\n99\r\n\r\n", Prompt + Prompt + Prompt + StarPrintout(99)},
  };
  for (const TOutput kind : {TOutput::File, TOutput::Pipe}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(kind == TOutput::File ? "file: " : "pipe: ") + c.Input);
      const TRun run = RunTo(kind, c.Input);
      EXPECT_EQ(run.Out, c.Out);
      EXPECT_EQ(run.Err, "");
      EXPECT_EQ(run.Status, 0);
    }
  }
}

TEST(StarMatrixExeTest, EndOfInputFromAFileOrAPipeWhoseWriterHasGone) {
  const std::string beyondEnd = Report("Read beyond end of file.", "star-matrix.exe");
  const struct {
    std::string Input;
    std::string Out;
    std::string Err;
    int Status;
  } cases[] = {
      {"", Prompt, beyondEnd, 1},
      {"4\r\n", Prompt + Prompt, beyondEnd, 1},
      {"\x1a" "5\r\n", Prompt, beyondEnd, 1},
      {"5", Prompt + FiveStar, "", 0},
      {"5\r\n", Prompt + FiveStar, "", 0},
  };
  for (const bool piped : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(piped ? "pipe: " : "file: ") + c.Input);
      const THandle out(TemporaryFile());
      TOutcome outcome;
      if (piped) {
        TPipe in;
        outcome = Start(in.Read.Value, out.Value, [&] {
          WriteAll(in.Write.Value, c.Input);
          in.Write.Close();
        });
      } else {
        const THandle in(InputFile(c.Input));
        outcome = Start(in.Value, out.Value);
      }
      EXPECT_EQ(ContentsOf(out.Value), c.Out);
      EXPECT_EQ(outcome.Err, c.Err);
      EXPECT_EQ(outcome.Status, c.Status);
    }
  }
}

// NUL is a character device, so the program takes it for a terminal and
// writes every statement at once.  A Windows process cannot count another's
// writes; app/star_matrix-wine_nul_test.sh counts them from outside, under strace.
TEST(StarMatrixExeTest, OutputToTheNulDeviceEndsNormally) {
  const THandle in(InputFile("4\r\n5\r\n\r\n"));
  const THandle nul(NulDevice());
  const TOutcome outcome = Start(in.Value, nul.Value);
  EXPECT_EQ(outcome.Err, "");
  EXPECT_EQ(outcome.Status, 0);
}

TEST(StarMatrixExeTest, AReaderThatHasGoneIsReportedMidRunAndAtTheEnd) {
  const std::string noData = Report("I/O error 232.", "star-matrix.exe");  // ERROR_NO_DATA
  for (const char* input : {"99\r\n\r\n", "1\r\n\r\n"}) {
    SCOPED_TRACE(input);
    const THandle in(InputFile(input));
    TPipe out;
    out.Read.Close();
    const TOutcome outcome = Start(in.Value, out.Write.Value);
    EXPECT_EQ(outcome.Err, noData);
    EXPECT_EQ(outcome.Status, 1);
  }
}

TEST(StarMatrixExeTest, NoOutputHandleEndsTheRunBeforeAnythingIsRead) {
  const THandle in(InputFile("5\r\n\r\n"));
  const TOutcome outcome = Start(in.Value, nullptr);
  EXPECT_EQ(outcome.Err, Report("I/O error 105.", "star-matrix.exe"));
  EXPECT_EQ(outcome.Status, 1);
  EXPECT_EQ(SetFilePointer(in.Value, 0, nullptr, FILE_CURRENT), 0u);
}

TEST(StarMatrixExeTest, TheReportNamesTheModuleInTheOemCodePage) {
  ASSERT_EQ(GetOEMCP(), 437u) << "the expected bytes are those of code page 437";
  const struct {
    const wchar_t* Name;
    std::string Bytes;
  } cases[] = {
      {L"m\u00e9.exe", "m\x82.exe"},
      {L"\u0416.exe", "?.exe"},  // not in the page: its default character
      {L"a b.exe", "a b.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bytes);
    const std::wstring copy = TemporaryFolder() + c.Name;
    ASSERT_TRUE(CopyFileW(Program().c_str(), copy.c_str(), FALSE));
    const THandle in(InputFile("5\r\n\r\n"));
    const TOutcome outcome = Start(in.Value, nullptr, [] {}, copy);
    DeleteFileW(copy.c_str());
    EXPECT_EQ(outcome.Err, Report("I/O error 105.", c.Bytes));
    EXPECT_EQ(outcome.Status, 1);
  }
}

// What Windows shows in the file's properties, read back as Explorer reads it.
TEST(StarMatrixExeTest, TheFileCarriesItsVersionInformation) {
  const std::wstring program = Program();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::string data(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, data.data()));

  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", &value, &length));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  const std::string numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                              std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                              std::to_string(HIWORD(fixed->dwFileVersionLS));
  EXPECT_EQ(numbers, STAR_MATRIX_VERSION);
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  const std::string ascii = STAR_MATRIX_VERSION;
  const std::wstring version(ascii.begin(), ascii.end());
  const struct {
    const wchar_t* Name;
    std::wstring Value;
  } strings[] = {
      {L"FileVersion", version},
      {L"ProductVersion", version},
      {L"ProductName", L"star-matrix"},
      {L"OriginalFilename", L"star-matrix.exe"},
      {L"FileDescription", L"Prints a square matrix with a star of ones"},
  };
  for (const auto& entry : strings) {
    SCOPED_TRACE(testing::Message() << entry.Name);
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + entry.Name;
    ASSERT_TRUE(VerQueryValueW(data.data(), path.c_str(), &value, &length));
    EXPECT_TRUE(std::wstring(static_cast<const wchar_t*>(value)) == entry.Value);
  }
}

}  // namespace
