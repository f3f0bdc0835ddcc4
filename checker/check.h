// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// star-matrix-check: runs a pupil's program, or every program of a class,
// through the cases and compares each run with star-matrix's own.
#pragma once

// The whole command: prints the report, returns the exit status (0 every
// case of every pupil passed, 1 one differs or a class's program cannot be
// started, 2 the arguments are wrong, the program cannot be started, or a
// report cannot be written).  given is main's argv, in the system's code page.
int CheckMain(int argc, const char* const* given);
