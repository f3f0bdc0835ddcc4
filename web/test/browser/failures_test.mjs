// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The page where the program cannot run: it says so.
import assert from 'node:assert/strict';
import { CHROMIUM, fileUrl, pageTest } from '../support/tabs.mjs';

// No engine here can be started without WebAssembly, so it is taken away
// before the page runs.
const FAILURES = [
  ['a program that fails to start', (server) => server.broken, {}, /^The program could not start: CompileError: /, []],
  ['a browser without WebAssembly', () => fileUrl, { beforeDocument: () => delete globalThis.WebAssembly },
    /^This browser cannot run WebAssembly/, ['beforeDocument']],
];
for (const [what, address, options, message, needs] of FAILURES) {
  pageTest(`${what}: the page says so`, needs, async ({ open, server }) => {
    const run = await open(address(server), options);
    await run.waitFor(() => document.querySelector('#message:not([hidden])') !== null);
    assert.match(await run.text('#message'), message);
  }, CHROMIUM);
}
