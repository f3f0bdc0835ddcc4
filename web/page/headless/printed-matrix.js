// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Reads the matrix back from what the program printed, for the page's
// picture of it.  No DOM here: the page gives it the program's output and
// draws what it returns.

const HEADING = 'Tisk matice\r\n';
const ONE = '1';

// The matrix printed under the last heading in output, the text the program
// wrote with its CR LF line ends: { size, runs }, where runs holds, row by
// row, each run of ones in a row as { row, first, length }, its row and
// first column counted from 0.  null when that heading is not followed by
// a whole square of rows of zeros and ones, each ended (a run that stopped
// before its last row, or text that is not a matrix), or when no line ends
// with the heading.  The heading may follow prompts on its line.
// The page reads the output each time the program stops until a matrix is
// there, and the first time in a page, when its code has never run: so the
// rows are checked whole by the browser's own string functions, not a
// character at a time, and only the ones are looked for.
export function readPrintedMatrix(output) {
  const heading = output.lastIndexOf(HEADING);
  if (heading < 0) return null;
  const start = heading + HEADING.length;
  const width = output.indexOf('\r\n', start) - start;
  const size = width / 3;
  if (width <= 0 || !Number.isInteger(size)) return null;
  // Every row of the square, each of its cells made a zero, is the one row
  // of zeros there is.
  const line = width + 2;
  const rows = output.slice(start, start + size * line);
  if (rows.replaceAll(ONE, '0') !== `${'  0'.repeat(size)}\r\n`.repeat(size)) return null;
  const runs = [];
  for (let row = 0; row < size; ++row) {
    const end = row * line + width;
    for (let one = rows.indexOf(ONE, row * line); one !== -1 && one < end; one = rows.indexOf(ONE, one + 3)) {
      const first = (one - row * line - 2) / 3;
      let length = 1;
      for (; one + 3 < end && rows[one + 3] === ONE; one += 3) ++length;
      runs.push({ row, first, length });
    }
  }
  return { size, runs };
}
