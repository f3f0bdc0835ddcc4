// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// How the browser tests wait.  A wait for what the page does may take
// PATIENCE ms on a machine busy with other work before it counts as failed;
// a passing wait takes no longer than what it waits for.
import assert from 'node:assert/strict';

export const PATIENCE = 120000;

// Waits for a condition in the test itself.
export async function until(condition, what) {
  for (const deadline = Date.now() + PATIENCE; !(await condition());) {
    assert.ok(Date.now() < deadline, what);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// Run in the page: a moment after an awaited change in which nothing more
// may come, two frames drawn and a further 300 ms.
export const settled = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 300))));
