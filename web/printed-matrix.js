// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Reads the matrix back from what the program printed, for the page's
// picture of it.  No DOM here: the page gives it the program's output and
// draws what it returns.

const HEADING = 'Tisk matice';
// A cell as the program prints it: two spaces and the digit.
const CELL = /^(?: {2}[01])+$/;

// The matrix printed under the last heading in output, the text the program
// wrote with its CR LF line ends: { size, cells }, where cells holds size ×
// size values, 0 or 1, row by row.  null when that heading is not followed
// by a whole square of rows of zeros and ones, each ended (a run that
// stopped before its last row, or text that is not a matrix), or when no
// line ends with the heading.  The heading may follow prompts on its line.
export function readPrintedMatrix(output) {
  const lines = output.split('\r\n');
  // The last piece is not ended, so it is never a row.
  lines.pop();
  let heading = lines.length - 1;
  while (heading >= 0 && !lines[heading].endsWith(HEADING)) --heading;
  if (heading < 0) return null;
  const first = lines[heading + 1] ?? '';
  const size = first.length / 3;
  if (size === 0 || !CELL.test(first) || heading + size >= lines.length) return null;
  const cells = new Uint8Array(size * size);
  for (let row = 0; row < size; ++row) {
    const line = lines[heading + 1 + row];
    if (line.length !== 3 * size || !CELL.test(line)) return null;
    for (let column = 0; column < size; ++column) cells[row * size + column] = line.charCodeAt(3 * column + 2) - 0x30;
  }
  return { size, cells };
}
