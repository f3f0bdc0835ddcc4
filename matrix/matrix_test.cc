// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "matrix/matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "console/console.h"
#include "console/os-fake.h"

namespace {

// Checks the star fill cell by cell and its printout byte by byte against the fake system. The
// fill tests start from a store full of 7, a value FillStar does not write, so a cell still
// holding 7 was left alone. The print tests read what reached Fake.Output, or script failing
// writes and catch the program's end with RunToExit. Fake is shared state, so the fixture resets
// it before each test, and a test that prints more than once resets it in between.
int32_t CountOnes(const TMatrix& m, int32_t n) {
  int32_t ones = 0;
  for (int32_t row = 1; row <= n; ++row) {
    for (int32_t column = 1; column <= n; ++column) ones += Cell(m, row, column) == 1;
  }
  return ones;
}

// A store whose every cell holds marker, so that untouched cells show.
TMatrix FilledWith(int32_t marker) {
  TMatrix m;
  for (auto& row : m.Cells) std::fill(std::begin(row), std::end(row), marker);
  return m;
}

TEST(FillStarTest, FiveByFiveIsTheStar) {
  TMatrix m = FilledWith(7);
  FillStar(m, 5);
  const int32_t expected[5][5] = {
      {1, 0, 1, 0, 1}, {0, 1, 1, 1, 0}, {1, 1, 1, 1, 1}, {0, 1, 1, 1, 0}, {1, 0, 1, 0, 1},
  };
  for (int32_t row = 1; row <= 5; ++row) {
    for (int32_t column = 1; column <= 5; ++column) {
      EXPECT_EQ(Cell(m, row, column), expected[row - 1][column - 1]) << row << "," << column;
    }
  }
}

TEST(FillStarTest, EveryOddSizeHasFourArmsMeetingOnceAndLeavesTheRestAlone) {
  for (int32_t n = 1; n <= 99; n += 2) {
    SCOPED_TRACE(n);
    TMatrix m = FilledWith(7);
    FillStar(m, n);
    // Four arms of n cells share just the centre when n is odd, so three of its four countings
    // drop out: n = 5 gives 20 - 3 = 17.
    EXPECT_EQ(CountOnes(m, n), 4 * n - 3);
    EXPECT_EQ(Cell(m, (n + 1) / 2, (n + 1) / 2), 1);
    // n + 1 is at most 100, so the row and column just outside the block still lie in the store.
    for (int32_t i = 1; i <= MatrixOrder; ++i) {
      EXPECT_EQ(Cell(m, n + 1, i), 7);
      EXPECT_EQ(Cell(m, i, n + 1), 7);
    }
  }
}

TEST(FillStarTest, SizeThreeIsAllOnesAndSizeOneASingleOne) {
  TMatrix m = FilledWith(7);
  FillStar(m, 3);
  EXPECT_EQ(CountOnes(m, 3), 9);
  FillStar(m, 1);
  EXPECT_EQ(Cell(m, 1, 1), 1);
  EXPECT_EQ(Cell(m, 1, 2), 1);  // left from size 3
}

TEST(FillStarTest, TheMiddleIsHalfOfOneMoreThanTheSize) {
  // The program passes only odd sizes; for an even one the middle row and
  // column are the upper of the two, (n + 1) / 2.
  TMatrix m = FilledWith(7);
  FillStar(m, 4);
  for (int32_t i = 1; i <= 4; ++i) {
    EXPECT_EQ(Cell(m, 2, i), 1) << i;
    EXPECT_EQ(Cell(m, i, 2), 1) << i;
  }
  // Both cells would be 1 if the middle were 3, the lower of the two candidates for n = 4.
  EXPECT_EQ(Cell(m, 3, 1), 0);
  EXPECT_EQ(Cell(m, 1, 3), 0);
}

TEST(FillStarTest, SizeZeroOrLessWritesNothing) {
  for (const int32_t n : {0, -1, -99}) {
    TMatrix m = FilledWith(7);
    FillStar(m, n);
    EXPECT_EQ(Cell(m, 1, 1), 7);
  }
}

class PrintMatrixTest : public testing::Test {
 protected:
  void SetUp() override { ResetFakeSystem(); }

  static std::string Printed(const TMatrix& m, int32_t rows, int32_t cols) {
    PrintMatrix(m, rows, cols);
    // Closing comes before the read so that text still held in the channel's buffer is part of the
    // result.
    CloseChannels();
    return Fake.Output;
  }
};

TEST_F(PrintMatrixTest, SmallStarsByteForByte) {
  const struct {
    int32_t N;
    std::string Text;
  } cases[] = {
      {1, "Tisk matice\r\n  1\r\n"},
      {3, "Tisk matice\r\n  1  1  1\r\n  1  1  1\r\n  1  1  1\r\n"},
      {5,
       "Tisk matice\r\n"
       "  1  0  1  0  1\r\n"
       "  0  1  1  1  0\r\n"
       "  1  1  1  1  1\r\n"
       "  0  1  1  1  0\r\n"
       "  1  0  1  0  1\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.N);
    // SetUp runs once for the whole test, so without this the output of one case would run into
    // the next.
    ResetFakeSystem();
    TMatrix m = {};
    FillStar(m, c.N);
    EXPECT_EQ(Printed(m, c.N, c.N), c.Text);
    // The heading takes 13 bytes with its line end, and each row 3 per cell plus 2: N = 3 gives 13
    // + 3 * 11 = 46.
    EXPECT_EQ(c.Text.size(), static_cast<size_t>(13 + c.N * (3 * c.N + 2)));
  }
}

TEST_F(PrintMatrixTest, LargestStarIsNeitherWrappedNorCut) {
  TMatrix m = {};
  FillStar(m, 99);
  const std::string text = Printed(m, 99, 99);
  ASSERT_EQ(text.size(), 13u + 99u * (3u * 99u + 2u));
  ASSERT_EQ(text.substr(0, 13), "Tisk matice\r\n");
  int32_t ones = 0;
  for (size_t row = 0; row < 99; ++row) {
    // A row is 99 * 3 + 2 = 299 bytes, so its line end starts at offset 297.
    const std::string line = text.substr(13 + row * 299, 299);
    SCOPED_TRACE(line);
    EXPECT_EQ(line.substr(297), "\r\n");
    for (size_t cell = 0; cell < 99; ++cell) {
      const std::string digits = line.substr(cell * 3, 3);
      EXPECT_TRUE(digits == "  0" || digits == "  1");
      ones += digits == "  1";
    }
  }
  EXPECT_EQ(ones, 4 * 99 - 3);
}

TEST_F(PrintMatrixTest, EmptyShapesAndWideValues) {
  TMatrix m = {};
  Cell(m, 1, 1) = 1234;
  Cell(m, 1, 2) = -5;
  EXPECT_EQ(Printed(m, 0, 5), "Tisk matice\r\n");
  ResetFakeSystem();
  // A row without cells still gets its line end, hence two bare ones after the heading.
  EXPECT_EQ(Printed(m, 2, 0), "Tisk matice\r\n\r\n\r\n");
  ResetFakeSystem();
  // Three is a minimum width: 1234 keeps its four digits, while -5 is padded with one space.
  EXPECT_EQ(Printed(m, 1, 3), "Tisk matice\r\n1234 -5  0\r\n");
}

TEST_F(PrintMatrixTest, OnATerminalEveryCellAndLineEndIsAWrite) {
  Fake.OutputIsTerminal = true;
  TMatrix m = {};
  FillStar(m, 3);
  Printed(m, 3, 3);
  EXPECT_EQ(Fake.OutputWriteSizes, (std::vector<int32_t>{13, 3, 3, 3, 2, 3, 3, 3, 2, 3, 3, 3, 2}));
}

TEST_F(PrintMatrixTest, EveryStatementIsCheckedBeforeTheNextIsWritten) {
  // On a terminal each statement is one write: the heading, then per row two
  // cells and a line end.  Whichever fails ends the program there.
  TMatrix m = {};
  FillStar(m, 3);
  // The heading, then two rows of two cells and a line end each, make 7 statements.
  const int32_t statements = 1 + 2 * 3;
  for (int32_t failing = 1; failing <= statements; ++failing) {
    SCOPED_TRACE(failing);
    ResetFakeSystem();
    Fake.OutputIsTerminal = true;
    // The writes before the chosen one are scripted without an error, so the failure lands exactly
    // on statement number failing.
    Fake.Writes.assign(static_cast<size_t>(failing - 1), TFakeCall{0, 0});
    Fake.Writes.push_back({0, 101});
    EXPECT_EQ(RunToExit([&] { PrintMatrix(m, 2, 2); }), 1);
    // A further w would mean that a statement was written after the failure; failing = 3 must log
    // wwwe.
    EXPECT_EQ(Fake.Log, std::string(static_cast<size_t>(failing), 'w') + "e");
  }
  // With no rows the heading is the only statement.
  ResetFakeSystem();
  Fake.OutputIsTerminal = true;
  Fake.Writes = {{0, 101}};
  EXPECT_EQ(RunToExit([&] { PrintMatrix(m, 0, 0); }), 1);
}

TEST_F(PrintMatrixTest, AFailedCellEndsTheProgramAtThatCell) {
  Fake.OutputIsTerminal = true;
  Fake.Writes = {{0, 0}, {0, 0}, {0, 101}};  // heading, first cell, second cell fails
  TMatrix m = {};
  FillStar(m, 3);
  EXPECT_EQ(RunToExit([&] { PrintMatrix(m, 3, 3); }), 1);
  EXPECT_EQ(Fake.Output, "Tisk matice\r\n  1");
  EXPECT_NE(Fake.Error.find("\r\nDisk full.\r\n\r\n"), std::string::npos);
}

}  // namespace
