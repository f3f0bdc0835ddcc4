// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The dialogue by keyboard alone, from the disk and from a server: typing
// and editing, the ends of input, Tab out of the line and back, Run again,
// pastes, and a selection to copy; and the page's words in English.
import assert from 'node:assert/strict';
import { PROMPT, STAR, star } from '../support/expected-screen.mjs';
import { settled } from '../support/patience.mjs';
import { checkWords } from '../support/words-shown.mjs';
import { ALL, PUPPETEER, fileUrl, pageTest } from '../support/tabs.mjs';

const REPORT = /^Exception EInOutError in module star-matrix at [0-9A-F]{8}\.$/;
const ADDRESSES = [['the disk', () => fileUrl], ['a server', (server) => server.served]];

// The report of a run whose input ended at its prompt, on the prompt's line.
function checkEndOfInput(screen) {
  assert.match(screen[0].slice(PROMPT.length), REPORT);
  assert.deepEqual([screen[0].slice(0, PROMPT.length), ...screen.slice(1)], [PROMPT, 'Read beyond end of file.']);
}

for (const [where, address] of ADDRESSES) {
  // A wrong answer, an even one, then 5, key by key; Enter ends the run.
  // The run over, focus is on Run again, and Enter presses it; the caret
  // comes to the line once the prompt is shown.
  pageTest(`from ${where}: a wrong answer, an even one, then 5, the exit status, and Run again by Enter`, ALL,
    async ({ open, server, log }) => {
      const opened = Date.now();
      const run = await open(address(server));
      await run.waitForScreen([PROMPT]);
      log(`the prompt showed ${Date.now() - opened} ms after ${where} was asked for the page`);
      await run.waitFor(() => document.activeElement?.id === 'line');
      for (const answer of ['abc', '4', '5']) {
        await run.type(answer);
        await run.press('Enter');
      }
      await run.waitForScreen([`${PROMPT}abc`, `${PROMPT}4`, `${PROMPT}5`, ...STAR]);
      await run.press('Enter');
      assert.deepEqual(await run.waitForStatuses(1), [0]);
      assert.equal(await run.text('#status'), 'star-matrix ended with exit status 0.');
      assert.equal(await run.focused(), 'again');
      await run.press('Enter');
      await run.waitForScreen([PROMPT]);
      assert.equal(await run.focused(), 'line');
    });

  // The page's words in English, for a browser that asks for English.
  // Backspace edits the line before Enter hands it over, a whole character
  // at a time: were a byte of ř, € or 😀 left, the answer would not be a
  // number.  What is typed while the program waits after the star goes.
  // Tab leaves the line while it waits, and Shift+Tab comes back to it.
  pageTest(`from ${where}: the words in English, Backspace takes a whole character, Tab out of the line and back`,
    PUPPETEER, async ({ open, server }) => {
      const run = await open(address(server));
      await run.waitForScreen([PROMPT]);
      await checkWords(run, 'en');
      await run.waitFor(() => document.activeElement?.id === 'line');
      await run.press('Tab');
      assert.notEqual(await run.focused(), 'line');
      await run.press('Tab', 'Shift');
      assert.equal(await run.focused(), 'line');
      await run.type('5ř€😀');
      for (let i = 0; i < 3; ++i) await run.press('Backspace');
      await run.press('Enter');
      await run.waitForScreen([`${PROMPT}5`, ...STAR]);
      await run.type('x');
      await run.press('Backspace');
      await run.press('Enter');
      assert.deepEqual(await run.waitForStatuses(1), [0]);
    });

  // Ctrl+D at the start of a line is the end of input.  A terminal echoes
  // nothing for it, so the report follows the prompt.  Space presses Run
  // again too.  Ctrl+Z puts 0x1A into the line, the program's own end of
  // input, shown as ^Z.  Ctrl+D after some typing hands those characters
  // over without a line feed and leaves the input open: the program reads 5
  // when Enter ends the number, and goes on to the star.  Nothing went
  // wrong that the page had to say, such as a worker it did not find
  // beside it.
  pageTest(`from ${where}: Ctrl+D on an empty line and Ctrl+Z end the input, Space is Run again, `
    + 'Ctrl+D after typing hands the line over', PUPPETEER,
    async ({ open, server }) => {
      const run = await open(address(server));
      await run.waitForScreen([PROMPT]);
      await run.waitFor(() => document.activeElement?.id === 'line');
      await run.press('KeyD', 'Control');
      assert.deepEqual(await run.waitForStatuses(1), [1]);
      checkEndOfInput(await run.screen());
      assert.equal(await run.focused(), 'again');
      await run.press(' ');
      await run.waitForScreen([PROMPT]);
      await run.press('KeyZ', 'Control');
      await run.press('Enter');
      assert.deepEqual(await run.waitForStatuses(2), [1, 1]);
      const screen = await run.screen();
      assert.deepEqual(screen.slice(0, 1), [`${PROMPT}^Z`]);
      assert.equal(screen[2], 'Read beyond end of file.');
      await run.press('Enter');
      await run.waitForScreen([PROMPT]);
      await run.type('5');
      await run.press('KeyD', 'Control');
      await run.press('Enter');
      await run.waitForScreen([`${PROMPT}5`, ...STAR]);
      await run.press('Enter');
      assert.deepEqual(await run.waitForStatuses(3), [1, 1, 0]);
      assert.equal(await run.evaluate(() => document.getElementById('message').hidden), true);
    });

  // End input does the same with what the field holds, and a second one on
  // the empty line ends the input: the program reads 5 and prints the star,
  // its heading on the line of the 5, as nothing ended that line.
  pageTest(`from ${where}: End input hands over the line, and a second one ends the input`, ALL,
    async ({ open, server }) => {
      const run = await open(address(server));
      await run.waitForScreen([PROMPT]);
      await run.waitFor(() => document.activeElement?.id === 'line');
      await run.type('5');
      await run.click('#eof');
      await run.click('#eof');
      await run.waitForScreen([`${PROMPT}5${STAR[0]}`, ...STAR.slice(1)]);
      assert.deepEqual(await run.waitForStatuses(1), [0]);
    });

  // A paste whose lines end in CR alone is handed over line by line, as one
  // ended by LF or CR LF is; the prompt for 5 comes after its echo.  A paste
  // of more lines than the run reads: Run again starts with none of them,
  // shows its prompt, nothing more comes, and it waits for what is typed.
  const pastes = [
    ['lines ended by CR alone', '4\r5\r\r', [`${PROMPT}4`, '5', '', `${PROMPT}${STAR[0]}`, ...STAR.slice(1)]],
    ['more lines than the run reads', '5\n\n7\n\n', [`${PROMPT}5`, '', '7', '', ...STAR]],
    ['more lines than the run reads, ended by CR alone', '5\r\r7\r\r', [`${PROMPT}5`, '', '7', '', ...STAR]],
  ];
  for (const [what, text, shown] of pastes) {
    pageTest(`from ${where}: a paste of ${what}`, ALL, async ({ open, server }) => {
      const run = await open(address(server));
      await run.waitForScreen([PROMPT]);
      await run.paste(text);
      assert.deepEqual(await run.waitForStatuses(1), [0]);
      await run.waitForScreen(shown);
      await run.click('#again');
      await run.waitForScreen([PROMPT]);
      await run.evaluate(settled);
      assert.deepEqual(await run.screen(), [PROMPT]);
      await run.type('3');
      await run.press('Enter');
      await run.waitForScreen([`${PROMPT}3`, ...star(3)]);
    });
  }

  // A drag over the star selects it to copy, and the selection stays: the
  // click that ends it leaves the field alone.  A plain click on the screen
  // still puts the caret in the field.
  pageTest(`from ${where}: a drag over the star selects it, and a click brings the caret back`, PUPPETEER,
    async ({ open, server }) => {
      const run = await open(address(server));
      await run.waitForScreen([PROMPT]);
      await run.waitFor(() => document.activeElement?.id === 'line');
      await run.type('3');
      await run.press('Enter');
      await run.waitForScreen([`${PROMPT}3`, ...star(3)]);
      const corner = (selector, side) => run.frame.$eval(selector, (line, side) => {
        const range = document.createRange();
        range.selectNodeContents(line);
        const box = range.getBoundingClientRect();
        return { x: side === 'start' ? box.left + 1 : box.right - 1, y: box.top + box.height / 2 };
      }, side);
      const from = await corner('#screen > div:nth-child(2)', 'start');
      const to = await corner('#screen > div:nth-child(5)', 'end');
      await run.tab.mouse.move(from.x, from.y);
      await run.tab.mouse.down();
      await run.tab.mouse.move(to.x, to.y, { steps: 5 });
      await run.tab.mouse.up();
      const selected = () => run.evaluate(() => document.getSelection().toString().replace(/\r?\n/g, '|'));
      assert.equal(await selected(), star(3).join('|'));
      assert.notEqual(await run.focused(), 'line');
      const elsewhere = await corner('#screen > div:nth-child(1)', 'start');
      await run.tab.mouse.click(elsewhere.x, elsewhere.y);
      assert.equal(await run.focused(), 'line');
      await run.press('Enter');
      assert.deepEqual(await run.waitForStatuses(1), [0]);
    });
}
