// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Debian's Chromium or Firefox, headless, driven by puppeteer-core (Firefox
// over WebDriver BiDi), behind the tabs' small interface (tabs.mjs).  Each
// tab records what it asks for, its errors and the content policy's
// refusals, for its check when its test ends.
import assert from 'node:assert/strict';
import puppeteer from 'puppeteer-core';
import { PATIENCE } from './patience.mjs';

// Keeps Chromium from calling out to Google's services, which a closed
// network refuses; as root it cannot start in its sandbox.
const CHROMIUM_ARGS = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])];

export function launchChromium() {
  return puppeteer.launch({ browser: 'chrome', executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_ARGS });
}

export async function launchPuppeteer(engine) {
  const browser = engine === 'chromium' ? await launchChromium()
    : await puppeteer.launch({ browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true });
  return {
    browser,
    close: () => browser.close(),
    // A new tab on url.  language: the browser's first language; viewport:
    // puppeteer's; javaScript: false to turn it off; beforeDocument: a
    // function run in each document before the page's own script; framed:
    // the page is in the iframe of the page at url.
    async open(url, { language = 'en-GB', viewport, javaScript = true, beforeDocument, framed = false } = {}) {
      const tab = await browser.newPage();
      if (viewport) await tab.setViewport(viewport);
      if (!javaScript) await tab.setJavaScriptEnabled(false);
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
      if (beforeDocument) await tab.evaluateOnNewDocument(beforeDocument);
      const own = [];
      let frame;
      const goto = async (address) => {
        own.push(address);
        await tab.goto(address);
        frame = tab.mainFrame();
        if (framed) {
          await tab.waitForSelector('iframe');
          frame = await (await tab.$('iframe')).contentFrame();
          own.push(frame.url());
        }
      };
      await goto(url);
      return {
        tab,
        get frame() {
          return frame;
        },
        goto,
        reload: () => tab.reload(),
        evaluate: (code, ...values) => frame.evaluate(code, ...values),
        waitFor: (code, ...values) => frame.waitForFunction(code, { timeout: PATIENCE }, ...values),
        async press(key, modifier) {
          if (modifier) await tab.keyboard.down(modifier);
          await tab.keyboard.press(key);
          if (modifier) await tab.keyboard.up(modifier);
        },
        type: (text) => tab.keyboard.type(text, { delay: 20 }),
        click: (selector) => frame.click(selector),
        focus: (selector) => frame.focus(selector),
        // The element as the window shows it: the driver's own scroll into
        // view, or its capture beyond the window, which resizes the view and
        // so moves a focused field to the middle on a phone, would hide
        // where the page left it.
        async shot(selector) {
          const element = await frame.$(selector);
          return { png: Buffer.from(await element.screenshot({ scrollIntoView: false, captureBeyondViewport: false })) };
        },
        // No request but the page's own (Firefox tells of none for a file),
        // no error and nothing refused.
        async check() {
          assert.deepEqual(requests.filter((address) => !own.includes(address) && !address.startsWith('data:')), [],
            'requests beyond the page');
          assert.deepEqual(errors, [], 'errors in the page');
          if (javaScript) assert.deepEqual(await tab.evaluate(() => window.refusals), [], 'refused by the policy');
        },
        close: () => tab.close(),
      };
    },
  };
}
