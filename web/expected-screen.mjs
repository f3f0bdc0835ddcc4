// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// What the page's terminal must show: the lines of the native program's
// dialogue for 4, 5 and Enter (tools/expected-dialogue), for the browser tests.
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

export const PROMPT = 'Zadej rozmer matice: ';
// Written to a file, the two prompts run into the heading, as nothing typed
// is echoed there; the printout follows, each line ended by CR LF.
const [first, ...rest] = execFileSync(fileURLToPath(new URL('../tools/expected-dialogue', import.meta.url)))
  .toString('latin1').split('\r\n');
if (!first.startsWith(PROMPT.repeat(2)) || rest.at(-1) !== '') throw new Error(`unexpected dialogue: ${first}`);
// The heading and the rows of the 5 × 5 star.
export const STAR = [first.slice(2 * PROMPT.length), ...rest.slice(0, -1)];
