// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The page in a frame of another site, and the page where the program
// cannot run: it says so.
import assert from 'node:assert/strict';
import { PROMPT } from '../support/expected-screen.mjs';
import { CHROMIUM, fileUrl, pageTest } from '../support/tabs.mjs';

pageTest('in a frame of another site the dialogue runs', CHROMIUM, async ({ open, server }) => {
  const run = await open(server.framed().outer, { framed: true });
  await run.waitForScreen([PROMPT]);
  await run.focus('#line');
  await run.type('3');
  await run.press('Enter');
  await run.press('Enter');
  assert.deepEqual(await run.waitForStatuses(1), [0]);
  assert.deepEqual(await run.screen(), [`${PROMPT}3`, 'Tisk matice', '  1  1  1', '  1  1  1', '  1  1  1']);
});

// No engine here can be started without WebAssembly, so it is taken away
// before the page runs.
const FAILURES = [
  ['a program that fails to start', (server) => server.broken, {}, /^The program could not start: CompileError: /],
  ['a browser without WebAssembly', () => fileUrl, { beforeDocument: () => delete globalThis.WebAssembly },
    /^This browser cannot run WebAssembly/],
];
for (const [what, address, options, message] of FAILURES) {
  pageTest(`${what}: the page says so`, CHROMIUM, async ({ open, server }) => {
    const run = await open(address(server), options);
    await run.waitFor(() => document.querySelector('#message:not([hidden])') !== null);
    assert.match(await run.text('#message'), message);
  });
}
