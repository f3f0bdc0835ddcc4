// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The one harness of the browser tests: the engine a test file runs in, the
// test server, and the tabs it opens, each checked as its test ends.
//
//   node CONCERN_test.mjs chromium|firefox|webkit
//
// with STAR_MATRIX_PAGE naming the page and STAR_MATRIX_SITE the site
// archive (and, for WebKit, the programs webkit-driver.mjs names).
//
// pageTest(name, needs, body, engines) is a named test for every engine,
// or those of engines.  needs lists the steps of STEPS that it takes
// beyond the common ones; in an engine whose driver cannot take one of
// them, or that engines leaves out, it is reported as skipped, with the
// step or the engines it runs in.  body gets { open, server, log }.
// open(url, options) opens a tab, which is closed when the test ends; a
// test that passes has each of its tabs checked first: no request but the
// page's own, no error and nothing that the content policy refused, where
// the engine's driver tells of them, and nothing asked of the server that
// it does not have.
// A file none of whose tests runs in the engine ends with status 77, which
// CTest reports as a skip.
//
// The options of open: viewport { width, height } (a driver without the
// step viewport sizes the window, which holds the page's viewport and its
// own bars), and, each a step, touch: true, language (the browser's first
// language), javaScript: false, beforeDocument (a function run in each
// document before the page's own script), framed (the page is in the
// iframe of the page at url, and the tab's steps act in it) and downloads
// (a folder that keeps what the page gives to download).
//
// A tab's common steps: goto(url), reload(), evaluate(code, ...values) (code
// a function, run in the page, given the values; what it returns or
// resolves to), waitFor(code, ...values) (until that is true),
// addScript(text), press(key, modifier) (key as a key's name or a
// KeyboardEvent code, modifier Shift or Control), type(text),
// click(selector), focus(selector), shot(selector) ({ png, area }: a
// screenshot that holds the element, area where in it the element is when
// it is not all of it), and those of the program's screen below.  The
// steps of STEPS add theirs.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { pathToFileURL } from 'node:url';
import { PUPPETEER_STEPS, launchPuppeteer } from './puppeteer-driver.mjs';
import { WEBKIT_STEPS, launchWebKit } from './webkit-driver.mjs';
import { startServer } from './server.mjs';

// What a test may need of a driver, and the skip's words for an engine
// whose driver cannot.
export const STEPS = {
  viewport: 'give the page a viewport of the size asked',
  touch: 'emulate a touch screen (open with touch, tap(selector))',
  media: 'emulate media features (media({ scheme, forcedColors, print }))',
  pointer: 'move the mouse to a point (drag(from, to), clickAt(point))',
  softKeyboard: 'send what an on-screen keyboard sends (softKeyboard.text, .android, .compose, .enter)',
  accessibilityTree: 'read the accessibility tree (accessibleTexts())',
  pdf: 'print to PDF (pdf(format))',
  downloads: 'keep downloads in a folder (open with downloads: folder)',
  appManifest: 'tell what makes an app installable (appManifest())',
  language: 'choose the browser\'s language',
  noJavaScript: 'turn JavaScript off',
  beforeDocument: 'run a script before the document',
  framed: 'drive a page in a frame',
};

export const ENGINE = process.argv[2];
export const ENGINES = ['chromium', 'firefox', 'webkit'];
// For a test that every engine's driver could take, run in Chromium alone
// to hold the time of the page's tests, as each file an engine runs costs
// it a start of the browser.
export const CHROMIUM = ['chromium'];
const ENGINE_STEPS = { ...PUPPETEER_STEPS, webkit: WEBKIT_STEPS };
assert.ok(ENGINE in ENGINE_STEPS, `no engine ${ENGINE}: chromium, firefox or webkit`);
// Whether this engine's driver can take step.
export const can = (step) => {
  assert.ok(step in STEPS, `no step ${step}`);
  return ENGINE_STEPS[ENGINE].includes(step);
};
export const fileUrl = pathToFileURL(process.env.STAR_MATRIX_PAGE).href;

// The server and the engine, started by the first test that runs.
let started;
let runs = 0;
const start = async () => {
  const server = await startServer(process.env.STAR_MATRIX_PAGE, process.env.STAR_MATRIX_SITE);
  try {
    return { server, engine: ENGINE === 'webkit' ? await launchWebKit() : await launchPuppeteer(ENGINE) };
  } catch (error) {
    await server.close();
    throw error;
  }
};
after(async () => {
  if (!runs) {
    console.log(`no test of this file runs in ${ENGINE}`);
    process.exitCode = 77;
    return;
  }
  if (!started) return;
  const { server, engine } = await started;
  await engine.close();
  await server.close();
});

export function pageTest(name, needs, body, engines = ENGINES) {
  const missing = needs.filter((step) => !can(step));
  if (missing.length) {
    test(name, { skip: `${ENGINE}'s driver cannot ${missing.map((step) => STEPS[step]).join(', or ')}` }, () => {});
    return;
  }
  if (!engines.includes(ENGINE)) {
    test(name, { skip: `run in ${engines.join(' and ')} alone` }, () => {});
    return;
  }
  ++runs;
  test(name, async (t) => {
    const { server, engine } = await (started ??= start());
    const tabs = [];
    const asked = server.unknown.length;
    const open = async (url, options = {}) => {
      for (const [option, step] of [['touch', 'touch'], ['language', 'language'], ['javaScript', 'noJavaScript'],
        ['beforeDocument', 'beforeDocument'], ['framed', 'framed'], ['downloads', 'downloads']]) {
        if (option in options) assert.ok(can(step), `open with ${option}, a step ${ENGINE}'s driver cannot take: name ${step} in the test's needs`);
      }
      const tab = withProgram(await engine.open(url, options));
      tabs.push(tab);
      return tab;
    };
    try {
      await body({ open, server, log: (text) => t.diagnostic(text) });
      for (const tab of tabs) await tab.check();
      assert.deepEqual(server.unknown.slice(asked), [], 'what the server was asked for besides the page');
    } finally {
      for (const tab of tabs) await tab.close();
    }
  });
}

// A paste into the field, as the browser gives one from the clipboard.
// Firefox gives a paste event that a page makes itself an empty copy of the
// data, so there the data is put on the event itself.
function paste(text) {
  const pasted = new DataTransfer();
  pasted.setData('text/plain', text);
  const event = new ClipboardEvent('paste', { clipboardData: pasted, bubbles: true, cancelable: true });
  if (event.clipboardData.getData('text/plain') !== text) Object.defineProperty(event, 'clipboardData', { value: pasted });
  document.getElementById('line').dispatchEvent(event);
}

// A tab with the reads and waits of the program's screen and its runs.
function withProgram(tab) {
  const screen = () => tab.evaluate(() => window.starMatrix?.screen());
  const statuses = () => tab.evaluate(() => window.starMatrix?.statuses);
  return Object.assign(tab, {
    screen,
    statuses,
    async waitForScreen(lines) {
      await tab.waitFor((expected) => JSON.stringify(window.starMatrix?.screen()) === JSON.stringify(expected), lines)
        .catch(async () => assert.deepEqual(await screen(), lines));
    },
    // Until the screen's last line is last, as a 99 × 99 star takes.
    waitForLast: (last) => tab.waitFor((last) => window.starMatrix?.screen().at(-1) === last, last),
    // Until count runs have ended; their exit statuses.
    async waitForStatuses(count) {
      await tab.waitFor((count) => window.starMatrix?.statuses.length === count, count);
      return statuses();
    },
    focused: () => tab.evaluate(() => document.activeElement?.id || document.activeElement?.className),
    text: (selector) => tab.evaluate((selector) => document.querySelector(selector).textContent, selector),
    paste: (text) => tab.evaluate(paste, text),
    // The page's own width, which only a screen of its own may exceed.
    pageWidth: () => tab.evaluate(() => document.documentElement.scrollWidth),
  });
}
