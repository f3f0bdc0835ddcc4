// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "app/program.h"

int main(int argc, char** argv) { return RunProgram(argc, argv); }
