// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// WebKitGTK, the engine of Safari: its MiniBrowser driven through
// WebKitWebDriver by selenium-webdriver, under an X server (xvfb-run),
// behind the tabs' small interface (tabs.mjs).  STAR_MATRIX_WEBKIT_DRIVER
// and STAR_MATRIX_MINIBROWSER name the two programs.  Its one window serves
// each test in turn, and its driver tells nothing of a page's requests,
// errors or the content policy's refusals, so a tab's check has nothing to
// read.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { once } from 'node:events';
import { Builder, By, Key } from 'selenium-webdriver';
import { PATIENCE } from './patience.mjs';

const KEYS = { Enter: Key.ENTER, Backspace: Key.BACK_SPACE, Tab: Key.TAB, ArrowRight: Key.ARROW_RIGHT,
  Shift: Key.SHIFT, Control: Key.CONTROL };
// The window of the other engines' ordinary tab.
const WINDOW = { width: 1280, height: 800 };
const FAILED = 'star-matrix test: failed in the page';

export async function launchWebKit() {
  // A port that is free now, for the driver to listen on.
  const probe = createServer().listen(0, '127.0.0.1');
  await once(probe, 'listening');
  const { port } = probe.address();
  probe.close();
  const driverProcess = spawn(process.env.STAR_MATRIX_WEBKIT_DRIVER, [`--port=${port}`], { stdio: 'ignore' });
  const capabilities = {
    browserName: 'MiniBrowser',
    'webkitgtk:browserOptions': { binary: process.env.STAR_MATRIX_MINIBROWSER, args: ['--automation'] },
  };
  let driver;
  try {
    // The driver takes a moment to listen.
    for (let tries = 0; !driver; ++tries) {
      try {
        driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(capabilities).build();
      } catch (error) {
        if (tries === 50) throw error;
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    }
  } catch (error) {
    driverProcess.kill();
    throw error;
  }

  // Runs code(...values) in the page and gives back what it returns or
  // resolves to.
  const evaluate = async (code, ...values) => {
    const result = await driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${code}).apply(null, Array.prototype.slice.call(arguments, 0, -1)))
        .then(done, (error) => done({ '${FAILED}': String(error && error.stack || error) }));`, ...values);
    if (result && typeof result === 'object' && FAILED in result) throw new Error(result[FAILED]);
    return result;
  };
  return {
    close: async () => {
      await driver.quit();
      driverProcess.kill();
    },
    async open(url, { viewport = WINDOW } = {}) {
      await driver.manage().window().setRect({ width: viewport.width, height: viewport.height });
      await driver.get(url);
      return {
        driver,
        goto: (address) => driver.get(address),
        reload: () => driver.navigate().refresh(),
        evaluate,
        waitFor: (code, ...values) => driver.wait(() => evaluate(code, ...values), PATIENCE),
        async press(key, modifier) {
          const keys = driver.actions();
          if (modifier) keys.keyDown(KEYS[modifier]);
          keys.sendKeys(KEYS[key] ?? key);
          if (modifier) keys.keyUp(KEYS[modifier]);
          await keys.perform();
        },
        type: (text) => driver.actions().sendKeys(text).perform(),
        click: async (selector) => (await driver.findElement(By.css(selector))).click(),
        focus: (selector) => evaluate((selector) => document.querySelector(selector).focus(), selector),
        // The window as shown, and the element's place in it: WebKitGTK's
        // driver gave a shot of an element alone in black and white.  Taken
        // once the page has drawn.
        async shot(selector) {
          const area = await evaluate(async (selector) => {
            await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
            const box = document.querySelector(selector).getBoundingClientRect();
            return { left: Math.round(box.left), top: Math.round(box.top), width: Math.round(box.width),
              height: Math.round(box.height) };
          }, selector);
          return { png: Buffer.from(await driver.takeScreenshot(), 'base64'), area };
        },
        check: async () => {},
        close: async () => {},
      };
    },
  };
}
