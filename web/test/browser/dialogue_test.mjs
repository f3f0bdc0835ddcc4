// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The dialogue by keyboard and mouse, from the disk and from a server:
// typing and editing, the ends of input, Tab out of the line and back, Run
// again, keys before the caret comes, a selection to copy, and the page in
// a frame of another site.
import assert from 'node:assert/strict';
import { ADDRESSES } from '../support/addresses.mjs';
import { PROMPT, STAR, checkEndOfInput, END_OF_INPUT, star } from '../support/expected-screen.mjs';
import { fileUrl, pageTest } from '../support/tabs.mjs';

for (const [where, address] of ADDRESSES) {
  // A wrong answer, an even one, then 5, key by key; Enter ends the run.
  // The run over, focus is on Run again, and Enter presses it; the caret
  // comes to the line once the prompt is shown.
  pageTest(`from ${where}: a wrong answer, an even one, then 5, the exit status, and Run again by Enter`, [],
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

  // Backspace edits the line before Enter hands it over, a whole character
  // at a time: were a byte of ř, € or 😀 left, the answer would not be a
  // number.  What is typed while the program waits after the star goes.
  // Tab leaves the line while it waits, and Shift+Tab comes back to it.
  pageTest(`from ${where}: Backspace takes a whole character, Tab out of the line and back`, [],
    async ({ open, server }) => {
      const run = await open(address(server));
      await run.waitForScreen([PROMPT]);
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
    + 'Ctrl+D after typing hands the line over', [],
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
    assert.equal(screen[2], END_OF_INPUT);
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
  pageTest(`from ${where}: End input hands over the line, and a second one ends the input`, [],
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

  // A drag over the star selects it to copy, and the selection stays: the
  // click that ends it leaves the field alone.  A plain click on the screen
  // still puts the caret in the field.
  pageTest(`from ${where}: a drag over the star selects it, and a click brings the caret back`, ['pointer'],
    async ({ open, server }) => {
      const run = await open(address(server));
      await run.waitForScreen([PROMPT]);
      await run.waitFor(() => document.activeElement?.id === 'line');
      await run.type('3');
      await run.press('Enter');
      await run.waitForScreen([`${PROMPT}3`, ...star(3)]);
      const corner = (line, side) => run.evaluate((line, side) => {
        const range = document.createRange();
        range.selectNodeContents(document.querySelector(`#screen > div:nth-child(${line})`));
        const box = range.getBoundingClientRect();
        return { x: side === 'start' ? box.left + 1 : box.right - 1, y: box.top + box.height / 2 };
      }, line, side);
      await run.drag(await corner(2, 'start'), await corner(5, 'end'));
      const selected = () => run.evaluate(() => document.getSelection().toString().replace(/\r?\n/g, '|'));
      assert.equal(await selected(), star(3).join('|'));
      assert.notEqual(await run.focused(), 'line');
      await run.clickAt(await corner(1, 'start'));
      assert.equal(await run.focused(), 'line');
      await run.press('Enter');
      assert.deepEqual(await run.waitForStatuses(1), [0]);
    });
}

// Keys pressed as the page starts, before the caret comes to the line, go
// to it: the page's timers, which bring the caret, are held until the keys
// are in.
pageTest('keys typed before the caret comes to the line go to it', ['beforeDocument'], async ({ open }) => {
  const run = await open(fileUrl, {
    beforeDocument: () => {
      const held = [];
      const later = setTimeout;
      window.setTimeout = (callback) => held.push(callback);
      window.releaseTimers = () => {
        window.setTimeout = later;
        for (const callback of held) later(callback);
      };
    },
  });
  await run.waitFor((prompt) => window.starMatrix?.screen()[0] === prompt, PROMPT);
  assert.notEqual(await run.focused(), 'line');
  await run.type('3');
  await run.press('Enter');
  await run.waitForScreen([`${PROMPT}3`, ...star(3)]);
  await run.evaluate(() => window.releaseTimers());
});

// In a frame of another site the dialogue runs.
pageTest('in a frame of another site the dialogue runs', ['framed'], async ({ open, server }) => {
  const run = await open(server.framed().outer, { framed: true });
  await run.waitForScreen([PROMPT]);
  await run.focus('#line');
  await run.type('3');
  await run.press('Enter');
  await run.press('Enter');
  assert.deepEqual(await run.waitForStatuses(1), [0]);
  assert.deepEqual(await run.screen(), [`${PROMPT}3`, 'Tisk matice', '  1  1  1', '  1  1  1', '  1  1  1']);
});
