// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// What the page's screen must show: the lines of the native program's
// dialogues (tools/verify/expected-dialogue), and its failure report, for
// the browser tests.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

export const PROMPT = 'Zadej rozmer matice: ';
// Written to a file, the prompts run into the heading, as nothing typed is
// echoed there; the printout follows, each line ended by CR LF.
function dialogue(prompts, ...size) {
  const [first, ...rest] = execFileSync(fileURLToPath(new URL('../../../tools/verify/expected-dialogue', import.meta.url)), size)
    .toString('latin1').split('\r\n');
  if (!first.startsWith(PROMPT.repeat(prompts)) || rest.at(-1) !== '') throw new Error(`unexpected dialogue: ${first}`);
  return [first.slice(prompts * PROMPT.length), ...rest.slice(0, -1)];
}
// The heading and the rows of the 5 × 5 star, the dialogue's for 4 and 5.
export const STAR = dialogue(2);
// The heading and the rows of the star of an odd size.
export const star = (size) => dialogue(1, String(size));

// The failure report's first line, its code's address as WebAssembly's
// program gives it, and the line of a read beyond the end of input.
export const REPORT = /^Exception EInOutError in module star-matrix at [0-9A-F]{8}\.$/;
export const END_OF_INPUT = 'Read beyond end of file.';

// The screen of a run whose input ended at its prompt: the report follows
// the prompt on its line, as a terminal echoes nothing for the end.
export function checkEndOfInput(screen) {
  assert.match(screen[0].slice(PROMPT.length), REPORT);
  assert.deepEqual([screen[0].slice(0, PROMPT.length), ...screen.slice(1)], [PROMPT, END_OF_INPUT]);
}
