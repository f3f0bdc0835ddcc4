// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The page in a real browser: Debian's Chromium, headless, driven by
// playwright-core, loads the page from `python3 -m http.server` in its
// folder and types into the terminal key by key.
//
//   node page_test.mjs WEB_FOLDER
//
// Prints the time from opening the page to the prompt on screen.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';

const folder = process.argv[2];
const PROMPT = 'Zadej rozmer matice: ';
const STAR = ['Tisk matice', '  1  0  1  0  1', '  0  1  1  1  0', '  1  1  1  1  1',
  '  0  1  1  1  0', '  1  0  1  0  1'];

// A static server on a port the system picks, as anyone would serve the page.
const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '0'],
  { cwd: folder, stdio: ['ignore', 'pipe', 'ignore'] });
const [banner] = await once(server.stdout, 'data');
const port = /port (\d+)/.exec(banner.toString())[1];
const origin = `http://127.0.0.1:${port}`;

// The flags keep Chromium from calling out to Google's services, which this
// machine's network refuses.
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  const page = await browser.newPage();
  const elsewhere = [];
  page.on('request', (request) => {
    if (new URL(request.url()).origin !== origin) elsewhere.push(request.url());
  });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  const screen = () => page.evaluate(() => window.starMatrix.screen());
  const statuses = () => page.evaluate(() => window.starMatrix.statuses);
  const waitForScreen = (lines) => page.waitForFunction(
    (expected) => JSON.stringify(window.starMatrix?.screen()) === JSON.stringify(expected),
    lines, { timeout: 10000 }).catch(async () => {
    assert.deepEqual(await screen(), lines);
  });

  const opened = Date.now();
  await page.goto(`${origin}/`);
  await waitForScreen([PROMPT]);
  console.log(`page_test: the prompt showed ${Date.now() - opened} ms after the page was opened`);

  // A wrong answer, an even one, then 5, key by key, and Enter to end.
  for (const answer of ['abc', '4', '5']) {
    await page.keyboard.type(answer, { delay: 20 });
    await page.keyboard.press('Enter');
  }
  await waitForScreen([`${PROMPT}abc`, `${PROMPT}4`, `${PROMPT}5`, ...STAR]);
  // Backspace edits the line before Enter hands it over.
  await page.keyboard.type('x', { delay: 20 });
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.starMatrix.statuses.length === 1);
  assert.deepEqual(await statuses(), [0]);
  assert.match(await page.textContent('#status'), /exit status 0/);

  // Again: Ctrl+D at the start of a line is the end of input.
  await page.click('#again');
  await waitForScreen([PROMPT]);
  await page.keyboard.press('Control+D');
  await page.waitForFunction(() => window.starMatrix.statuses.length === 2);
  // A terminal echoes nothing for Ctrl+D, so the report follows the prompt.
  const report = await screen();
  assert.match(report[0], /^Zadej rozmer matice: Exception EInOutError in module star-matrix at [0-9A-F]{8}\.$/);
  assert.deepEqual(report.slice(1), ['Read beyond end of file.']);
  assert.deepEqual(await statuses(), [0, 1]);
  assert.match(await page.textContent('#status'), /exit status 1/);

  // And once more: Ctrl+Z puts 0x1A into the line, the program's own end of
  // input, shown as ^Z; pasted lines count as typed ones.
  await page.click('#again');
  await waitForScreen([PROMPT]);
  await page.keyboard.press('Control+Z');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.starMatrix.statuses.length === 3);
  assert.deepEqual((await screen()).slice(0, 1), [`${PROMPT}^Z`]);
  assert.equal((await screen())[2], 'Read beyond end of file.');
  await page.click('#again');
  await waitForScreen([PROMPT]);
  await page.evaluate(() => {
    const pasted = new DataTransfer();
    pasted.setData('text/plain', '4\n3\n\n');
    document.querySelector('.xterm-helper-textarea').dispatchEvent(
      new ClipboardEvent('paste', { clipboardData: pasted, bubbles: true, cancelable: true }));
  });
  await page.waitForFunction(() => window.starMatrix.statuses.length === 4);
  // The lines are echoed as they arrive, before the program reads them, as
  // a terminal does with input typed ahead.
  assert.deepEqual(await screen(), [`${PROMPT}4`, '3', '', `${PROMPT}Tisk matice`,
    '  1  1  1', '  1  1  1', '  1  1  1']);
  assert.deepEqual(await statuses(), [0, 1, 1, 0]);

  assert.deepEqual(errors, []);
  assert.deepEqual(elsewhere, [], 'requests outside the page\'s origin');
  console.log('page_test: passed');
} finally {
  await browser.close();
  server.kill();
}
