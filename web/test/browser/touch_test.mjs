// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Touch screens and their keyboards' input.
import assert from 'node:assert/strict';
import { PROMPT, STAR, checkEndOfInput, star } from '../support/expected-screen.mjs';
import { fileUrl, pageTest } from '../support/tabs.mjs';

// Phones and a tablet, with touch: the page never wider than the screen, a
// tap on the prompt brings up the keyboard's field, and what an on-screen
// keyboard sends (text with no key event, after a key of code 229, or from
// a composition; Enter as a key event) reaches the program once.  The End
// input button ends the input.
for (const [width, height] of [[360, 740], [320, 640], [768, 1024]]) {
  pageTest(`at ${width} × ${height} with touch: no sideways scroll, a tap gives a field, each kind of keyboard input `
    + 'arrives once', ['viewport', 'touch', 'softKeyboard'], async ({ open }) => {
    const run = await open(fileUrl, { viewport: { width, height }, touch: true });
    const keyboard = run.softKeyboard;
    const editable = () => run.evaluate(() => {
      const active = document.activeElement;
      return active.matches('input:not([disabled]):not([readonly]), textarea, [contenteditable]');
    });
    await run.waitForScreen([PROMPT]);
    assert.ok(await run.pageWidth() <= width, `the page scrolls sideways at ${width} px`);
    await run.evaluate(() => document.activeElement.blur());
    await run.tap('#tail');
    assert.ok(await editable(), `a tap on the prompt at ${width} px leaves no field to type in`);

    // Text alone, and a key of code 229 before it, as Android's keyboards send.
    await keyboard.text('4');
    await keyboard.enter();
    await keyboard.android('5');
    await keyboard.enter();
    await run.waitForScreen([`${PROMPT}4`, `${PROMPT}5`, ...STAR]);
    await keyboard.enter();
    assert.deepEqual(await run.waitForStatuses(1), [0]);

    // A composition, then its text committed.
    await run.tap('#again');
    await run.waitForScreen([PROMPT]);
    for (const answer of ['4', '99']) {
      await keyboard.compose(answer);
      await keyboard.enter();
    }
    await run.waitForLast(star(99).at(-1));
    assert.deepEqual(await run.screen(), [`${PROMPT}4`, `${PROMPT}99`, ...star(99)]);
    assert.ok(await run.pageWidth() <= width, `the page scrolls sideways at ${width} px with a 99 × 99 star`);
    await keyboard.enter();
    assert.deepEqual(await run.waitForStatuses(2), [0, 0]);

    // The keys a touch screen lacks: End input at the prompt.
    await run.tap('#again');
    await run.waitForScreen([PROMPT]);
    await run.tap('#eof');
    assert.deepEqual(await run.waitForStatuses(3), [0, 0, 1]);
    checkEndOfInput(await run.screen());
  });
}
