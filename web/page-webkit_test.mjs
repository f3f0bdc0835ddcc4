// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The page from the disk in WebKitGTK, the engine of Safari: its MiniBrowser
// driven through WebKitWebDriver by selenium-webdriver, under an X server
// (xvfb-run), typed into key by key, a 99 × 99 star shown whole with the
// caret and the picture in the window, the pictures of the matrices, End
// input inside a line, and a paste of more lines than a run reads.
//
//   xvfb-run -a node page-webkit_test.mjs WEBKIT_WEBDRIVER MINIBROWSER PAGE.html
//
// Prints the time from opening the page to the prompt on screen.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { once } from 'node:events';
import { pathToFileURL } from 'node:url';
import assert from 'node:assert/strict';
import { Builder, By, Key } from 'selenium-webdriver';
import { PROMPT, STAR, star } from './expected-screen.mjs';
import { checkStarPicture } from './picture-reading.mjs';

const [driverPath, browserPath, file] = process.argv.slice(2);
// How long a wait for what the page does may take on a busy machine.
const PATIENCE = 60000;

// A port that is free now, for the driver to listen on.
const probe = createServer().listen(0, '127.0.0.1');
await once(probe, 'listening');
const port = probe.address().port;
probe.close();
const driverProcess = spawn(driverPath, [`--port=${port}`], { stdio: 'ignore' });

let driver;
try {
  const capabilities = {
    browserName: 'MiniBrowser',
    'webkitgtk:browserOptions': {
      binary: browserPath,
      args: ['--automation'],
    },
  };
  // The driver takes a moment to listen.
  for (let tries = 0; !driver; ++tries) {
    try {
      driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(capabilities).build();
    } catch (error) {
      if (tries === 50) throw error;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  const screen = () => driver.executeScript('return window.starMatrix?.screen()');
  const waitForScreen = async (lines) => {
    await driver.wait(async () => JSON.stringify(await screen()) === JSON.stringify(lines), PATIENCE)
      .catch(async () => assert.deepEqual(await screen(), lines));
  };

  const statuses = () => driver.executeScript('return window.starMatrix.statuses');
  const waitForStatuses = async (count) => {
    await driver.wait(async () => (await statuses()).length === count, PATIENCE);
    return statuses();
  };

  // The caret's line, or the status line once the run has ended, and the
  // picture with its caption, whole in the window, as the page left them.
  const checkInView = async (line, when) => {
    const names = { line: { current: 'the caret\'s line', end: 'the status line' }[line], picture: 'the picture' };
    const stand = await driver.executeScript(`const box = (id) => {
        const { top, bottom } = document.getElementById(id).getBoundingClientRect();
        return { top, bottom };
      };
      return { height: innerHeight, line: box(arguments[0]), picture: box('picture') };`, line);
    for (const name of ['line', 'picture']) {
      assert.ok(stand[name].top >= 0 && stand[name].bottom <= stand.height,
        `${names[name]} out of the window ${when}: ${JSON.stringify(stand)}`);
    }
  };

  // The picture of the matrix, read from a screenshot of it: the native
  // program's matrix in two colours, whole in the window.
  const checkPicture = async (size) => {
    const svg = await driver.wait(async () => (await driver.findElements(By.css('#picture:not([hidden]) svg')))[0], PATIENCE);
    // The picture is cut from a shot of the window, taken once the page has
    // drawn: WebKitGTK's driver gave a shot of the element alone in black
    // and white.
    const area = await driver.executeScript(`arguments[0].scrollIntoView({ block: 'nearest' });
      const box = arguments[0].getBoundingClientRect();
      return { left: Math.round(box.left), top: Math.round(box.top), width: Math.round(box.width),
               height: Math.round(box.height) };`, svg);
    await driver.executeAsyncScript('requestAnimationFrame(() => requestAnimationFrame(arguments[0]))');
    const cell = checkStarPicture(Buffer.from(await driver.takeScreenshot(), 'base64'), size, area);
    const box = await driver.executeScript(`const box = arguments[0].getBoundingClientRect();
      return { left: box.left, right: box.right, top: box.top, bottom: box.bottom, width: innerWidth, height: innerHeight,
               page: document.documentElement.scrollWidth };`, svg);
    assert.ok(box.left >= 0 && box.right <= box.width && box.top >= 0 && box.bottom <= box.height && box.page <= box.width,
      `the picture of ${size} × ${size} is not whole in the window: ${JSON.stringify(box)}`);
    return { cell, window: box.width };
  };

  // An ordinary window, as the other engines' tests have.
  await driver.manage().window().setRect({ width: 1280, height: 800 });
  const opened = Date.now();
  await driver.get(pathToFileURL(file).href);
  await waitForScreen([PROMPT]);
  console.log(`page-webkit_test: the prompt showed ${Date.now() - opened} ms after the file was opened`);
  const keys = async (...typed) => driver.actions().sendKeys(...typed).perform();
  for (const answer of ['abc', '4', '5']) await keys(answer, Key.ENTER);
  await waitForScreen([`${PROMPT}abc`, `${PROMPT}4`, `${PROMPT}5`, ...STAR]);
  const cells = { 5: await checkPicture(5) };
  await keys(Key.ENTER);
  assert.deepEqual(await waitForStatuses(1), [0]);
  assert.equal(await driver.executeScript('return document.getElementById("status").textContent'),
    'star-matrix ended with exit status 0.');

  // Run again, for the largest star: each row one line box, the native
  // program's row, and the page no wider than the window.
  await keys(Key.ENTER);
  await waitForScreen([PROMPT]);
  await keys('99', Key.ENTER);
  const expected = [`${PROMPT}99`, ...star(99)];
  await waitForScreen(expected);
  const layout = await driver.executeScript(`
    const lines = [...document.querySelectorAll('#screen > div:not(#current)')];
    return { wrapped: lines.filter((line) => {
               const range = document.createRange();
               range.selectNodeContents(line);
               return range.getClientRects().length !== 1;
             }).length,
             page: document.documentElement.scrollWidth, window: innerWidth };`);
  assert.equal(layout.wrapped, 0, 'rows wrapped over more than one line');
  assert.ok(layout.page <= layout.window, `the page is ${layout.page} px wide in a window of ${layout.window}`);
  await checkInView('current', 'while the program waits after 99 × 99');
  cells[99] = await checkPicture(99);
  await keys(Key.ENTER);
  await waitForStatuses(2);
  await checkInView('end', 'once the 99 × 99 run ended');
  await keys(Key.ENTER);
  await waitForScreen([PROMPT]);
  await keys('1', Key.ENTER, Key.ENTER);
  await waitForStatuses(3);
  cells[1] = await checkPicture(1);
  console.log(`page-webkit_test: the pictures' cells, in a window ${cells[1].window} px wide: `
    + `${[1, 5, 99].map((size) => `${size}: ${cells[size].cell} px`).join(', ')}`);

  // End input hands over what the field holds, and a second one ends the
  // input: the program reads 5, its heading on the line of the 5.
  await keys(Key.ENTER);
  await waitForScreen([PROMPT]);
  await keys('5');
  await driver.findElement(By.id('eof')).click();
  await driver.findElement(By.id('eof')).click();
  await waitForScreen([`${PROMPT}5${STAR[0]}`, ...STAR.slice(1)]);
  assert.deepEqual(await waitForStatuses(4), [0, 0, 0, 0]);

  // A paste of lines ended by CR alone, more than the run reads: each is
  // handed over, and Run again starts with none of them left.
  await driver.findElement(By.id('again')).click();
  await waitForScreen([PROMPT]);
  await driver.executeScript(`
    const pasted = new DataTransfer();
    pasted.setData('text/plain', '5\\r\\r7\\r\\r');
    document.getElementById('line').dispatchEvent(
      new ClipboardEvent('paste', { clipboardData: pasted, bubbles: true, cancelable: true }));`);
  assert.deepEqual(await waitForStatuses(5), [0, 0, 0, 0, 0]);
  await waitForScreen([`${PROMPT}5`, '', '7', '', ...STAR]);
  await driver.findElement(By.id('again')).click();
  await waitForScreen([PROMPT]);
  // Nothing more comes in a further moment.
  await driver.executeAsyncScript('requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(arguments[0], 300)))');
  assert.deepEqual(await screen(), [PROMPT]);
  console.log('page-webkit_test: passed');
} finally {
  await driver?.quit();
  driverProcess.kill();
}
