// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "app/program.h"

#include "app/read_size.h"
#include "console/console.h"

int32_t MatrixSize = 0;
TMatrix Matrix = {};

int RunProgram(int argc, char** argv) {
  StartConsole(argc > 0 ? argv[0] : nullptr);
  do {
    ReadSize(MatrixSize, "Zadej rozmer matice: ");
  } while ((MatrixSize & 1) == 0);
  FillStar(Matrix, MatrixSize);
  PrintMatrix(Matrix, MatrixSize, MatrixSize);
  SkipLine();
  CheckIo();
  // Output lost at the very end is a failure like any other.
  CloseChannels();
  CheckIo();
  return 0;
}
