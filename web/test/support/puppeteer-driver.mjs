// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Debian's Chromium or Firefox, headless, driven by puppeteer-core (Firefox
// over WebDriver BiDi), behind the harness's tabs (tabs.mjs).  Each tab
// records what it asks for, its errors and the content policy's refusals,
// for its check when its test ends.
import assert from 'node:assert/strict';
import { PATIENCE } from './patience.mjs';

// Loaded by the first launch, as a file with nothing to run has no need
// of it.
const puppeteer = async () => (await import('puppeteer-core')).default;

// The steps of tabs.mjs's STEPS each engine takes here.  What Chromium
// takes alone goes through its own protocol, which puppeteer does not
// carry to Firefox, or, for JavaScript off, through a command of WebDriver
// BiDi (emulation.setScriptingEnabled) that Firefox does not know.
export const PUPPETEER_STEPS = {
  chromium: ['viewport', 'touch', 'media', 'pointer', 'softKeyboard', 'accessibilityTree',
    'pdf', 'downloads', 'appManifest', 'language', 'noJavaScript', 'beforeDocument', 'framed'],
  firefox: ['viewport', 'pointer', 'pdf', 'language', 'beforeDocument', 'framed'],
};

// Keeps Chromium from calling out to Google's services, which a closed
// network refuses; as root it cannot start in its sandbox.
const CHROMIUM_ARGS = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])];

export async function launchChromium() {
  return (await puppeteer()).launch({ browser: 'chrome', executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_ARGS });
}

// The on-screen keyboard's input, as Chromium's protocol gives it: text
// with no key event; text after a key of code 229, as Android's keyboards
// send; a composition, then its text committed; Enter as a key event.
function softKeyboard(send) {
  const key = (type, properties) => send('Input.dispatchKeyEvent', { type, ...properties });
  return {
    text: (text) => send('Input.insertText', { text }),
    async android(text) {
      await key('keyDown', { key: 'Unidentified', windowsVirtualKeyCode: 229 });
      await send('Input.insertText', { text });
      await key('keyUp', { key: 'Unidentified', windowsVirtualKeyCode: 229 });
    },
    async compose(text) {
      await send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
      await send('Input.insertText', { text });
    },
    async enter() {
      await key('keyDown', { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r' });
      await key('keyUp', { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13 });
    },
  };
}

// The texts of an accessibility tree's static text, in its order.
function staticTexts(node, texts = []) {
  if (node.role === 'StaticText') texts.push(node.name);
  for (const child of node.children ?? []) staticTexts(child, texts);
  return texts;
}

export async function launchPuppeteer(engine) {
  const browser = engine === 'chromium' ? await launchChromium()
    : await (await puppeteer()).launch({ browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true });
  const steps = PUPPETEER_STEPS[engine];
  return {
    close: () => browser.close(),
    async open(url, { viewport, touch = false, language = 'en-GB', javaScript = true, beforeDocument, framed = false,
      downloads } = {}) {
      // Kept while the tab is open: the browser forgets the folder when
      // the session that gave it ends.
      const downloading = downloads && await browser.target().createCDPSession();
      await downloading?.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
      const tab = await browser.newPage();
      if (viewport || touch) {
        await tab.setViewport({ width: 800, height: 600, ...viewport, ...(touch ? { isMobile: true, hasTouch: true } : {}) });
      }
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
      // Chromium's protocol for the tab, opened at its first use.
      let cdp;
      const send = async (method, parameters) => (cdp ??= await tab.createCDPSession()).send(method, parameters);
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
      // A point in the frame's viewport, in the tab's.
      const inTab = async ({ x, y }) => {
        if (!framed) return { x, y };
        const box = await (await tab.$('iframe')).boundingBox();
        return { x: box.x + x, y: box.y + y };
      };
      const run = {
        goto,
        reload: () => tab.reload(),
        evaluate: (code, ...values) => frame.evaluate(code, ...values),
        waitFor: (code, ...values) => frame.waitForFunction(code, { timeout: PATIENCE }, ...values),
        addScript: (text) => frame.evaluate(text),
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
        async close() {
          await cdp?.detach();
          await tab.close();
          await downloading?.detach();
        },
      };
      const more = {
        pointer: {
          async drag(from, to) {
            const [start, end] = [await inTab(from), await inTab(to)];
            await tab.mouse.move(start.x, start.y);
            await tab.mouse.down();
            await tab.mouse.move(end.x, end.y, { steps: 5 });
            await tab.mouse.up();
          },
          async clickAt(point) {
            const { x, y } = await inTab(point);
            await tab.mouse.click(x, y);
          },
        },
        touch: {
          async tap(selector) {
            const box = await (await frame.$(selector)).boundingBox();
            await tab.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
          },
        },
        // puppeteer's emulateMediaFeatures knows no forced-colors, and its
        // emulateMediaType would drop the features.
        media: {
          media: ({ scheme, forcedColors = false, print = false } = {}) => send(
            'Emulation.setEmulatedMedia', { media: print ? 'print' : '', features: [
              ...(scheme ? [{ name: 'prefers-color-scheme', value: scheme }] : []),
              ...(forcedColors ? [{ name: 'forced-colors', value: 'active' }] : [])] }),
        },
        softKeyboard: { softKeyboard: softKeyboard(send) },
        // The tree is brought up to date a moment after the page changes.
        accessibilityTree: {
          accessibleTexts: async () => staticTexts(await tab.accessibility.snapshot({ interestingOnly: false })),
        },
        pdf: {
          pdf: async (format) => Buffer.from(await tab.pdf({ format })),
        },
        appManifest: {
          // The installability errors, the manifest's errors, the manifest
          // as the browser parsed it, and the app's id.
          async appManifest() {
            const { installabilityErrors } = await send('Page.getInstallabilityErrors');
            const { errors, data } = await send('Page.getAppManifest');
            const { appId } = await send('Page.getAppId');
            return { installabilityErrors, errors, manifest: JSON.parse(data), appId };
          },
        },
      };
      for (const [step, methods] of Object.entries(more)) {
        if (steps.includes(step)) Object.defineProperties(run, Object.getOwnPropertyDescriptors(methods));
      }
      return run;
    },
  };
}
