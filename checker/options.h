// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// star-matrix-check's command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TOptions {
  bool All = false;          // the runtime's reading rules and failures too
  double Seconds = 5;        // each case's time limit
  bool Json = false;
  bool AnyLineEnds = false;  // --line-ends any: LF alone as good as CR LF
  bool Confined = false;     // --confined: no check unless each case is confined
  unsigned Jobs = 0;         // --jobs: runs computing at once; 0: a processor each
  uint64_t MemoryBytes = uint64_t{1} << 30;  // --memory: what a case's processes may hold together
  std::vector<std::string> Read;     // --read: folders every case shows, read-only
  std::vector<std::string> Command;  // the program and its arguments
  std::string Class;    // --class: the folder of a class's programs
  bool PupilFolders = false;  // --pupil-folders: each sub-folder with one program a pupil
  std::string Csv;      // --csv: the class's table for a gradebook
  std::string Reports;  // --reports: a folder for each pupil's report
};

// The command line's forms, in English: Word gives them in the report's
// language, the options as they are.
extern const char* const Usage;

// The options that argv gives, or the reason they are wrong in error.
TOptions ParseArguments(int argc, const char* const* argv, std::string& error);
