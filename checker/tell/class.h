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

// Each program in folder, by name, with how it is started, or why it
// cannot be; hidden files, and the paths in leave, are left out.  false,
// with why in error, when the folder cannot be read.
bool FindPupils(const std::string& folder, const std::vector<std::string>& leave, std::vector<TPupil>& pupils,
                std::string& error);

// A row a pupil with a mark a case and the pupil's counts, then a key to
// the cases' columns and the class's count.
std::string ClassTable(const std::vector<TPupilCheck>& checks, const TOptions& options,
                       const TConfinement& confinement);

// The table as CSV: pupil, passed, failed, a column a case by its id (1
// passed, 0 failed, empty where not run), and a note on a pupil whose
// program could not be started.
std::string ClassCsv(const std::vector<TPupilCheck>& checks, const TOptions& options);
