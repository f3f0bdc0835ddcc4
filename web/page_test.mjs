// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The page in a real browser, Debian's Chromium or Firefox, headless, driven
// by puppeteer-core (Firefox over WebDriver BiDi): opened from the disk and
// from a plain server, and typed into key by key.  In Chromium also a paste
// of an 8 MiB line, the accessibility tree, axe-core, the page in a frame of
// another origin and the page with JavaScript off.
//
//   node page_test.mjs chromium|firefox PAGE.html
//
// Prints the time from opening the page to the prompt on screen, and the
// times of the pastes.
import { createServer } from 'node:http';
import { once } from 'node:events';
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import assert from 'node:assert/strict';
import puppeteer from 'puppeteer-core';
import axe from 'axe-core';
import { PROMPT, STAR } from './expected-screen.mjs';

const [browserName, file] = process.argv.slice(2);
const chromium = browserName === 'chromium';
const REPORT = /^Exception EInOutError in module star-matrix at [0-9A-F]{8}\.$/;
const log = (text) => console.log(`page_test (${browserName}): ${text}`);

// The page at /star-matrix.html, as a static server gives a file, and a page
// that frames it.  127.0.0.1 and localhost are two origins.  It records what
// else it is asked for.
const page = readFileSync(file);
const unknown = [];
const server = createServer((request, response) => {
  const { pathname, searchParams } = new URL(request.url, 'http://server');
  if (pathname === '/star-matrix.html') {
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(page);
  } else if (pathname === '/broken.html') {
    // The page with its program cut short.
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(
      page.toString().replace(/(<script type="application\/octet-stream" id="program">\n)\S+\n/, '$1'));
  } else if (pathname === '/frame.html') {
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(
      `<!DOCTYPE html><title>frame</title><link rel="icon" href="data:,"><iframe src="${searchParams.get('src')}" width="900" height="700"></iframe>`);
  } else {
    unknown.push(request.url);
    response.writeHead(404).end();
  }
});
server.listen(0, '127.0.0.1');
await once(server, 'listening');
const port = server.address().port;

const browser = await puppeteer.launch({
  browser: chromium ? 'chrome' : 'firefox',
  executablePath: chromium ? '/usr/bin/chromium' : '/usr/bin/firefox-esr',
  headless: true,
  // Keeps Chromium from calling out to Google's services, which this
  // machine's network refuses.
  args: chromium ? ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'] : [],
});

// A new tab on url, with what it asks for, its errors and the policy's
// refusals recorded.  frame() is the page's own frame, the top one or the
// one inside another page.
async function open(url, { language = 'en-GB', framed = false } = {}) {
  const tab = await browser.newPage();
  const requests = [];
  const errors = [];
  tab.on('request', (request) => requests.push(request.url()));
  tab.on('pageerror', (error) => errors.push(error.message));
  await tab.evaluateOnNewDocument((language) => {
    Object.defineProperty(navigator, 'languages', { get: () => [language] });
    window.refusals = [];
    document.addEventListener('securitypolicyviolation',
      (event) => window.refusals.push(`${event.violatedDirective} ${event.blockedURI}`));
  }, language);
  const opened = Date.now();
  await tab.goto(url);
  let frame = tab.mainFrame();
  if (framed) {
    await tab.waitForSelector('iframe');
    frame = await (await tab.$('iframe')).contentFrame();
  }
  const screen = () => frame.evaluate(() => window.starMatrix?.screen());
  const statuses = () => frame.evaluate(() => window.starMatrix?.statuses);
  return {
    tab, frame, requests, errors, opened, screen, statuses,
    async waitForScreen(lines) {
      await frame.waitForFunction((expected) => JSON.stringify(window.starMatrix?.screen()) === JSON.stringify(expected),
        { timeout: 20000 }, lines).catch(async () => assert.deepEqual(await screen(), lines));
    },
    async waitForStatuses(count) {
      await frame.waitForFunction((count) => window.starMatrix?.statuses.length === count, { timeout: 60000 }, count);
      return statuses();
    },
    focused: () => frame.evaluate(() => document.activeElement?.id || document.activeElement?.className),
    async press(key, modifier) {
      if (modifier) await tab.keyboard.down(modifier);
      await tab.keyboard.press(key);
      if (modifier) await tab.keyboard.up(modifier);
    },
    async type(text) {
      await tab.keyboard.type(text, { delay: 20 });
    },
    // No request but the page's own (Firefox tells of none for a file), no
    // error and nothing refused.
    async checkClean(own) {
      assert.deepEqual(requests.filter((url) => !own.includes(url) && !url.startsWith('data:')), []);
      assert.deepEqual(errors, []);
      assert.deepEqual(await tab.evaluate(() => window.refusals), []);
      await tab.close();
    },
  };
}

// The dialogue by keyboard alone: typing, editing, the ends of input, Tab
// out of the terminal and back, and Run again.
async function dialogue(url) {
  const run = await open(url);
  await run.waitForScreen([PROMPT]);
  log(`the prompt showed ${Date.now() - run.opened} ms after ${url.split(':')[0]} was opened`);
  assert.equal(await run.frame.evaluate(() => document.documentElement.lang), 'en');

  // A wrong answer, an even one, then 5, key by key; Backspace edits the
  // line before Enter hands it over.
  for (const answer of ['abc', '4', '5']) {
    await run.type(answer);
    await run.press('Enter');
  }
  await run.waitForScreen([`${PROMPT}abc`, `${PROMPT}4`, `${PROMPT}5`, ...STAR]);
  await run.type('x');
  await run.press('Backspace');
  await run.press('Enter');
  assert.deepEqual(await run.waitForStatuses(1), [0]);
  assert.equal(await run.frame.$eval('#status', (status) => status.textContent),
    'star-matrix ended with exit status 0.');
  // The run over, focus is on Run again, and Enter presses it.
  assert.equal(await run.focused(), 'again');
  await run.press('Enter');
  await run.waitForScreen([PROMPT]);
  assert.equal(await run.focused(), 'xterm-helper-textarea');

  // Tab leaves the terminal while it waits, and Shift+Tab comes back to it.
  await run.press('Tab');
  assert.notEqual(await run.focused(), 'xterm-helper-textarea');
  await run.press('Tab', 'Shift');
  assert.equal(await run.focused(), 'xterm-helper-textarea');

  // Ctrl+D at the start of a line is the end of input.  A terminal echoes
  // nothing for it, so the report follows the prompt.
  await run.press('KeyD', 'Control');
  assert.deepEqual(await run.waitForStatuses(2), [0, 1]);
  const report = await run.screen();
  assert.match(report[0].slice(PROMPT.length), REPORT);
  assert.deepEqual([report[0].slice(0, PROMPT.length), ...report.slice(1)], [PROMPT, 'Read beyond end of file.']);

  // Space presses Run again too.  Ctrl+Z puts 0x1A into the line, the
  // program's own end of input, shown as ^Z.
  assert.equal(await run.focused(), 'again');
  await run.press(' ');
  await run.waitForScreen([PROMPT]);
  await run.press('KeyZ', 'Control');
  await run.press('Enter');
  assert.deepEqual(await run.waitForStatuses(3), [0, 1, 1]);
  assert.deepEqual((await run.screen()).slice(0, 1), [`${PROMPT}^Z`]);
  assert.equal((await run.screen())[2], 'Read beyond end of file.');

  // Ctrl+D after some typing hands those characters over without a line
  // feed and leaves the input open: the program reads 5 when Enter ends the
  // number, and goes on to the star.
  await run.press('Enter');
  await run.waitForScreen([PROMPT]);
  await run.type('5');
  await run.press('KeyD', 'Control');
  await run.press('Enter');
  await run.waitForScreen([`${PROMPT}5`, ...STAR]);
  await run.press('Enter');
  assert.deepEqual(await run.waitForStatuses(4), [0, 1, 1, 0]);
  await run.checkClean([url]);
}

const fileUrl = pathToFileURL(file).href;
const served = `http://127.0.0.1:${port}/star-matrix.html`;
try {
  await dialogue(fileUrl);
  await dialogue(served);

  if (chromium) {
    // Czech for a browser that asks for it first.
    {
      const run = await open(fileUrl, { language: 'cs-CZ' });
      await run.waitForScreen([PROMPT]);
      assert.equal(await run.tab.evaluate(() => document.documentElement.lang), 'cs');
      assert.match(await run.tab.$eval('h1', (h1) => h1.textContent), /hvězda/);
      await run.checkClean([fileUrl]);
    }

    // The accessibility tree holds the screen's text, and axe finds nothing
    // with the prompt waiting or after a run.
    {
      const run = await open(fileUrl);
      await run.waitForScreen([PROMPT]);
      const axeCheck = async (when) => {
        await run.tab.evaluate(axe.source);
        const found = await run.tab.evaluate(() => window.axe.run(document, {
          runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] },
        }).then((results) => results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(', ')}`)));
        assert.deepEqual(found, [], `axe-core ${when}`);
      };
      await axeCheck('with the prompt waiting');
      await run.type('5');
      await run.press('Enter');
      await run.waitForScreen([`${PROMPT}5`, ...STAR]);
      // xterm.js brings its tree up to date a moment after it draws.
      const tree = async () => {
        const texts = [];
        const walk = (node) => {
          if (node.role === 'StaticText') texts.push(node.name);
          for (const child of node.children ?? []) walk(child);
        };
        walk(await run.tab.accessibility.snapshot({ interestingOnly: false }));
        return texts;
      };
      const shown = [`${PROMPT}5`, ...STAR];
      let texts = [];
      for (let tries = 0; tries < 50 && !shown.every((line) => texts.includes(line)); ++tries) {
        await new Promise((resolve) => setTimeout(resolve, 100));
        texts = await tree();
      }
      assert.deepEqual(shown.filter((line) => !texts.includes(line)), [], 'lines missing from the accessibility tree');
      // New output is announced.
      assert.equal(await run.tab.$eval('.xterm .live-region', (region) => region.getAttribute('aria-live')), 'assertive');
      await run.press('Enter');
      await run.waitForStatuses(1);
      await axeCheck('after a run');
      log('axe-core found no violations, with the prompt waiting and after a run');
      await run.checkClean([fileUrl]);
    }

    // A pasted line of 1 MiB and of 8 MiB: spaces, then 5.  Each gives the
    // star, as the native program does for such a line.
    for (const mebibytes of [1, 8]) {
      const run = await open(fileUrl);
      await run.waitForScreen([PROMPT]);
      const started = Date.now();
      await run.tab.evaluate((size) => {
        const pasted = new DataTransfer();
        pasted.setData('text/plain', `${' '.repeat(size - 2)}5\n`);
        document.querySelector('.xterm-helper-textarea').dispatchEvent(
          new ClipboardEvent('paste', { clipboardData: pasted, bubbles: true, cancelable: true }));
      }, mebibytes << 20);
      await run.tab.waitForFunction(() => window.starMatrix.screen().at(-1) === '  1  0  1  0  1',
        { timeout: 120000 });
      log(`a pasted line of ${mebibytes} MiB gave the star ${Date.now() - started} ms after the paste`);
      // The echo wraps the line at 80 columns.
      const column = (PROMPT.length + (mebibytes << 20) - 2) % 80;
      assert.deepEqual((await run.screen()).slice(-7), [`${' '.repeat(column)}5`, ...STAR]);
      await run.press('Enter');
      assert.deepEqual(await run.waitForStatuses(1), [0]);
      await run.checkClean([fileUrl]);
    }

    // In a frame of another site.
    {
      const inner = `http://localhost:${port}/star-matrix.html`;
      const outer = `http://127.0.0.1:${port}/frame.html?src=${encodeURIComponent(inner)}`;
      const run = await open(outer, { framed: true });
      await run.waitForScreen([PROMPT]);
      await run.frame.focus('.xterm-helper-textarea');
      await run.type('3');
      await run.press('Enter');
      await run.press('Enter');
      assert.deepEqual(await run.waitForStatuses(1), [0]);
      assert.deepEqual(await run.screen(), [`${PROMPT}3`, 'Tisk matice', '  1  1  1', '  1  1  1', '  1  1  1']);
      await run.checkClean([outer, inner]);
    }

    // A program that fails to start, and a browser without WebAssembly: the
    // page says so.
    {
      const broken = `http://127.0.0.1:${port}/broken.html`;
      const run = await open(broken);
      await run.tab.waitForSelector('#message:not([hidden])');
      assert.match(await run.tab.$eval('#message', (message) => message.textContent),
        /^The program could not start: CompileError: /);
      await run.checkClean([broken]);
    }
    {
      // No engine here can be started without WebAssembly, so it is taken
      // away before the page runs.
      const tab = await browser.newPage();
      await tab.evaluateOnNewDocument(() => delete globalThis.WebAssembly);
      await tab.goto(fileUrl);
      await tab.waitForSelector('#message:not([hidden])');
      assert.match(await tab.$eval('#message', (message) => message.textContent),
        /^This browser cannot run WebAssembly/);
      await tab.close();
    }

    // Without JavaScript the page says what it needs, in both languages.
    {
      const tab = await browser.newPage();
      await tab.setJavaScriptEnabled(false);
      await tab.goto(fileUrl);
      const text = await tab.$eval('body', (body) => body.innerText);
      assert.match(text, /The program runs only with JavaScript on/);
      assert.match(text, /Program běží jen se zapnutým JavaScriptem/);
      await tab.close();
    }
  }
  assert.deepEqual(unknown, [], 'what the server was asked for besides the page');
  log('passed');
} finally {
  await browser.close();
  server.close();
}
