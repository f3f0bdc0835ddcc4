// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// What every browser test of the page shares: the engine it runs in, the
// test server, and the tabs it opens, each checked as its test ends.
//
//   node CONCERN_test.mjs chromium|firefox|webkit
//
// with STAR_MATRIX_PAGE naming the page and STAR_MATRIX_SITE the site
// archive (and, for WebKit, what webkit-driver.mjs names, under xvfb-run).
//
// pageTest(name, engines, body) is a named test for those of the engines
// that run it; body gets { open, server, browser, log }.  open(url, options)
// opens a tab (see the drivers for the options), which is closed when the
// test ends; a test that passes has each of its tabs checked first: no
// request but the page's own, no error and nothing that the content policy
// refused, where the engine's driver tells of them, and nothing asked of
// the server that it does not have.
import { before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { pathToFileURL } from 'node:url';
import { launchPuppeteer } from './puppeteer-driver.mjs';
import { launchWebKit } from './webkit-driver.mjs';
import { startServer } from './server.mjs';

export const ENGINE = process.argv[2];
export const ALL = ['chromium', 'firefox', 'webkit'];
// The engines that puppeteer drives, whose tabs tell all the checks need.
export const PUPPETEER = ['chromium', 'firefox'];
export const CHROMIUM = ['chromium'];
assert.ok(ALL.includes(ENGINE), `no engine ${ENGINE}: chromium, firefox or webkit`);
export const fileUrl = pathToFileURL(process.env.STAR_MATRIX_PAGE).href;

let engine;
let server;
before(async () => {
  server = await startServer(process.env.STAR_MATRIX_PAGE, process.env.STAR_MATRIX_SITE);
  engine = ENGINE === 'webkit' ? await launchWebKit() : await launchPuppeteer(ENGINE);
});
after(async () => {
  await engine?.close();
  await server?.close();
});

export function pageTest(name, engines, body) {
  if (!engines.includes(ENGINE)) return;
  test(name, async (t) => {
    const tabs = [];
    const asked = server.unknown.length;
    const open = async (url, options) => {
      const tab = withProgram(await engine.open(url, options));
      tabs.push(tab);
      return tab;
    };
    try {
      await body({ open, server, browser: engine.browser, log: (text) => t.diagnostic(text) });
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
