// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// What Windows' runs of a pupil's program share: on pipes
// (process-win32.cc) and on a pseudo console (console-win32.cc).
#pragma once

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "checker/run/process.h"

// Held from a run's inheritable handles' making until its child has them,
// so that no other run's child inherits them and keeps its pipes open; and
// while a pseudo console starts its own process.
std::mutex& InheritLock();

// An argument as the C runtime's parsing of a command line gives it back.
std::string Quoted(const std::string& argument);
// The command line of command, each word so quoted.
std::string CommandLine(const std::vector<std::string>& command);
// The system's words for error, without the full stop.
std::string SystemMessage(DWORD error);
// A job whose processes are bounded in number, memory and processor time,
// run at the lowest priority, and ended with its last handle.
HANDLE BoundedJob(const TLimits& limits);
// The outcome's processor time from the job, and a run ended by the job's
// bound on it told as one that did not end.
void TellProcessorTime(HANDLE job, const TLimits& limits, TOutcome& outcome);
// The user's own token at low integrity, for a case's processes: where
// Windows enforces integrity levels, they cannot write the user's files,
// which are at medium.  None where it cannot be made.
HANDLE LowIntegrityToken();
// CreateProcessW's call, with that token where there is one.
BOOL StartLow(const wchar_t* file, wchar_t* line, BOOL inherit, DWORD flags, STARTUPINFOW* startup,
              PROCESS_INFORMATION* process);
// UTF-8 text as Windows' wide API takes it, and back.
std::wstring Wide(std::string_view text);
std::string Utf8(std::wstring_view text);
// The outcome of program that could not be started with error.
TOutcome NotStarted(const std::string& program, DWORD error);

// Whether this Windows has pseudo consoles (Windows 10 1809 and later).
bool HasPseudoConsoles();
// Runs line on a pseudo console of its own, the answers typed as RunPupil
// says; Output is the screen as the console renders it.
TOutcome RunOnConsole(const std::string& line, const std::string& input, const std::vector<std::string>& shownAtRead,
                      size_t keep, const TLimits& limits);
