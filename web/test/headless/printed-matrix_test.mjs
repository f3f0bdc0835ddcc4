// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Reading the printed matrix back, in Node.js: the program's output for
// every size it takes, cut short at every line of it, and text that only
// looks like a matrix.
//
//   node --test printed-matrix_test.mjs
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readPrintedMatrix } from '../../page/headless/printed-matrix.js';


// What the program writes for the answers given (tools/verify/expected-dialogue).
const output = (...size) => execFileSync(fileURLToPath(new URL('../../../tools/verify/expected-dialogue', import.meta.url)), size)
  .toString('latin1');
// The star as the test sees it: a one where a cell is on a diagonal, the
// middle row or the middle column.
function star(size) {
  const middle = (size - 1) / 2;
  return Array.from({ length: size * size }, (_, i) => {
    const [row, column] = [Math.floor(i / size), i % size];
    return Number(row === column || row + column === size - 1 || row === middle || column === middle);
  });
}
// The cells of what was read, from its runs of ones: each a run of one
// row, and the runs of a row in order, apart.
const read = (text) => {
  const matrix = readPrintedMatrix(text);
  if (!matrix) return matrix;
  const { size, runs } = matrix;
  const cells = Array(size * size).fill(0);
  let last = { row: -1, first: 0, length: 0 };
  for (const run of runs) {
    const { row, first, length } = run;
    assert.ok(length >= 1 && first >= 0 && first + length <= size, JSON.stringify(run));
    assert.ok(row > last.row || (row === last.row && first > last.first + last.length), JSON.stringify([last, run]));
    cells.fill(1, row * size + first, row * size + first + length);
    last = run;
  }
  return { size, cells };
};

test('every size from 1 to 99 is read as the star printed, after one prompt or two', () => {
  for (let size = 1; size <= 99; size += 2) {
    assert.deepEqual(read(output(String(size))), { size, cells: star(size) }, `size ${size}`);
  }
  assert.deepEqual(read(output()), { size: 5, cells: star(5) });
});

test('a run that stops anywhere before its last row has ended shows no matrix', () => {
  for (const size of ['1', '3', '7']) {
    const whole = output(size);
    for (let end = whole.length - 1; end >= 0; --end) assert.equal(read(whole.slice(0, end)), null, `${size}: ${end} bytes`);
  }
});

// Text that is not a square of printed zeros and ones is no matrix.
const rows = (...lines) => `Zadej rozmer matice: Tisk matice\r\n${lines.map((line) => `${line}\r\n`).join('')}`;
const NOT_A_MATRIX = [
  ['no heading', '  1  1  1\r\n  1  1  1\r\n  1  1  1\r\n'],
  ['the heading not at the end of its line', 'Tisk matice!\r\n  1\r\n'],
  ['nothing under the heading', rows('')],
  ['a row not made of cells', rows(' 1 ')],
  ['a cell of another number', rows('  2')],
  ['a cell wider than three', rows(' 10  1', '  1  1')],
  ['a row shorter than the first', rows('  1  1  1', '  1  1', '  1  1  1')],
  ['a row longer than the first', rows('  1  1', '  1  1  1')],
  ['a blank after the last digit', rows('  1 ')],
  ['a row ended by LF alone', 'Tisk matice\r\n  1\n'],
  ['a row ended twice, the next one short', rows('  1  1  1\r\n', '  1  1  1')],
  ['too few rows', rows('  1  1  1', '  1  1  1')],
];
for (const [what, text] of NOT_A_MATRIX) {
  test(`no matrix: ${what}`, () => assert.equal(read(text), null));
}

test('only the matrix under the last heading counts, and what follows its rows does not', () => {
  const text = `${output('3')}${output('1')}Zadej rozmer matice: `;
  assert.deepEqual(read(text), { size: 1, cells: [1] });
  assert.equal(read(`${output('1')}Tisk matice\r\n`), null);
});
