// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The page in a real browser, Debian's Chromium or Firefox, headless, driven
// by puppeteer-core (Firefox over WebDriver BiDi): opened from the disk and
// from a plain server, typed into key by key, with End input, pastes, Run
// again and a selection to copy, and a 99 × 99 star shown whole.
// In Chromium also phones and a tablet with touch and their keyboards'
// input, a paste of an 8 MiB line, the accessibility tree, axe-core, the page
// in a frame of another origin and the page with JavaScript off.
//
// Both also run the site archive from a folder deep in the server: the
// worker that keeps the page for use with no network, and in Chromium the
// app a browser installs.
//
//   node page_test.mjs chromium|firefox PAGE.html SITE.zip
//
// Prints the time from opening the page to the prompt on screen, how the
// 99 × 99 star is laid out, and the times of the pastes; page-speed_test.mjs
// times the prompt and the star by the page's own clock.
import { createServer } from 'node:http';
import { once } from 'node:events';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import assert from 'node:assert/strict';
import puppeteer from 'puppeteer-core';
import axe from 'axe-core';
import { PROMPT, STAR, star } from './expected-screen.mjs';
import { checkStarPicture } from './picture-reading.mjs';
import { WORDS } from './words.js';

const [browserName, file, siteZip] = process.argv.slice(2);
const chromium = browserName === 'chromium';
const REPORT = /^Exception EInOutError in module star-matrix at [0-9A-F]{8}\.$/;
const log = (text) => console.log(`page_test (${browserName}): ${text}`);
// How long a wait for what the page does may take on a machine busy with
// other work before it counts as failed; a passing wait takes no longer
// than what it waits for.
const PATIENCE = 60000;
// Waits for a condition in the test itself.
async function until(condition, what) {
  for (const deadline = Date.now() + PATIENCE; !condition();) {
    assert.ok(Date.now() < deadline, what);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}
// A moment after an awaited change in which nothing more may come.
const settled = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 300))));

// The page at /star-matrix.html, as a static server gives a file, and a page
// that frames it; the site archive's folder, unpacked, at SITE, where
// site.changed marks its page as changed on the server.  127.0.0.1 and
// localhost are two origins.  It records what else it is asked for, but the
// worker that the page alone asks for and does not find.  While
// site.failing holds a status, the site's page is answered with it, as a
// server down for maintenance answers, and site.failed counts those answers.
const page = readFileSync(file);
const SITE = '/school/classes/7b/star-matrix/';
const siteFolder = mkdtempSync(join(tmpdir(), 'star-matrix-site-'));
execFileSync('python3', ['-m', 'zipfile', '-e', siteZip, siteFolder]);
const site = { root: join(siteFolder, basename(siteZip, '.zip')), changed: false, failing: 0, failed: 0 };
const unknown = [];
const server = createServer((request, response) => {
  const { pathname, searchParams } = new URL(request.url, 'http://server');
  if (pathname.startsWith(SITE)) {
    const name = pathname.slice(SITE.length) || 'index.html';
    const type = { 'index.html': 'text/html; charset=utf-8', 'service-worker.js': 'text/javascript' }[name];
    if (!type) {
      unknown.push(request.url);
      response.writeHead(404).end();
      return;
    }
    if (name === 'index.html' && site.failing) {
      ++site.failed;
      response.writeHead(site.failing, { 'Content-Type': 'text/plain' }).end('Down for maintenance');
      return;
    }
    let body = readFileSync(join(site.root, name));
    if (name === 'index.html' && site.changed) {
      body = body.toString().replace('<meta charset="utf-8">', '$&\n<meta name="edition" content="changed">');
    }
    response.writeHead(200, { 'Content-Type': type }).end(body);
  } else if (pathname === '/service-worker.js') {
    response.writeHead(404).end();
  } else if (pathname === '/star-matrix.html') {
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
const stopServer = async () => {
  server.closeAllConnections();
  server.close();
  await once(server, 'close');
};
const startServer = async () => {
  server.listen(port, '127.0.0.1');
  await once(server, 'listening');
};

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
async function open(url, { language = 'en-GB', framed = false, viewport } = {}) {
  const tab = await browser.newPage();
  if (viewport) await tab.setViewport(viewport);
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
        { timeout: PATIENCE }, lines).catch(async () => assert.deepEqual(await screen(), lines));
    },
    async waitForStatuses(count) {
      await frame.waitForFunction((count) => window.starMatrix?.statuses.length === count, { timeout: PATIENCE }, count);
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
    // A paste into the field, as the browser gives one from the clipboard.
    // Firefox gives a paste event that a page makes itself an empty copy of
    // the data, so there the data is put on the event itself.
    paste: (text) => frame.evaluate((text) => {
      const pasted = new DataTransfer();
      pasted.setData('text/plain', text);
      const event = new ClipboardEvent('paste', { clipboardData: pasted, bubbles: true, cancelable: true });
      if (event.clipboardData.getData('text/plain') !== text) Object.defineProperty(event, 'clipboardData', { value: pasted });
      document.getElementById('line').dispatchEvent(event);
    }, text),
    // The page's own width, which only a screen of its own may exceed.
    pageWidth: () => frame.evaluate(() => document.documentElement.scrollWidth),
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

// The page's words as they stand, its language's and its title: each
// element that data-words names, as the page comes with English in place
// and the script puts another language in.
async function checkWords(frame, language) {
  const shown = await frame.evaluate(() => ({
    lang: document.documentElement.lang,
    title: document.title,
    named: [...document.querySelectorAll('[data-words]')].map((element) => [element.dataset.words, element.textContent]),
  }));
  assert.equal(shown.lang, language);
  assert.equal(shown.title, WORDS[language].title);
  assert.deepEqual(shown.named, shown.named.map(([name]) => [name, WORDS[language][name]]));
}

// The dialogue by keyboard alone: typing, editing, the ends of input, Tab
// out of the terminal and back, and Run again.
async function dialogue(url) {
  const run = await open(url);
  await run.waitForScreen([PROMPT]);
  log(`the prompt showed ${Date.now() - run.opened} ms after ${url.split(':')[0]} was opened`);
  await checkWords(run.frame, 'en');
  // The caret comes to the line once the prompt is shown.
  await run.frame.waitForFunction(() => document.activeElement?.id === 'line', { timeout: PATIENCE });

  // A wrong answer, an even one, then 5, key by key; Backspace edits the
  // line before Enter hands it over, a whole character at a time: were a
  // byte of ř, € or 😀 left, the answer would not be a number.
  for (const answer of ['abc', '4', '5ř€😀']) {
    await run.type(answer);
    if (answer.startsWith('5')) for (let i = 0; i < 3; ++i) await run.press('Backspace');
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
  assert.equal(await run.focused(), 'line');

  // Tab leaves the line while it waits, and Shift+Tab comes back to it.
  await run.press('Tab');
  assert.notEqual(await run.focused(), 'line');
  await run.press('Tab', 'Shift');
  assert.equal(await run.focused(), 'line');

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
  // Nothing went wrong that the page had to say, such as a worker it did
  // not find beside it.
  assert.equal(await run.frame.$eval('#message', (message) => message.hidden), true);

  // End input does the same with what the field holds, and a second one on
  // the empty line ends the input: the program reads 5 and prints the
  // star, its heading on the line of the 5, as nothing ended that line.
  await run.press('Enter');
  await run.waitForScreen([PROMPT]);
  await run.type('5');
  await run.frame.click('#eof');
  await run.frame.click('#eof');
  await run.waitForScreen([`${PROMPT}5${STAR[0]}`, ...STAR.slice(1)]);
  assert.deepEqual(await run.waitForStatuses(5), [0, 1, 1, 0, 0]);

  // A paste whose lines end in CR alone is handed over line by line, as
  // one ended by LF or CR LF is; the prompt for 5 comes after its echo.
  await run.frame.click('#again');
  await run.waitForScreen([PROMPT]);
  await run.paste('4\r5\r\r');
  await run.waitForScreen([`${PROMPT}4`, '5', '', `${PROMPT}${STAR[0]}`, ...STAR.slice(1)]);
  assert.deepEqual(await run.waitForStatuses(6), [0, 1, 1, 0, 0, 0]);

  // A paste of more lines than the run reads: Run again starts with none
  // of them, shows its prompt and waits for what is typed next.
  await run.frame.click('#again');
  await run.waitForScreen([PROMPT]);
  await run.paste('5\n\n7\n\n');
  assert.deepEqual(await run.waitForStatuses(7), [0, 1, 1, 0, 0, 0, 0]);
  await run.waitForScreen([`${PROMPT}5`, '', '7', '', ...STAR]);
  await run.frame.click('#again');
  await run.waitForScreen([PROMPT]);
  await run.frame.evaluate(settled);
  assert.deepEqual(await run.screen(), [PROMPT]);
  await run.type('3');
  await run.press('Enter');
  await run.waitForScreen([`${PROMPT}3`, ...star(3)]);

  // A drag over the star selects it to copy, and the selection stays: the
  // click that ends it leaves the field alone.  A plain click on the
  // screen still puts the caret in the field.
  const corner = (selector, side) => run.frame.$eval(selector, (line, side) => {
    const range = document.createRange();
    range.selectNodeContents(line);
    const box = range.getBoundingClientRect();
    return { x: side === 'start' ? box.left + 1 : box.right - 1, y: box.top + box.height / 2 };
  }, side);
  const from = await corner('#screen > div:nth-child(2)', 'start');
  const to = await corner('#screen > div:nth-child(5)', 'end');
  await run.tab.mouse.move(from.x, from.y);
  await run.tab.mouse.down();
  await run.tab.mouse.move(to.x, to.y, { steps: 5 });
  await run.tab.mouse.up();
  const selected = () => run.frame.evaluate(() => document.getSelection().toString().replace(/\r?\n/g, '|'));
  assert.equal(await selected(), star(3).join('|'));
  assert.notEqual(await run.focused(), 'line');
  const elsewhere = await corner('#screen > div:nth-child(1)', 'start');
  await run.tab.mouse.click(elsewhere.x, elsewhere.y);
  assert.equal(await run.focused(), 'line');
  await run.press('Enter');
  assert.deepEqual(await run.waitForStatuses(8), [0, 1, 1, 0, 0, 0, 0, 0]);
  await run.checkClean([url]);
}

// Each row of the screen from the heading on: its text and how many line
// boxes it takes, 1 when it is not wrapped.
function shownRows() {
  const lines = [...document.querySelectorAll('#screen > div:not(#current)')];
  const heading = lines.findIndex((line) => line.textContent === 'Tisk matice');
  return lines.slice(heading).map((line) => {
    const range = document.createRange();
    range.selectNodeContents(line);
    return { text: line.textContent, boxes: range.getClientRects().length };
  });
}

// The 99 × 99 star: every row one line on the screen and the native
// program's row; the page no wider than the window, the screen scrolling
// sideways by keyboard.
async function wide(url) {
  const run = await open(url, { viewport: { width: 1280, height: 800 } });
  await run.waitForScreen([PROMPT]);
  await run.type('99');
  const entered = Date.now();
  await run.press('Enter');
  const expected = star(99);
  await run.frame.waitForFunction((last) => window.starMatrix.screen().at(-1) === last, { timeout: PATIENCE },
    expected.at(-1));
  log(`a 99 × 99 star was on screen ${Date.now() - entered} ms after Enter`);
  const rows = await run.frame.evaluate(shownRows);
  assert.deepEqual(rows.map((row) => row.text), expected);
  assert.deepEqual(rows.filter((row) => row.boxes !== 1), [], 'rows wrapped over more than one line');
  const layout = await run.frame.evaluate(() => {
    const screen = document.getElementById('screen');
    const range = document.createRange();
    range.selectNodeContents(document.getElementById('current').previousElementSibling);
    const column = range.getBoundingClientRect().width / 297;
    return { font: getComputedStyle(screen).fontSize, region: screen.clientWidth, content: screen.scrollWidth,
      window: innerWidth, page: document.documentElement.scrollWidth,
      columns: Math.floor(screen.clientWidth / column) };
  });
  log(`99 × 99: font ${layout.font}, the screen ${layout.region} px wide (about ${layout.columns} columns) `
    + `for rows of 297, scrolled across ${layout.content} px; the window ${layout.window} px, the page ${layout.page} px`);
  assert.ok(layout.page <= layout.window, 'the page is wider than the window');
  assert.ok(layout.content > layout.region, 'the screen does not scroll');
  await run.frame.focus('#screen');
  await run.press('ArrowRight');
  await run.frame.waitForFunction(() => document.getElementById('screen').scrollLeft > 0, { timeout: PATIENCE });
  await run.frame.focus('#line');
  await run.press('Enter');
  assert.deepEqual(await run.waitForStatuses(1), [0]);
  await run.checkClean([url]);
}

// The picture of the matrix, read from a screenshot of it: for 1, 5 and 99
// the native program's matrix, in square cells of whole pixels and two
// colours only, whole within the window, the page no wider than it.  It
// stays when the run ends; Run again clears it, and a run that prints no
// matrix shows none.  Returns the cells' sizes.
async function pictures(url, viewport, media = []) {
  const run = await open(url, { viewport });
  // puppeteer's emulateMediaFeatures knows no forced-colors.
  if (media.length) await (await run.tab.createCDPSession()).send('Emulation.setEmulatedMedia', { features: media });
  const read = async (size) => {
    await run.frame.waitForSelector('#picture:not([hidden]) svg', { timeout: PATIENCE });
    const svg = await run.frame.$('#picture svg');
    const box = await svg.evaluate((picture) => {
      const { left, right, top, bottom } = picture.getBoundingClientRect();
      return { left, right, top, bottom, width: innerWidth, height: innerHeight,
        page: document.documentElement.scrollWidth, name: picture.getAttribute('aria-labelledby') };
    });
    assert.ok(box.left >= 0 && box.right <= box.width && box.top >= 0 && box.bottom <= box.height,
      `the picture of ${size} × ${size} is not whole in the window: ${JSON.stringify(box)}`);
    assert.ok(box.page <= box.width, `the page scrolls sideways with the picture of ${size} × ${size}`);
    // Taken as the window shows it: the driver's own scroll into view, or
    // its capture beyond the window, which resizes the view and so moves a
    // focused field to the middle on a phone, would hide where the page
    // left the picture.
    const cell = checkStarPicture(Buffer.from(await svg.screenshot({ scrollIntoView: false, captureBeyondViewport: false })), size);
    assert.equal(await run.frame.$eval(`#${box.name}`, (caption) => caption.textContent),
      `Picture of the printed ${size} × ${size} matrix`);
    return cell;
  };
  const noPicture = () => run.frame.$eval('#picture', (figure) => figure.hidden && !figure.querySelector('svg'));
  const cells = {};
  await run.waitForScreen([PROMPT]);
  for (const [i, size] of [1, 5, 99].entries()) {
    await run.type(String(size));
    await run.press('Enter');
    cells[size] = await read(size);
    await run.press('Enter');
    await run.waitForStatuses(i + 1);
    await read(size);
    await run.frame.click('#again');
    await run.waitForScreen([PROMPT]);
    assert.ok(await noPicture(), 'Run again left the picture');
  }
  await run.frame.click('#eof');
  await run.waitForStatuses(4);
  assert.ok(await noPicture(), 'a picture after a run that printed no matrix');
  await run.checkClean([url]);
  return cells;
}

// The tab printed to PDF on paper of a format, as pdftotext reads it: its
// text, the rows it holds whole (runs of spaces as one), and where it puts
// each cell of a matrix.
const wordsOf = (line) => line.trim().split(/\s+/).join(' ');
async function printed(tab, format) {
  const folder = mkdtempSync(join(tmpdir(), 'star-matrix-print-'));
  try {
    const pdf = join(folder, `${format}.pdf`);
    writeFileSync(pdf, await tab.pdf({ format }));
    const read = (mode) => execFileSync('pdftotext', [mode, pdf, '-'], { maxBuffer: 1 << 26 }).toString();
    const text = read('-layout');
    const cells = [...read('-bbox').matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)"[^>]*>[01]<\/word>/g)]
      .map(([, left, top, right]) => ({ left: Number(left), top: Number(top), right: Number(right) }));
    const lines = new Set(text.split('\n').map(wordsOf));
    return { text, cells, missing: (rows) => rows.filter((row) => !lines.has(wordsOf(row))) };
  } finally {
    rmSync(folder, { recursive: true });
  }
}

// Where the page stands, measured in it: the caret's line (the field in
// it), the status line and the picture with its caption, against the
// window.  Nothing is scrolled.
function standing() {
  const box = (element) => {
    const { left, right, top, bottom } = element.getBoundingClientRect();
    return { left, right, top, bottom };
  };
  const figure = document.getElementById('picture');
  return { width: innerWidth, height: innerHeight, scrolled: scrollY,
    caret: { ...box(document.getElementById('current')), left: box(document.getElementById('line')).left },
    status: box(document.getElementById('end')), picture: figure.hidden ? null : box(figure) };
}

// Every two of the page's texts, controls and the picture that overlap by
// a good part of a line's height, at the top, the middle and the end of the
// page.  A text's box is cut to what a scrolling block around it shows; a
// control and the text inside it are one.
async function overlaps() {
  const found = [];
  const clipped = (rect, element) => {
    let { left, right, top, bottom } = rect;
    for (let outer = element; outer; outer = outer.parentElement) {
      const style = getComputedStyle(outer);
      if (outer !== element && (style.overflowX !== 'visible' || style.overflowY !== 'visible')) {
        const clip = outer.getBoundingClientRect();
        [left, right, top, bottom] = [Math.max(left, clip.left), Math.min(right, clip.right),
          Math.max(top, clip.top), Math.min(bottom, clip.bottom)];
      }
    }
    return { left, right, top, bottom };
  };
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  const end = document.documentElement.scrollHeight - innerHeight;
  for (const [where, y] of [['top', 0], ['middle', end / 2], ['end', end]]) {
    scrollTo(0, y);
    await frame();
    const boxes = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node; (node = walker.nextNode());) {
      if (!node.data.trim()) continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      for (const rect of range.getClientRects()) {
        boxes.push({ element: node.parentElement, name: `"${node.data.trim().slice(0, 30)}"`, ...clipped(rect, node.parentElement) });
      }
    }
    for (const element of document.querySelectorAll('#picture svg, button, input, summary')) {
      if (element.getClientRects().length === 0 || getComputedStyle(element).visibility === 'hidden') continue;
      boxes.push({ element, name: element.id || element.tagName, ...clipped(element.getBoundingClientRect(), element) });
    }
    const shown = boxes.filter((b) => b.right - b.left > 0.5 && b.bottom - b.top > 0.5);
    for (const [i, a] of shown.entries()) {
      for (const b of shown.slice(i + 1)) {
        if (a.element.contains(b.element) || b.element.contains(a.element)) continue;
        const across = Math.min(a.right, b.right) - Math.max(a.left, b.left);
        const down = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
        const line = Math.min(a.bottom - a.top, b.bottom - b.top);
        if (across > 1 && down > 0.4 * line) found.push(`${where}: ${a.name} and ${b.name}`);
      }
    }
  }
  return found;
}

// After the program writes and waits, and after it ends, the caret's line
// or the status line is in the window, and the whole picture too, with no
// scrolling by hand; nothing is drawn over text at any scroll; and a
// pupil's scroll back up while the program waits is kept.
async function inView(url) {
  const windows = [[360, 740, true], [320, 568, true], [360, 420, true], [768, 1024, true], [1280, 800, false]];
  const standings = [];
  for (const [width, height, touch] of windows) {
    // Firefox's driver emulates no touch screen; the window's size is the same.
    const viewport = { width, height, ...(touch && chromium ? { isMobile: true, hasTouch: true } : {}) };
    const run = await open(url, { viewport });
    await run.waitForScreen([PROMPT]);
    let runs = 0;
    for (const size of [99, 15]) {
      const at = `${size} × ${size} at ${width} × ${height}`;
      const whole = (box, name, stand) => assert.ok(box.top >= 0 && box.bottom <= stand.height && box.left >= 0
        && box.left < stand.width, `${name} out of the window after ${at}: ${JSON.stringify(stand)}`);
      await run.type(String(size));
      await run.press('Enter');
      await run.waitForScreen([`${PROMPT}${size}`, ...star(size)]);
      let stand = await run.frame.evaluate(standing);
      whole(stand.caret, 'the caret\'s line', stand);
      assert.ok(stand.picture, `no picture after ${at}`);
      whole(stand.picture, 'the picture', stand);
      assert.ok(stand.picture.right <= stand.width, `the picture is cut at the side after ${at}`);
      if (size === 99) standings.push(`${width} × ${height}: the caret's line at ${stand.caret.top.toFixed(0)}–`
        + `${stand.caret.bottom.toFixed(0)} px, the picture at ${stand.picture.top.toFixed(0)}–${stand.picture.bottom.toFixed(0)} px, `
        + `scrolled ${stand.scrolled.toFixed(0)} px`);
      assert.deepEqual(await run.frame.evaluate(overlaps), [], `texts drawn over each other after ${at}`);

      // Scrolled back up to read, the page stays there while the program
      // waits: wait for the scroll to be drawn, then for a further moment.
      await run.frame.evaluate(() => scrollTo(0, 0));
      await run.frame.evaluate(settled);
      assert.equal(await run.frame.evaluate(() => scrollY), 0, `a scroll back up was undone after ${at}`);

      await run.press('Enter');
      await run.waitForStatuses(++runs);
      stand = await run.frame.evaluate(standing);
      whole(stand.status, 'the status line', stand);
      whole(stand.picture, 'the picture', stand);
      assert.deepEqual(await run.frame.evaluate(overlaps), [], `texts drawn over each other after ${at} ended`);
      await run.frame.evaluate(() => document.getElementById('again').click());
      await run.waitForScreen([PROMPT]);
    }
    await run.checkClean([url]);
  }
  return standings;
}

// The site archive in a folder deep in a web site.  In Chromium it is an
// app to install, with no error: a manifest with the name, a standalone
// display and icons of 192 and 512 pixels, and the app's address in the
// site's folder.  The worker keeps the page at the first visit, and an
// error the server answers later does not replace it: with the server
// gone, a reload is in the worker's hands and runs a whole dialogue, and so
// does a link to the page with a query.  A page changed on the server shows
// by the second load.
async function offline(url) {
  const run = await open(url);
  await run.waitForScreen([PROMPT]);
  await run.tab.evaluate(() => navigator.serviceWorker.ready);
  if (chromium) {
    const cdp = await run.tab.createCDPSession();
    assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
    const { errors, data } = await cdp.send('Page.getAppManifest');
    assert.deepEqual(errors, []);
    const manifest = JSON.parse(data);
    assert.equal(manifest.name, 'star-matrix');
    assert.equal(manifest.display, 'standalone');
    // Each icon's size as the browser decodes it.
    const sizes = await run.tab.evaluate((icons) => Promise.all(icons.map(async ({ src, purpose }) => {
      const image = new Image();
      image.src = src;
      await image.decode();
      return [image.naturalWidth, image.naturalHeight, purpose];
    })), manifest.icons);
    assert.ok(sizes.some(([w, h]) => w >= 192 && h === w) && sizes.some(([w, h]) => w >= 512 && h === w)
      && sizes.some(([w, , purpose]) => w >= 512 && purpose === 'maskable'), `icons of ${JSON.stringify(sizes)}`);
    const { appId } = await cdp.send('Page.getAppId');
    assert.ok(appId.startsWith(`http://127.0.0.1:${port}${SITE}`), `the app's address is ${appId}`);
    log(`the site is installable: ${manifest.name}, ${manifest.display}, icons ${JSON.stringify(sizes)}, at ${appId}`);
    await cdp.detach();
  }

  // Down for maintenance: the kept page is shown, and stays kept.  The
  // second load comes after the worker has had the first one's answer.
  site.failing = 503;
  for (let load = 1; load <= 2; ++load) {
    await run.tab.reload();
    await run.waitForScreen([PROMPT]);
    await until(() => site.failed === load, 'the worker did not ask the server');
  }
  site.failing = 0;

  await stopServer();
  try {
    for (const address of [url, `${url}?class=7b`]) {
      await run.tab.goto(address);
      await run.waitForScreen([PROMPT]);
      assert.ok(await run.tab.evaluate(() => navigator.serviceWorker.controller !== null), 'no worker controls the page');
      await run.type('5');
      await run.press('Enter');
      await run.waitForScreen([`${PROMPT}5`, ...STAR]);
      await run.press('Enter');
      assert.deepEqual(await run.waitForStatuses(1), [0], `with no network at ${address}`);
    }
  } finally {
    site.changed = true;
    await startServer();
  }
  const edition = () => run.tab.evaluate(() => document.querySelector('meta[name=edition]')?.content ?? null);
  const editions = [];
  for (let load = 0; load < 2; ++load) {
    await run.tab.reload();
    await run.waitForScreen([PROMPT]);
    editions.push(await edition());
  }
  assert.equal(editions[1], 'changed', `the loads after the change showed ${JSON.stringify(editions)}`);
  site.changed = false;
  log('a 503 from the server kept the page; with no server a reload and a link with a query ran the dialogue; '
    + `the page changed on the server showed at load ${editions.indexOf('changed') + 1}`);
  await run.checkClean([url, `${url}?class=7b`]);
}

const fileUrl = pathToFileURL(file).href;
const served = `http://127.0.0.1:${port}/star-matrix.html`;
try {
  await dialogue(fileUrl);
  await dialogue(served);
  await wide(fileUrl);
  for (const line of await inView(fileUrl)) log(`after a 99 × 99 run, ${line}`);
  const cells = await pictures(fileUrl, { width: 1280, height: 800 });
  log(`the picture's cells at 1280 px: ${JSON.stringify(cells)} px`);
  await offline(`http://127.0.0.1:${port}${SITE}`);

  if (chromium) {
    // Czech for a browser that asks for it first.
    {
      const run = await open(fileUrl, { language: 'cs-CZ' });
      await run.waitForScreen([PROMPT]);
      await checkWords(run.frame, 'cs');
      await run.type('1');
      await run.press('Enter');
      await run.tab.waitForSelector('#picture:not([hidden]) svg');
      assert.equal(await run.tab.$eval('#picture figcaption', (caption) => caption.textContent),
        'Obrázek vypsané matice 1 × 1');
      await run.checkClean([fileUrl]);
    }

    // The accessibility tree holds the screen's text a line each, and axe
    // finds nothing with the prompt waiting, after a 5 × 5 run and after a
    // 99 × 99 one.
    {
      const run = await open(fileUrl);
      await run.waitForScreen([PROMPT]);
      await run.tab.evaluate(axe.source);
      const axeCheck = async (when) => {
        const found = await run.tab.evaluate(() => window.axe.run(document, {
          runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22a', 'wcag22aa',
            'best-practice'] },
        }).then((results) => results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(', ')}`)));
        assert.deepEqual(found, [], `axe-core ${when}`);
        // Not only spaced out (which axe's target-size takes too): every
        // control shown is at least 24 × 24 CSS pixels.
        const small = await run.tab.evaluate(() => [...document.querySelectorAll('button, summary, input')]
          .map((control) => ({ id: control.id || control.tagName, box: control.getBoundingClientRect() }))
          .filter(({ box }) => box.width > 0 && (box.width < 24 || box.height < 24))
          .map(({ id, box }) => `${id} ${box.width} × ${box.height}`));
        assert.deepEqual(small, [], `controls under 24 × 24 ${when}`);
      };
      await axeCheck('with the prompt waiting');
      await run.type('5');
      await run.press('Enter');
      await run.waitForScreen([`${PROMPT}5`, ...STAR]);
      // The tree is brought up to date a moment after the screen changes.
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
      for (const deadline = Date.now() + PATIENCE; Date.now() < deadline && !shown.every((line) => texts.includes(line));) {
        await new Promise((resolve) => setTimeout(resolve, 100));
        texts = await tree();
      }
      assert.deepEqual(shown.filter((line) => !texts.includes(line)), [], 'lines missing from the accessibility tree');
      // New output is announced.
      assert.equal(await run.tab.$eval('#screen', (screen) => screen.getAttribute('role')), 'log');
      await run.press('Enter');
      await run.waitForStatuses(1);
      for (const scheme of ['light', 'dark']) {
        await run.tab.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
        await axeCheck(`after a 5 × 5 run, in the ${scheme} scheme`);
      }
      await run.tab.emulateMediaFeatures([]);
      await run.press('Enter');
      await run.waitForScreen([PROMPT]);
      await run.type('99');
      await run.press('Enter');
      await run.press('Enter');
      await run.waitForStatuses(2);
      await axeCheck('after a 99 × 99 run');
      log('axe-core found no violations of WCAG 2.2 A and AA, with the prompt waiting, after a 5 × 5 run in '
        + 'the light and the dark scheme and after a 99 × 99 run');
      await run.checkClean([fileUrl]);
    }

    // An ordinary window shows the dialogue and a 25 × 25 star whole, with
    // no scrolling of the page or the screen.
    {
      const run = await open(fileUrl, { viewport: { width: 1280, height: 800 } });
      await run.waitForScreen([PROMPT]);
      await run.type('25');
      await run.press('Enter');
      await run.waitForScreen([`${PROMPT}25`, ...star(25)]);
      const fit = await run.tab.evaluate(() => {
        const screen = document.getElementById('screen');
        const last = document.getElementById('current').previousElementSibling;
        return { sideways: screen.scrollWidth - screen.clientWidth, below: last.getBoundingClientRect().bottom - innerHeight,
          scrolled: scrollY };
      });
      assert.deepEqual(fit, { sideways: 0, below: Math.min(fit.below, 0), scrolled: 0 }, 'a 25 × 25 star does not fit 1280 × 800');
      await run.press('Enter');
      await run.waitForStatuses(1);
      await run.checkClean([fileUrl]);
    }

    // Phones and a tablet, with touch: the page never wider than the screen,
    // a tap on the prompt brings up the keyboard's field, and what an
    // on-screen keyboard sends (text with no key event, after a key of code
    // 229, or from a composition; Enter as a key event) reaches the program
    // once.  The End input button ends the input.
    for (const [width, height] of [[360, 740], [320, 640], [768, 1024]]) {
      const run = await open(fileUrl, { viewport: { width, height, isMobile: true, hasTouch: true } });
      const cdp = await run.tab.createCDPSession();
      const key = async (type, properties) => cdp.send('Input.dispatchKeyEvent', { type, ...properties });
      const enter = async () => {
        await key('keyDown', { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r' });
        await key('keyUp', { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13 });
      };
      const tap = async (selector) => {
        const box = await (await run.tab.$(selector)).boundingBox();
        await run.tab.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
      };
      const editable = () => run.tab.evaluate(() => {
        const active = document.activeElement;
        return active.matches('input:not([disabled]):not([readonly]), textarea, [contenteditable]');
      });
      await run.waitForScreen([PROMPT]);
      assert.ok(await run.pageWidth() <= width, `the page scrolls sideways at ${width} px`);
      await run.tab.evaluate(() => document.activeElement.blur());
      await tap('#tail');
      assert.ok(await editable(), `a tap on the prompt at ${width} px leaves no field to type in`);

      // Text alone, and a key of code 229 before it, as Android's keyboards send.
      await cdp.send('Input.insertText', { text: '4' });
      await enter();
      await key('keyDown', { key: 'Unidentified', windowsVirtualKeyCode: 229 });
      await cdp.send('Input.insertText', { text: '5' });
      await key('keyUp', { key: 'Unidentified', windowsVirtualKeyCode: 229 });
      await enter();
      await run.waitForScreen([`${PROMPT}4`, `${PROMPT}5`, ...STAR]);
      await enter();
      assert.deepEqual(await run.waitForStatuses(1), [0]);

      // A composition, then its text committed.
      await tap('#again');
      await run.waitForScreen([PROMPT]);
      for (const answer of ['4', '99']) {
        await cdp.send('Input.imeSetComposition', { text: answer, selectionStart: answer.length, selectionEnd: answer.length });
        await cdp.send('Input.insertText', { text: answer });
        await enter();
      }
      await run.frame.waitForFunction((last) => window.starMatrix.screen().at(-1) === last, { timeout: PATIENCE },
        star(99).at(-1));
      assert.deepEqual(await run.screen(), [`${PROMPT}4`, `${PROMPT}99`, ...star(99)]);
      assert.ok(await run.pageWidth() <= width, `the page scrolls sideways at ${width} px with a 99 × 99 star`);
      await enter();
      assert.deepEqual(await run.waitForStatuses(2), [0, 0]);

      // The keys a touch screen lacks: End input at the prompt.
      await tap('#again');
      await run.waitForScreen([PROMPT]);
      await tap('#eof');
      assert.deepEqual(await run.waitForStatuses(3), [0, 0, 1]);
      const report = await run.screen();
      assert.match(report[0].slice(PROMPT.length), REPORT);
      assert.deepEqual(report.slice(1), ['Read beyond end of file.']);
      await cdp.detach();
      await run.checkClean([fileUrl]);
    }
    log('phones and a tablet: no sideways scroll, a tap gives a field, every kind of keyboard input arrives once');

    // A pasted line of 1 MiB and of 8 MiB: spaces, then 5.  Each gives the
    // star, as the native program does for such a line.
    for (const mebibytes of [1, 8]) {
      const run = await open(fileUrl);
      await run.waitForScreen([PROMPT]);
      const started = Date.now();
      await run.paste(`${' '.repeat((mebibytes << 20) - 2)}5\n`);
      await run.tab.waitForFunction(() => window.starMatrix.screen().at(-1) === '  1  0  1  0  1',
        { timeout: 120000 });
      log(`a pasted line of ${mebibytes} MiB gave the star ${Date.now() - started} ms after the paste`);
      // The echo is the whole line, on one line of the screen.
      const [echo, ...printout] = (await run.screen()).slice(-7);
      assert.equal(echo, `${PROMPT}${' '.repeat((mebibytes << 20) - 2)}5`);
      assert.deepEqual(printout, STAR);
      await run.press('Enter');
      assert.deepEqual(await run.waitForStatuses(1), [0]);
      await run.checkClean([fileUrl]);
    }

    // A long line is shown in pieces, none of which splits a character of
    // two UTF-16 units, whatever falls at a piece's end.
    {
      const run = await open(fileUrl);
      await run.waitForScreen([PROMPT]);
      // The prompt is on the same line: a character of two units starts at
      // the 4,096th unit of the line, and again at the end of the next piece.
      const line = `${'x'.repeat(4095 - PROMPT.length)}\u{1F600}${'y'.repeat(4093)}\u{1F600}z`;
      await run.paste(`${line}\n`);
      await run.waitForScreen([`${PROMPT}${line}`, PROMPT]);
      const pieces = await run.tab.$$eval('.piece', (all) => all.map((piece) => piece.textContent.isWellFormed()));
      assert.deepEqual(pieces, [true, true, true]);
      await run.checkClean([fileUrl]);
    }

    // The picture on phones, with touch, and under a contrast theme's
    // forced colours.
    for (const width of [360, 320]) {
      const cells = await pictures(fileUrl, { width, height: 2 * width, isMobile: true, hasTouch: true });
      log(`the picture's cells at ${width} px with touch: ${JSON.stringify(cells)} px`);
    }
    await pictures(fileUrl, { width: 1280, height: 800 }, [{ name: 'forced-colors', value: 'active' }]);
    log('the picture reads right under forced colours');

    // On paper, A4 and US Letter: every row of a 99 × 99 star whole in the
    // PDF's text, dark on white even from the dark scheme, and none of the
    // controls.
    {
      const run = await open(fileUrl, { viewport: { width: 1280, height: 800 } });
      await run.tab.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
      await run.waitForScreen([PROMPT]);
      await run.type('99');
      await run.press('Enter');
      await run.frame.waitForSelector('#picture:not([hidden]) svg', { timeout: PATIENCE });
      await run.press('Enter');
      await run.waitForStatuses(1);
      for (const format of ['A4', 'Letter']) {
        const { text, cells, missing } = await printed(run.tab, format);
        assert.deepEqual(missing(star(99)), [], `rows not whole on ${format}`);
        for (const control of ['End input', 'Save', 'Run again', 'Licences', 'Type after the prompt']) {
          assert.ok(!text.includes(control), `"${control}" on ${format}`);
        }
        // How wide the rows are on paper, from where the PDF puts each cell.
        const [left, right] = [Math.min(...cells.map((cell) => cell.left)), Math.max(...cells.map((cell) => cell.right))];
        const pitch = (right - left) / (3 * 98 + 1);
        log(`a 99 × 99 row on ${format}: ${((right - left) * 25.4 / 72).toFixed(0)} mm from its first digit to its last, `
          + `${pitch.toFixed(2)} pt a character`);
      }
      // puppeteer's emulateMediaType would drop the dark scheme.
      await (await run.tab.createCDPSession()).send('Emulation.setEmulatedMedia',
        { media: 'print', features: [{ name: 'prefers-color-scheme', value: 'dark' }] });
      const paper = await run.tab.evaluate(() => {
        const row = document.getElementById('current').previousElementSibling;
        const shown = [...document.querySelectorAll('button, input, summary, p[data-words]')]
          .filter((element) => element.getClientRects().length > 0).map((element) => element.id || element.tagName);
        return { color: getComputedStyle(row).color, ground: getComputedStyle(document.body).backgroundColor,
          font: getComputedStyle(document.getElementById('screen')).fontSize, shown,
          picture: document.querySelector('#picture svg').getBoundingClientRect().width };
      });
      const luminance = (css) => {
        const [r, g, b] = css.match(/\d+/g).slice(0, 3).map((value) => {
          const c = value / 255;
          return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
        });
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
      };
      const contrast = (luminance(paper.ground) + 0.05) / (luminance(paper.color) + 0.05);
      assert.equal(paper.ground, 'rgb(255, 255, 255)');
      assert.ok(contrast >= 4.5, `the rows' contrast on paper is ${contrast}`);
      assert.deepEqual(paper.shown, [], 'controls on paper');
      assert.ok(paper.picture > 0, 'no picture on paper');
      log(`on paper the rows are ${paper.color} on white, contrast ${contrast.toFixed(1)}`);
      await run.checkClean([fileUrl]);
    }

    // Keys pressed as the page starts, before the caret comes to the line,
    // go to it: the page's timers, which bring the caret, are held until
    // the keys are in.
    {
      const tab = await browser.newPage();
      await tab.evaluateOnNewDocument(() => {
        const held = [];
        const later = setTimeout;
        window.setTimeout = (callback) => held.push(callback);
        window.releaseTimers = () => {
          window.setTimeout = later;
          for (const callback of held) later(callback);
        };
      });
      await tab.goto(fileUrl);
      await tab.waitForFunction((prompt) => window.starMatrix?.screen()[0] === prompt, { timeout: PATIENCE }, PROMPT);
      assert.notEqual(await tab.evaluate(() => document.activeElement?.id), 'line');
      await tab.keyboard.type('3');
      await tab.keyboard.press('Enter');
      const expected = [`${PROMPT}3`, ...star(3)];
      await tab.waitForFunction((expected) => JSON.stringify(window.starMatrix.screen()) === expected,
        { timeout: 5000 }, JSON.stringify(expected))
        .catch(async () => assert.deepEqual(await tab.evaluate(() => window.starMatrix.screen()), expected));
      await tab.evaluate(() => window.releaseTimers());
      await tab.close();
    }

    // A pasted line of many thousand characters wraps on paper, and the
    // rows keep the size the widest matrix gets: every row of a 15 × 15
    // star whole, its characters no narrower than those of a 99 × 99 row.
    {
      const run = await open(fileUrl, { viewport: { width: 1280, height: 800 } });
      await run.waitForScreen([PROMPT]);
      await run.paste(`${'x'.repeat(6000)}\n15\n\n`);
      await run.waitForStatuses(1);
      const { cells, missing } = await printed(run.tab, 'A4');
      // The paste's lines are echoed before the program's second prompt,
      // which the heading follows on its line.
      assert.deepEqual(missing(star(15).slice(1)), [], 'rows not whole after a long line');
      const row = cells.filter((cell) => cell.top === cells[0].top);
      const pitch = (row.at(-1).right - row[0].left) / (3 * 14 + 1);
      log(`after a pasted line of 6,000 characters, a 15 × 15 row on A4 has ${pitch.toFixed(2)} pt a character`);
      assert.equal(row.length, 15);
      assert.ok(pitch >= 1.5, `the rows shrank to ${pitch} pt a character on paper`);
      await run.checkClean([fileUrl]);
    }

    // Save gives the screen's text as star-matrix.txt, from the disk, a
    // server and a frame: the answers after their prompts, CR LF after
    // each line.
    {
      const cdp = await browser.target().createCDPSession();
      const expected = `${PROMPT}4\r\n${PROMPT}5\r\n${STAR.map((line) => `${line}\r\n`).join('')}`;
      const frameUrl = `http://127.0.0.1:${port}/frame.html?src=${encodeURIComponent(`http://localhost:${port}/star-matrix.html`)}`;
      for (const [url, framed] of [[fileUrl, false], [served, false], [frameUrl, true]]) {
        const folder = mkdtempSync(join(tmpdir(), 'star-matrix-save-'));
        try {
          await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
          const run = await open(url, { framed });
          await run.waitForScreen([PROMPT]);
          await run.frame.focus('#line');
          for (const answer of ['4', '5', '']) {
            await run.type(answer);
            await run.press('Enter');
          }
          await run.waitForStatuses(1);
          await run.frame.click('#save');
          const saved = join(folder, 'star-matrix.txt');
          await until(() => existsSync(saved), `nothing saved from ${url}`);
          assert.equal(readFileSync(saved, 'latin1'), expected, `saved from ${url}`);
          await run.checkClean(framed ? [url, `http://localhost:${port}/star-matrix.html`] : [url]);
        } finally {
          rmSync(folder, { recursive: true });
        }
      }
      await cdp.detach();
      log('Save gave the dialogue byte for byte from the disk, a server and a frame');
    }

    // In a frame of another site.
    {
      const inner = `http://localhost:${port}/star-matrix.html`;
      const outer = `http://127.0.0.1:${port}/frame.html?src=${encodeURIComponent(inner)}`;
      const run = await open(outer, { framed: true });
      await run.waitForScreen([PROMPT]);
      await run.frame.focus('#line');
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

    // Without JavaScript the page says what it needs, in both languages,
    // and holds its English words as the script finds them.
    {
      const tab = await browser.newPage();
      await tab.setJavaScriptEnabled(false);
      await tab.goto(fileUrl);
      const text = await tab.$eval('body', (body) => body.innerText);
      assert.match(text, /The program runs only with JavaScript on/);
      assert.match(text, /Program běží jen se zapnutým JavaScriptem/);
      await checkWords(tab.mainFrame(), 'en');
      await tab.close();
    }
  }
  assert.deepEqual(unknown, [], 'what the server was asked for besides the page');
  log('passed');
} finally {
  await browser.close();
  server.close();
  rmSync(siteFolder, { recursive: true });
}
