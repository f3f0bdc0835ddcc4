// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The page's words as the browser tests expect them.
import assert from 'node:assert/strict';
import { WORDS } from '../../page/headless/words.js';

// The page's words as they stand, its language's and its title: each
// element that data-words names, as the page comes with English in place
// and the script puts another language in.
export async function checkWords(run, language) {
  const shown = await run.evaluate(() => ({
    lang: document.documentElement.lang,
    title: document.title,
    named: [...document.querySelectorAll('[data-words]')].map((element) => [element.dataset.words, element.textContent]),
  }));
  assert.equal(shown.lang, language);
  assert.equal(shown.title, WORDS[language].title);
  assert.deepEqual(shown.named, shown.named.map(([name]) => [name, WORDS[language][name]]));
}
