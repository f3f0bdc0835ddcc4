// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Saves text as star-matrix.txt, by a link to it that the page follows.  A
// file's address lasts until the next one is made, so a download that
// starts late still finds it.
let savedUrl = null;
export function saveText(text) {
  if (savedUrl) URL.revokeObjectURL(savedUrl);
  savedUrl = URL.createObjectURL(new Blob([text], { type: 'text/plain;charset=utf-8' }));
  const link = document.createElement('a');
  link.href = savedUrl;
  link.download = 'star-matrix.txt';
  link.click();
}
