// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The matrix store, the star pattern and its printout.
#pragma once

#include <cstdint>

inline constexpr int32_t MatrixOrder = 100;

// A fixed 100 x 100 store; rows and columns are numbered from 1 (see Cell).
struct TMatrix {
  int32_t Cells[MatrixOrder][MatrixOrder];
};

// cppcheck-suppress constParameter ; the cell it gives is written through
inline int32_t& Cell(TMatrix& m, int32_t row, int32_t column) {
  return m.Cells[row - 1][column - 1];
}
inline int32_t Cell(const TMatrix& m, int32_t row, int32_t column) {
  return m.Cells[row - 1][column - 1];
}

// Zeros the top-left n x n block, then sets both diagonals, the middle row and
// the middle column to 1.  Cells outside the block are left alone; n <= 0
// writes nothing.  n must not exceed MatrixOrder.
void FillStar(TMatrix& m, int32_t n);

// Writes the heading line "Tisk matice", then rows lines of cols cells, each
// cell right-aligned in three characters.  Every write is checked; a failure
// ends the program.  rows and cols must not exceed MatrixOrder.
void PrintMatrix(const TMatrix& m, int32_t rows, int32_t cols);
