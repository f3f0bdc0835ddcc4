// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Touch screens and their keyboards' input, keys before the caret comes,
// and long pastes.
import assert from 'node:assert/strict';
import { PROMPT, STAR, star } from '../support/expected-screen.mjs';
import { CHROMIUM, fileUrl, pageTest } from '../support/tabs.mjs';

const REPORT = /^Exception EInOutError in module star-matrix at [0-9A-F]{8}\.$/;

// Phones and a tablet, with touch: the page never wider than the screen, a
// tap on the prompt brings up the keyboard's field, and what an on-screen
// keyboard sends (text with no key event, after a key of code 229, or from
// a composition; Enter as a key event) reaches the program once.  The End
// input button ends the input.
for (const [width, height] of [[360, 740], [320, 640], [768, 1024]]) {
  pageTest(`at ${width} × ${height} with touch: no sideways scroll, a tap gives a field, each kind of keyboard input `
    + 'arrives once', CHROMIUM, async ({ open }) => {
    const run = await open(fileUrl, { viewport: { width, height, isMobile: true, hasTouch: true } });
    const cdp = await run.tab.createCDPSession();
    const key = async (type, properties) => cdp.send('Input.dispatchKeyEvent', { type, ...properties });
    const enter = async () => {
      await key('keyDown', { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r' });
      await key('keyUp', { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13 });
    };
    const tap = async (selector) => {
      const box = await (await run.tab.$(selector)).boundingBox();
      await run.tab.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    };
    const editable = () => run.evaluate(() => {
      const active = document.activeElement;
      return active.matches('input:not([disabled]):not([readonly]), textarea, [contenteditable]');
    });
    await run.waitForScreen([PROMPT]);
    assert.ok(await run.pageWidth() <= width, `the page scrolls sideways at ${width} px`);
    await run.evaluate(() => document.activeElement.blur());
    await tap('#tail');
    assert.ok(await editable(), `a tap on the prompt at ${width} px leaves no field to type in`);

    // Text alone, and a key of code 229 before it, as Android's keyboards send.
    await cdp.send('Input.insertText', { text: '4' });
    await enter();
    await key('keyDown', { key: 'Unidentified', windowsVirtualKeyCode: 229 });
    await cdp.send('Input.insertText', { text: '5' });
    await key('keyUp', { key: 'Unidentified', windowsVirtualKeyCode: 229 });
    await enter();
    await run.waitForScreen([`${PROMPT}4`, `${PROMPT}5`, ...STAR]);
    await enter();
    assert.deepEqual(await run.waitForStatuses(1), [0]);

    // A composition, then its text committed.
    await tap('#again');
    await run.waitForScreen([PROMPT]);
    for (const answer of ['4', '99']) {
      await cdp.send('Input.imeSetComposition', { text: answer, selectionStart: answer.length, selectionEnd: answer.length });
      await cdp.send('Input.insertText', { text: answer });
      await enter();
    }
    await run.waitForLast(star(99).at(-1));
    assert.deepEqual(await run.screen(), [`${PROMPT}4`, `${PROMPT}99`, ...star(99)]);
    assert.ok(await run.pageWidth() <= width, `the page scrolls sideways at ${width} px with a 99 × 99 star`);
    await enter();
    assert.deepEqual(await run.waitForStatuses(2), [0, 0]);

    // The keys a touch screen lacks: End input at the prompt.
    await tap('#again');
    await run.waitForScreen([PROMPT]);
    await tap('#eof');
    assert.deepEqual(await run.waitForStatuses(3), [0, 0, 1]);
    const report = await run.screen();
    assert.match(report[0].slice(PROMPT.length), REPORT);
    assert.deepEqual(report.slice(1), ['Read beyond end of file.']);
    await cdp.detach();
  });
}

// Keys pressed as the page starts, before the caret comes to the line, go
// to it: the page's timers, which bring the caret, are held until the keys
// are in.
pageTest('keys typed before the caret comes to the line go to it', CHROMIUM, async ({ open }) => {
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

// A pasted line of 1 MiB and of 8 MiB: spaces, then 5.  Each gives the
// star, as the native program does for such a line; the echo is the whole
// line, on one line of the screen.
for (const mebibytes of [1, 8]) {
  pageTest(`a pasted line of ${mebibytes} MiB gives the star`, CHROMIUM, async ({ open, log }) => {
    const run = await open(fileUrl);
    await run.waitForScreen([PROMPT]);
    const started = Date.now();
    const line = `${' '.repeat((mebibytes << 20) - 2)}5`;
    await run.paste(`${line}\n`);
    await run.tab.waitForFunction(() => window.starMatrix.screen().at(-1) === '  1  0  1  0  1', { timeout: 120000 });
    log(`a pasted line of ${mebibytes} MiB gave the star ${Date.now() - started} ms after the paste`);
    const [echo, ...printout] = (await run.screen()).slice(-7);
    assert.equal(echo, `${PROMPT}${line}`);
    assert.deepEqual(printout, STAR);
    await run.press('Enter');
    assert.deepEqual(await run.waitForStatuses(1), [0]);
  });
}

// A long line is shown in pieces, none of which splits a character of two
// UTF-16 units, whatever falls at a piece's end.  The prompt is on the same
// line: a character of two units starts at the 4,096th unit of the line,
// and again at the end of the next piece.
pageTest('a long line is shown in pieces that split no character', CHROMIUM, async ({ open }) => {
  const run = await open(fileUrl);
  await run.waitForScreen([PROMPT]);
  const line = `${'x'.repeat(4095 - PROMPT.length)}\u{1F600}${'y'.repeat(4093)}\u{1F600}z`;
  await run.paste(`${line}\n`);
  await run.waitForScreen([`${PROMPT}${line}`, PROMPT]);
  const pieces = await run.evaluate(() => [...document.querySelectorAll('.piece')].map((piece) => piece.textContent.isWellFormed()));
  assert.deepEqual(pieces, [true, true, true]);
});
