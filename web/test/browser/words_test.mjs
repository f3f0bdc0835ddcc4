// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The page's words in each of its languages, for a browser that asks for
// that language first, from the disk and from a server, and without
// JavaScript.
import assert from 'node:assert/strict';
import { ADDRESSES } from '../support/addresses.mjs';
import { PROMPT } from '../support/expected-screen.mjs';
import { fileUrl, pageTest } from '../support/tabs.mjs';
import { checkWords } from '../support/words-shown.mjs';

// The browser's language, the page's, and the picture's caption and the
// status line after a 1 × 1 run.
const LANGUAGES = [
  ['en-GB', 'en', 'The printed 1 × 1 matrix', 'star-matrix ended with exit status 0.'],
  ['cs-CZ', 'cs', 'Vypsaná matice 1 × 1', 'star-matrix skončil s návratovým kódem 0.'],
];

for (const [where, address] of ADDRESSES) {
  for (const [language, words, caption, status] of LANGUAGES) {
    pageTest(`from ${where}: the words in ${words}, the picture's caption and the status line too, for a browser `
      + `that asks for ${language} first`, ['language'], async ({ open, server }) => {
      const run = await open(address(server), { language });
      await run.waitForScreen([PROMPT]);
      await checkWords(run, words);
      await run.focus('#line');
      await run.type('1');
      await run.press('Enter');
      await run.waitFor(() => document.querySelector('#picture:not([hidden]) svg') !== null);
      assert.equal(await run.text('#picture figcaption'), caption);
      await run.press('Enter');
      await run.waitForStatuses(1);
      assert.equal(await run.text('#status'), status);
    });
  }
}

// Without JavaScript the page says what it needs, in both languages, and
// holds its English words as the script finds them.
pageTest('without JavaScript the page says it needs it, in both languages, and holds its English words',
  ['noJavaScript'], async ({ open }) => {
    const run = await open(fileUrl, { javaScript: false });
    const text = await run.evaluate(() => document.body.innerText);
    assert.match(text, /The program runs only with JavaScript on/);
    assert.match(text, /Program běží jen se zapnutým JavaScriptem/);
    await checkWords(run, 'en');
  });
