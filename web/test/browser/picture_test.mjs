// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The picture of the matrix, read from a screenshot of it: for 1, 5 and 99
// the native program's matrix, in square cells of whole pixels and two
// colours only, whole within the window, the page no wider than it, with
// its caption.  It stays when the run ends; Run again clears it, and a run
// that prints no matrix shows none.
import assert from 'node:assert/strict';
import { PROMPT } from '../support/expected-screen.mjs';
import { checkStarPicture } from '../support/picture-reading.mjs';
import { fileUrl, pageTest } from '../support/tabs.mjs';

// Where, the tab's options, the media it emulates, and what it needs.
const WINDOWS = [
  ['at 1280 × 800', { viewport: { width: 1280, height: 800 } }, null, []],
  // On phones, with touch.
  ['at 360 × 720 with touch', { viewport: { width: 360, height: 720 }, touch: true }, null, ['viewport', 'touch']],
  ['at 320 × 640 with touch', { viewport: { width: 320, height: 640 }, touch: true }, null, ['viewport', 'touch']],
  // Under a contrast theme's forced colours.
  ['at 1280 × 800 under forced colours', { viewport: { width: 1280, height: 800 } }, { forcedColors: true }, ['media']],
];

for (const [where, options, media, needs] of WINDOWS) {
  pageTest(`the pictures of 1 × 1, 5 × 5 and 99 × 99 ${where}`, needs, async ({ open, log }) => {
    const run = await open(fileUrl, options);
    if (media) await run.media(media);
    const picture = '#picture:not([hidden]) svg';
    const read = async (size) => {
      await run.waitFor((picture) => document.querySelector(picture) !== null, picture);
      const box = await run.evaluate((picture) => {
        const svg = document.querySelector(picture);
        const { left, right, top, bottom } = svg.getBoundingClientRect();
        return { left, right, top, bottom, width: innerWidth, height: innerHeight,
          page: document.documentElement.scrollWidth, name: svg.getAttribute('aria-labelledby') };
      }, picture);
      assert.ok(box.left >= 0 && box.right <= box.width && box.top >= 0 && box.bottom <= box.height,
        `the picture of ${size} × ${size} is not whole in the window: ${JSON.stringify(box)}`);
      assert.ok(box.page <= box.width, `the page scrolls sideways with the picture of ${size} × ${size}`);
      const { png, area } = await run.shot(picture);
      const cell = checkStarPicture(png, size, area);
      assert.equal(await run.text(`#${box.name}`), `The printed ${size} × ${size} matrix`);
      return cell;
    };
    const noPicture = () => run.evaluate(() => {
      const figure = document.getElementById('picture');
      return figure.hidden && !figure.querySelector('svg');
    });
    const cells = {};
    await run.waitForScreen([PROMPT]);
    for (const [i, size] of [1, 5, 99].entries()) {
      await run.type(String(size));
      await run.press('Enter');
      cells[size] = await read(size);
      await run.press('Enter');
      await run.waitForStatuses(i + 1);
      await read(size);
      await run.click('#again');
      await run.waitForScreen([PROMPT]);
      assert.ok(await noPicture(), 'Run again left the picture');
    }
    await run.click('#eof');
    await run.waitForStatuses(4);
    assert.ok(await noPicture(), 'a picture after a run that printed no matrix');
    log(`the picture's cells ${where}: ${JSON.stringify(cells)} px`);
  });
}
