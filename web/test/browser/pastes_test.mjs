// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Pastes into the field, as a table: line ends of each kind, more lines
// than the run reads, a long line shown in pieces, and lines of 1 and 8
// MiB.
import assert from 'node:assert/strict';
import { ADDRESSES } from '../support/addresses.mjs';
import { PROMPT, STAR, star } from '../support/expected-screen.mjs';
import { settled } from '../support/patience.mjs';
import { CHROMIUM, ENGINES, fileUrl, pageTest } from '../support/tabs.mjs';

// What each kind of paste is followed by, the paste shown.
const THEN = {
  // The run has read its lines and ended.  Run again starts with none of
  // the paste's lines left, shows its prompt, nothing more comes, and it
  // waits for what is typed.
  async again(run) {
    assert.deepEqual(await run.waitForStatuses(1), [0]);
    await run.click('#again');
    await run.waitForScreen([PROMPT]);
    await run.evaluate(settled);
    assert.deepEqual(await run.screen(), [PROMPT]);
    await run.type('3');
    await run.press('Enter');
    await run.waitForScreen([`${PROMPT}3`, ...star(3)]);
  },
  // The run waits after the star for Enter.
  async enter(run) {
    await run.press('Enter');
    assert.deepEqual(await run.waitForStatuses(1), [0]);
  },
  // A long line is shown in pieces, none of which splits a character of
  // two UTF-16 units.
  async pieces(run) {
    const pieces = await run.evaluate(() => [...document.querySelectorAll('.piece')].map((piece) => piece.textContent.isWellFormed()));
    assert.deepEqual(pieces, [true, true, true]);
  },
};

// A line as a failure tells of it, its middle left out when it is long.
const brief = (line) => (line.length > 200 ? `${line.slice(0, 60)}…(${line.length} characters)…${line.slice(-60)}` : line);

// Spaces, then 5, on a line of mebibytes.
const spaced = (mebibytes) => `${' '.repeat((mebibytes << 20) - 2)}5`;
// A character of two units starts at the 4,096th unit of the line, the
// prompt on it, and again at the end of the next piece.
const split = `${'x'.repeat(4095 - PROMPT.length)}\u{1F600}${'y'.repeat(4093)}\u{1F600}z`;

const DISK = [['the disk', () => fileUrl]];
// What is pasted, what the screen shows, what follows, where the page is
// opened, and in which engines.  Lines ended by CR alone are handed over
// line by line, as those ended by LF or CR LF are; the prompt for 5 comes
// after its echo.  A line of 1 or 8 MiB gives the star, as the native
// program does for it; the echo is the whole line, on one line of the
// screen.
const PASTES = [
  ['lines ended by CR alone', '4\r5\r\r', [`${PROMPT}4`, '5', '', `${PROMPT}${STAR[0]}`, ...STAR.slice(1)], 'again',
    ADDRESSES, ENGINES],
  ['more lines than the run reads', '5\n\n7\n\n', [`${PROMPT}5`, '', '7', '', ...STAR], 'again', ADDRESSES, ENGINES],
  ['more lines than the run reads, ended by CR alone', '5\r\r7\r\r', [`${PROMPT}5`, '', '7', '', ...STAR], 'again',
    ADDRESSES, ENGINES],
  ['a long line that a piece\'s end would split a character of', `${split}\n`, [`${PROMPT}${split}`, PROMPT],
    'pieces', DISK, CHROMIUM],
  ['a line of 1 MiB', `${spaced(1)}\n`, [`${PROMPT}${spaced(1)}`, ...STAR], 'enter', DISK, CHROMIUM],
  ['a line of 8 MiB', `${spaced(8)}\n`, [`${PROMPT}${spaced(8)}`, ...STAR], 'enter', DISK, CHROMIUM],
];

for (const [what, text, shown, then, addresses, engines] of PASTES) {
  for (const [where, address] of addresses) {
    pageTest(`from ${where}: a paste of ${what}`, [], async ({ open, server, log }) => {
      const run = await open(address(server));
      await run.waitForScreen([PROMPT]);
      const started = Date.now();
      await run.paste(text);
      await run.waitForLast(shown.at(-1));
      log(`the paste of ${what} was shown ${Date.now() - started} ms after it`);
      const screen = await run.screen();
      assert.deepEqual(screen.map(brief), shown.map(brief));
      assert.ok(screen.every((line, i) => line === shown[i]), `the screen after a paste of ${what}`);
      await THEN[then](run);
    }, engines);
  }
}
