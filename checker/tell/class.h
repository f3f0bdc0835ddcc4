// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// A class: the pupils' programs in a folder, and the class's table of
// them, on the screen and for a gradebook.
#pragma once

#include <string>
#include <vector>

#include "checker/options.h"
#include "checker/run/process.h"
#include "checker/runs.h"

// An entry of a class's folder that is no pupil's program, and why.
struct TLeftOut {
  std::string Name;
  std::string Why;
};

struct TClass {
  std::vector<TPupil> Pupils;  // in the order of the report's language
  std::vector<TLeftOut> LeftOut;
};

// The pupils of folder: each executable file, script with a "#!" line, or
// file that its ending gives an interpreter, named without that ending
// (unless two would share a name), with how it is started or why it
// cannot be; where folders is set, each sub-folder that holds one such
// program, named as the folder, which its cases are shown.  Left out, with
// why: sources, documents, another system's programs, FIFOs and devices,
// sub-folders (where folders is not set), and the CSV and reports of an
// earlier check; hidden files and the paths in leave, without a word.
// false, with why in error, when the folder cannot be read or holds no
// pupil.
bool FindPupils(const std::string& folder, const std::vector<std::string>& leave, bool folders, TClass& found,
                std::string& error);

// A row a pupil with a mark a case and the pupil's counts, then what was
// left out, a key to the cases' columns and the class's count.
std::string ClassTable(const std::vector<TPupilCheck>& checks, const std::vector<TLeftOut>& leftOut,
                       const TOptions& options, const TConfinement& confinement);

// The table as CSV: pupil, passed, failed, a column a case by its id (1
// passed, 0 failed, empty where not run), and a note on a pupil whose
// program could not be started.
std::string ClassCsv(const std::vector<TPupilCheck>& checks, const TOptions& options);
