// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/check.h"

int main(int argc, char** argv) { return CheckMain(argc, argv); }
