// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Reads the matrix back from what the program printed, for the page's
// picture of it.  No DOM here: the page gives it the program's output and
// draws what it returns.

const HEADING = 'Tisk matice\r\n';
const [SPACE, ZERO, ONE, CR, LF] = [0x20, 0x30, 0x31, 0x0d, 0x0a];

// The matrix printed under the last heading in output, the text the program
// wrote with its CR LF line ends: { size, cells }, where cells holds size ×
// size values, 0 or 1, row by row.  null when that heading is not followed
// by a whole square of rows of zeros and ones, each ended (a run that
// stopped before its last row, or text that is not a matrix), or when no
// line ends with the heading.  The heading may follow prompts on its line.
// The rows are read where they lie in output, with no copy of them: the
// page reads it each time the program stops until a matrix is there.
export function readPrintedMatrix(output) {
  const heading = output.lastIndexOf(HEADING);
  if (heading < 0) return null;
  let row = heading + HEADING.length;
  const width = output.indexOf('\r\n', row) - row;
  const size = width / 3;
  if (width <= 0 || !Number.isInteger(size)) return null;
  const cells = new Uint8Array(size * size);
  for (let i = 0; i < size; ++i, row += width + 2) {
    // A row of cells, each two spaces and the digit, then its CR LF.
    for (let column = 0; column < size; ++column) {
      const at = row + 3 * column;
      const digit = output.charCodeAt(at + 2);
      if (output.charCodeAt(at) !== SPACE || output.charCodeAt(at + 1) !== SPACE || (digit !== ZERO && digit !== ONE)) {
        return null;
      }
      cells[i * size + column] = digit - ZERO;
    }
    if (output.charCodeAt(row + width) !== CR || output.charCodeAt(row + width + 1) !== LF) return null;
  }
  return { size, cells };
}
