// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "matrix/matrix.h"

#include "console/console.h"

// Draws the star into a caller's store and prints a block of a store, both reaching cells through
// the 1-based Cell.
void FillStar(TMatrix& m, int32_t n) {
  for (int32_t row = 1; row <= n; ++row) {
    for (int32_t column = 1; column <= n; ++column) Cell(m, row, column) = 0;
  }
  // For odd n this is the exact centre, where all four lines cross: n = 5 gives 3.
  const int32_t middle = (n + 1) / 2;
  for (int32_t i = 1; i <= n; ++i) {
    Cell(m, i, i) = 1;
    Cell(m, i, n - i + 1) = 1;
    Cell(m, middle, i) = 1;
    Cell(m, i, middle) = 1;
  }
}

void PrintMatrix(const TMatrix& m, int32_t rows, int32_t cols) {
  WriteText("Tisk matice");
  WriteLineEnd();
  CheckIo();
  for (int32_t row = 1; row <= rows; ++row) {
    for (int32_t column = 1; column <= cols; ++column) {
      WriteInt(Cell(m, row, column), 3);
      EndStatement();
      CheckIo();
    }
    WriteLineEnd();
    CheckIo();
  }
}
