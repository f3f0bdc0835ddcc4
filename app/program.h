// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The program's one run and its program-wide state.
#pragma once

#include <cstdint>

#include "matrix/matrix.h"

extern int32_t MatrixSize;
extern TMatrix Matrix;

// Asks for an odd size, prints its star matrix, waits for Enter.  Returns the
// exit status of a normal run; a fatal console failure ends the process.
int RunProgram(int argc, char** argv);
