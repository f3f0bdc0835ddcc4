// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// What else of the system the checker needs beside running programs: the
// user's language, the console it writes to, and how the system starts a
// pupil's file.  Each platform implements it in a file of its own.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The language the system's user interface is set to, as a code that
// begins with ISO 639's ("cs_CZ"), or empty where the system has none
// beside the environment.
std::string SystemLanguage();

// Writes text, in UTF-8, to stream (stdout or stderr), as a console shows
// it where the stream is one; false when it could not be written whole.
bool WriteText(std::FILE* stream, std::string_view text);

// The command that starts file, a pupil's program in a class's folder: the
// file itself, or the interpreter that its kind or its first line names
// before it; none when nothing says how it is started, or when it is no
// regular file (a FIFO, a device), which is never read.
std::vector<std::string> CommandOf(const std::string& file);

// The endings that a pupil's name is shown without: those that choose the
// interpreter of a file (.py, .js), and on Windows a program's own (.exe).
const std::vector<std::string_view>& ProgramEndings();

// Whether file is a program for another system, which this one does not
// start (a Windows program on Linux).
bool OtherSystemsProgram(const std::string& file);

// The checker's command line as UTF-8 words, whatever the system's code
// page: on Windows from its wide command line, elsewhere argv itself.
std::vector<std::string> CommandLineWords(int argc, const char* const* argv);

// A path from its UTF-8 text, and back, whatever the system's code page.
inline std::filesystem::path PathOf(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string TextOf(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}
