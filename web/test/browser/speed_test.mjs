// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The page's speed by its own clock, in Debian's Chromium, headless, in a
// window of 1280 × 800, the page opened from the disk.  Three figures, each
// beside a floor measured the same way in the same browser, alternating
// with the page:
//
// - the start of the load to the prompt on screen, beside a page that holds
//   only the prompt's text in the screen's font;
// - Enter to the 99 × 99 star and its picture on screen in a fresh tab, the
//   first run of the page's code, beside the same 101 lines put into the
//   screen at once by the Enter key's handler in a fresh tab of the page;
// - the same after Run again, the page's code warm, beside those lines put
//   in the same way in the same tab.
//
// "On screen" is the first frame drawn after it is in the page: the frame
// whose animation callback first finds it there, drawn before a task that
// callback queues can run.  Both times are read from performance.now() in
// the tab; the test only collects them.
//
// Frames come every 16.7 ms, so a time to one holds a wait for it, up to a
// frame, set by where in that interval the key came.  Both arms of the star
// reach their Enter the same way, "99" typed into the field, and each Enter
// comes after a random part of a frame's interval, as a person's key does:
// otherwise the driver's own steps before it, which differ between the
// arms, set where it falls, and with it a ratio that ranged 1.19 to 1.52
// for the same page.
//
//   node speed_test.mjs PAGE.html [RUNS]
//
// Prints the medians of RUNS runs of each (31 unless told) with their
// quartiles and extremes, in rounds of all three figures, and fails when
// no round of three gives a figure within 1.5 times its floor: one round
// may lose to the machine's other work, which delays a frame by as much as
// the page takes.  The page with its star's picture drawn a frame late
// (1.9 to 2.2 times) fails.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import assert from 'node:assert/strict';
import { PROMPT, star } from '../support/expected-screen.mjs';
import { PATIENCE } from '../support/patience.mjs';
import { launchChromium } from '../support/puppeteer-driver.mjs';

const [file, runs = '31'] = process.argv.slice(2);
const RUNS = Number(runs);
const GOAL = 1.5;
const FRAME = 1000 / 60;
const VIEWPORT = { width: 1280, height: 800 };
const log = (text) => console.log(`page-speed_test: ${text}`);

// Put into each tab before its document: the clock's reads.
//   window.promptShown resolves to the time from the start of the load to
//   the frame that shows the prompt;
//   window.stopwatch.enterToShown(last, picture, floorLines) resolves to
//   the time from the next Enter's keydown to the frame that shows last as
//   the screen's last whole line, and the picture too where picture is
//   true.  With floorLines, that keydown's handler puts them into the
//   screen at once and empties the field, as the page does with the line,
//   and the page never sees the key.
function stopwatch(prompt) {
  const frameShowing = (shown) => new Promise((resolve) => {
    const look = () => {
      if (!shown()) requestAnimationFrame(look);
      else setTimeout(() => resolve(performance.now()));
    };
    requestAnimationFrame(look);
  });
  window.promptShown = frameShowing(() => document.getElementById('tail')?.textContent === prompt);
  window.stopwatch = {
    enterToShown: (last, picture, floorLines) => new Promise((resolve) => {
      addEventListener('keydown', (event) => {
        const start = performance.now();
        const current = document.getElementById('current');
        if (floorLines) {
          event.preventDefault();
          event.stopImmediatePropagation();
          const block = document.createDocumentFragment();
          for (const line of floorLines) block.appendChild(document.createElement('div')).textContent = line;
          current.before(block);
          document.getElementById('tail').firstChild.data = '';
          document.getElementById('line').value = '';
        }
        frameShowing(() => current.previousElementSibling?.textContent === last
          && (!picture || document.querySelector('#picture svg') !== null)).then((end) => resolve(end - start));
      }, { capture: true, once: true });
    }),
    // Takes the floor's lines away again, the prompt back on its line.
    clearFloor: (count) => {
      const current = document.getElementById('current');
      for (let i = 0; i < count; ++i) current.previousElementSibling.remove();
      document.getElementById('tail').firstChild.data = prompt;
    },
  };
}

const browser = await launchChromium();
const folder = mkdtempSync(join(tmpdir(), 'star-matrix-speed-'));

async function open(url) {
  const tab = await browser.newPage();
  await tab.setViewport(VIEWPORT);
  await tab.evaluateOnNewDocument(stopwatch, PROMPT);
  const errors = [];
  tab.on('pageerror', (error) => errors.push(error.message));
  await tab.goto(url);
  return { tab, errors };
}

// The median and the quartiles, in ms.
function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const at = (q) => sorted[Math.round(q * (sorted.length - 1))];
  return { median: at(0.5), low: at(0.25), high: at(0.75), least: sorted[0], most: sorted.at(-1) };
}
const shown = ({ median, low, high, least, most }) =>
  `${median.toFixed(1)} ms (quartiles ${low.toFixed(1)}–${high.toFixed(1)}, all ${least.toFixed(1)}–${most.toFixed(1)})`;
function report(what, page, floor) {
  const [ours, least] = [summary(page), summary(floor)];
  const ratio = ours.median / least.median;
  log(`${what}: ${shown(ours)}, its floor ${shown(least)}: ${ratio.toFixed(2)} times (medians of ${RUNS})`);
  return ratio;
}

const lines = [`${PROMPT}99`, ...star(99)];
const screenIs = (frame, expected) => frame.waitForFunction((expected) => JSON.stringify(window.starMatrix?.screen()) === expected,
  { timeout: PATIENCE }, JSON.stringify(expected));

// The time from Enter after 99 to the star on screen in the tab, which
// shows the prompt: the page's, or with floor, the floor's lines put in by
// the key's handler.
async function timeStar(tab, { floor = false } = {}) {
  const frame = tab.mainFrame();
  await frame.focus('#line');
  await tab.keyboard.type('99');
  await frame.evaluate((last, floorLines) => {
    window.measured = window.stopwatch.enterToShown(last, !floorLines, floorLines);
  }, lines.at(-1), floor ? lines : null);
  // Each Enter comes at a random point of a frame's interval.
  await new Promise((resolve) => setTimeout(resolve, Math.random() * FRAME));
  await tab.keyboard.press('Enter');
  const time = await frame.evaluate(() => window.measured);
  if (!floor) assert.deepEqual(await frame.evaluate(() => window.starMatrix.screen()), lines);
  return time;
}

async function round(pageUrl, floorUrl) {
  // The load and the first star, in a new tab each time: the page's tab
  // gives both, the prompt's floor the load's and the star's floor, a tab
  // of the page, the first star's.
  const loads = { page: [], floor: [] };
  const firstStars = { page: [], floor: [] };
  const arms = [
    { url: pageUrl, load: loads.page, firstStar: firstStars.page },
    { url: floorUrl, load: loads.floor },
    { url: pageUrl, firstStar: firstStars.floor, floor: true },
  ];
  for (let i = 0; i < RUNS; ++i) {
    for (const { url, load, firstStar, floor } of arms) {
      const { tab, errors } = await open(url);
      const shown = await tab.evaluate(() => window.promptShown);
      load?.push(shown);
      if (firstStar) {
        await screenIs(tab.mainFrame(), [PROMPT]);
        firstStar.push(await timeStar(tab, { floor }));
      }
      assert.deepEqual(errors, []);
      await tab.close();
    }
  }

  // The star after Run again: the tab's first run, untimed, then runs of
  // the page and of the floor in turn in that tab.
  const { tab, errors } = await open(pageUrl);
  const frame = tab.mainFrame();
  const stars = { page: [], floor: [] };
  const runAgain = async (runs) => {
    await tab.keyboard.press('Enter');
    await frame.waitForFunction((count) => window.starMatrix.statuses.length === count, { timeout: PATIENCE }, runs);
    await frame.click('#again');
    await screenIs(frame, [PROMPT]);
  };
  await screenIs(frame, [PROMPT]);
  await timeStar(tab);
  await runAgain(1);
  for (let i = 0; i < RUNS; ++i) {
    stars.page.push(await timeStar(tab));
    await runAgain(i + 2);
    stars.floor.push(await timeStar(tab, { floor: true }));
    await frame.evaluate((count) => window.stopwatch.clearFloor(count), lines.length);
    await screenIs(frame, [PROMPT]);
  }
  assert.deepEqual(errors, []);
  await tab.close();
  return {
    prompt: report('the start of the load to the prompt on screen', loads.page, loads.floor),
    first: report('Enter to the 99 × 99 star and its picture on screen, a fresh tab\'s first run', firstStars.page,
      firstStars.floor),
    again: report('Enter to the 99 × 99 star and its picture on screen, after Run again', stars.page, stars.floor),
  };
}

try {
  const pageUrl = pathToFileURL(file).href;
  const floorFile = join(folder, 'prompt.html');
  writeFileSync(floorFile, `<!DOCTYPE html>\n<html lang="cs"><meta charset="utf-8"><title>star-matrix</title>
<div style="font: 16px/1.25 monospace; white-space: pre"><span id="tail">${PROMPT}</span></div></html>\n`);
  const floorUrl = pathToFileURL(floorFile).href;
  const rounds = [];
  const held = (figure) => rounds.some((ratios) => ratios[figure] <= GOAL);
  const figures = { prompt: 'the prompt', first: 'the first star', again: 'the star after Run again' };
  while (rounds.length < 3 && !Object.keys(figures).every(held)) rounds.push(await round(pageUrl, floorUrl));
  const ratios = (figure) => rounds.map((ratios) => ratios[figure].toFixed(2)).join(', ');
  for (const [figure, name] of Object.entries(figures)) {
    log(`${name} within ${GOAL} times its floor in a round: ${held(figure) ? 'yes' : 'no'} (${ratios(figure)})`);
  }
  for (const [figure, name] of Object.entries(figures)) {
    assert.ok(held(figure), `${name} took ${ratios(figure)} times its floor, never within ${GOAL}`);
  }
  log('passed');
} finally {
  await browser.close();
  rmSync(folder, { recursive: true });
}
