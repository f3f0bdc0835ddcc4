// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Puts the words into the page: its language, and each element's text
// that data-words names, the title's too.  The page comes with its English
// words in place.
export function showWords({ language, words }) {
  // Each only where it changes: a change of the page's language alone
  // makes the browser work out the whole page's style again, and one of
  // its title took 0.4 ms of the prompt's time.
  if (document.documentElement.lang !== language) document.documentElement.lang = language;
  for (const element of document.querySelectorAll('[data-words]')) {
    const text = words[element.dataset.words];
    if (element.textContent !== text) element.textContent = text;
  }
}
