// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// WebKitGTK, the engine of Safari: its MiniBrowser driven through
// WebKitWebDriver by selenium-webdriver, on an X server of its own (Xvfb),
// behind the harness's tabs (tabs.mjs).  STAR_MATRIX_WEBKIT_DRIVER,
// STAR_MATRIX_MINIBROWSER and STAR_MATRIX_XVFB name the three programs.
// Each test file starts its own, so that several run at once.  Its one
// window serves each test in turn, and its driver tells nothing of a
// page's requests, errors or the content policy's refusals, so a tab's
// check has nothing to read.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { once } from 'node:events';
import { PATIENCE } from './patience.mjs';

// The steps of tabs.mjs's STEPS it takes.
export const WEBKIT_STEPS = ['pointer'];

// Keys by their names and KeyboardEvent codes, with selenium's Key.
const keysOf = (Key) => ({ Enter: Key.ENTER, Backspace: Key.BACK_SPACE, Tab: Key.TAB, ArrowRight: Key.ARROW_RIGHT,
  Shift: Key.SHIFT, Control: Key.CONTROL, KeyD: 'd', KeyZ: 'z' });
// The window of the other engines' ordinary tab.
const WINDOW = { width: 1280, height: 800 };
const FAILED = 'star-matrix test: failed in the page';

// Ends child when this process ends, however it ends but killed, as
// nothing else would; returns what ends it now.
function endedWithUs(child) {
  const stop = () => child.kill();
  process.on('exit', stop);
  return stop;
}

// An X server on the first display that is free, which the server itself
// chooses and tells once it is ready for clients; xvfb-run's choice, made
// before its server starts, can be another's too.  Its screen is
// xvfb-run's, which holds WINDOW.
async function startX() {
  const server = spawn(process.env.STAR_MATRIX_XVFB, ['-displayfd', '3', '-nolisten', 'tcp', '-screen', '0', '1280x1024x24'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const stop = endedWithUs(server);
  // A server that tells nothing within PATIENCE is ended, which ends the read.
  const late = setTimeout(stop, PATIENCE);
  let told = '';
  for await (const chunk of server.stdio[3]) {
    told += chunk;
    if (told.includes('\n')) break;
  }
  clearTimeout(late);
  if (!/^\d+\n/.test(told)) {
    stop();
    throw new Error('Xvfb started no display');
  }
  return { display: `:${told.trim()}`, stop };
}

// WebKitWebDriver on a port that was free a moment before; were another
// driver to take it first, this one ends, and is started again on another.
async function startDriver(display, Builder) {
  for (let tries = 0; ; ++tries) {
    const probe = createServer().listen(0, '127.0.0.1');
    await once(probe, 'listening');
    const { port } = probe.address();
    probe.close();
    const driverProcess = spawn(process.env.STAR_MATRIX_WEBKIT_DRIVER, [`--port=${port}`],
      { stdio: 'ignore', env: { ...process.env, DISPLAY: display } });
    const stop = endedWithUs(driverProcess);
    const capabilities = {
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': { binary: process.env.STAR_MATRIX_MINIBROWSER, args: ['--automation'] },
    };
    // The driver takes a moment to listen.
    for (let waits = 0; driverProcess.exitCode === null && driverProcess.signalCode === null; ++waits) {
      try {
        const driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(capabilities).build();
        return { driver, stop };
      } catch (error) {
        if (waits === 50) {
          stop();
          throw error;
        }
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    }
    if (tries === 3) throw new Error(`WebKitWebDriver ended with status ${driverProcess.exitCode}`);
  }
}

export async function launchWebKit() {
  // Loaded here, as a file with nothing to run has no need of it.
  const { Builder, By, Key } = await import('selenium-webdriver');
  const { Origin } = await import('selenium-webdriver/lib/input.js');
  const KEYS = keysOf(Key);
  const x = await startX();
  let started;
  try {
    started = await startDriver(x.display, Builder);
  } catch (error) {
    x.stop();
    throw error;
  }
  const { driver } = started;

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
      started.stop();
      x.stop();
    },
    async open(url, { viewport = WINDOW } = {}) {
      await driver.manage().window().setRect({ width: viewport.width, height: viewport.height });
      await driver.get(url);
      // The pointer at a point of the viewport, in whole pixels.
      const at = ({ x, y }) => ({ x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT });
      return {
        goto: (address) => driver.get(address),
        reload: () => driver.navigate().refresh(),
        evaluate,
        waitFor: (code, ...values) => driver.wait(() => evaluate(code, ...values), PATIENCE),
        addScript: (text) => driver.executeScript(text),
        drag: (from, to) => driver.actions().move(at(from)).press().move({ ...at(to), duration: 100 }).release().perform(),
        clickAt: (point) => driver.actions().move(at(point)).click().perform(),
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
