// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Save, which gives the screen's text as a file.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PROMPT, STAR } from '../support/expected-screen.mjs';
import { until } from '../support/patience.mjs';
import { fileUrl, pageTest } from '../support/tabs.mjs';

// Save gives the screen's text as star-matrix.txt, from the disk, a server
// and a frame of another origin: the answers after their prompts, CR LF
// after each line.
const SAVED_FROM = [
  ['the disk', () => ({ url: fileUrl }), ['downloads']],
  ['a server', (server) => ({ url: server.served }), ['downloads']],
  ['a frame', (server) => ({ url: server.framed().outer, options: { framed: true } }), ['downloads', 'framed']],
];
for (const [where, address, needs] of SAVED_FROM) {
  pageTest(`Save from ${where} gives the dialogue as star-matrix.txt byte for byte`, needs,
    async ({ open, server }) => {
      const { url, options } = address(server);
      const folder = mkdtempSync(join(tmpdir(), 'star-matrix-save-'));
      try {
        const run = await open(url, { ...options, downloads: folder });
        await run.waitForScreen([PROMPT]);
        await run.focus('#line');
        for (const answer of ['4', '5', '']) {
          await run.type(answer);
          await run.press('Enter');
        }
        await run.waitForStatuses(1);
        await run.click('#save');
        const saved = join(folder, 'star-matrix.txt');
        await until(() => existsSync(saved), `nothing saved from ${url}`);
        assert.equal(readFileSync(saved, 'latin1'), `${PROMPT}4\r\n${PROMPT}5\r\n${STAR.map((line) => `${line}\r\n`).join('')}`);
      } finally {
        rmSync(folder, { recursive: true });
      }
    });
}
