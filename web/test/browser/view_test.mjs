// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The view after a run, at each window size: the 99 × 99 star's rows whole
// and the page no wider than the window, the caret's line or the status
// line and the picture in view with no scrolling by hand, nothing drawn
// over text, and a pupil's scroll back up kept.
import assert from 'node:assert/strict';
import { PROMPT, star } from '../support/expected-screen.mjs';
import { settled } from '../support/patience.mjs';
import { can, fileUrl, pageTest } from '../support/tabs.mjs';

// Run in the page: each row of the screen from the heading on, its text
// and how many line boxes it takes, 1 when it is not wrapped.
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
pageTest('a 99 × 99 star: each row one line, the page no wider than the window, the screen scrolled by keyboard',
  [], async ({ open, log }) => {
    const run = await open(fileUrl, { viewport: { width: 1280, height: 800 } });
    await run.waitForScreen([PROMPT]);
    await run.type('99');
    const entered = Date.now();
    await run.press('Enter');
    const expected = star(99);
    await run.waitForLast(expected.at(-1));
    log(`a 99 × 99 star was on screen ${Date.now() - entered} ms after Enter`);
    const rows = await run.evaluate(shownRows);
    assert.deepEqual(rows.map((row) => row.text), expected);
    assert.deepEqual(rows.filter((row) => row.boxes !== 1), [], 'rows wrapped over more than one line');
    const layout = await run.evaluate(() => {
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
    await run.focus('#screen');
    await run.press('ArrowRight');
    await run.waitFor(() => document.getElementById('screen').scrollLeft > 0);
    await run.focus('#line');
    await run.press('Enter');
    assert.deepEqual(await run.waitForStatuses(1), [0]);
  });

// Run in the page: where it stands, the caret's line (the field in it),
// the status line and the picture with its caption, against the window.
// Nothing is scrolled.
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

// Run in the page: every two of its texts, controls and the picture that
// overlap by a good part of a line's height, at the top, the middle and the
// end of the page.  A text's box is cut to what a scrolling block around it
// shows; a control and the text inside it are one.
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
// pupil's scroll back up while the program waits is kept.  The small
// windows are a phone's or a tablet's, with touch where the driver can
// give it.
const WINDOWS = [[360, 740, true], [320, 568, true], [360, 420, true], [768, 1024, true], [1280, 800, false]];
for (const [width, height, touch] of WINDOWS) {
  pageTest(`at ${width} × ${height}${touch ? ' with touch' : ''}: the caret or the status and the picture in view `
    + 'after 99 × 99 and 15 × 15, nothing drawn over text, a scroll back up kept', touch ? ['viewport'] : [],
  async ({ open, log }) => {
    const run = await open(fileUrl, { viewport: { width, height }, ...(touch && can('touch') ? { touch } : {}) });
    await run.waitForScreen([PROMPT]);
    let runs = 0;
    for (const size of [99, 15]) {
      const at = `${size} × ${size} at ${width} × ${height}`;
      const whole = (box, name, stand) => assert.ok(box.top >= 0 && box.bottom <= stand.height && box.left >= 0
        && box.left < stand.width, `${name} out of the window after ${at}: ${JSON.stringify(stand)}`);
      await run.type(String(size));
      await run.press('Enter');
      await run.waitForScreen([`${PROMPT}${size}`, ...star(size)]);
      let stand = await run.evaluate(standing);
      whole(stand.caret, 'the caret\'s line', stand);
      assert.ok(stand.picture, `no picture after ${at}`);
      whole(stand.picture, 'the picture', stand);
      assert.ok(stand.picture.right <= stand.width, `the picture is cut at the side after ${at}`);
      if (size === 99) {
        log(`after a 99 × 99 run, the caret's line at ${stand.caret.top.toFixed(0)}–${stand.caret.bottom.toFixed(0)} px, `
          + `the picture at ${stand.picture.top.toFixed(0)}–${stand.picture.bottom.toFixed(0)} px, `
          + `scrolled ${stand.scrolled.toFixed(0)} px`);
      }
      assert.deepEqual(await run.evaluate(overlaps), [], `texts drawn over each other after ${at}`);

      // Scrolled back up to read, the page stays there while the program
      // waits: wait for the scroll to be drawn, then for a further moment.
      await run.evaluate(() => scrollTo(0, 0));
      await run.evaluate(settled);
      assert.equal(await run.evaluate(() => scrollY), 0, `a scroll back up was undone after ${at}`);

      await run.press('Enter');
      await run.waitForStatuses(++runs);
      stand = await run.evaluate(standing);
      whole(stand.status, 'the status line', stand);
      whole(stand.picture, 'the picture', stand);
      assert.deepEqual(await run.evaluate(overlaps), [], `texts drawn over each other after ${at} ended`);
      await run.evaluate(() => document.getElementById('again').click());
      await run.waitForScreen([PROMPT]);
    }
  });
}

// An ordinary window shows the dialogue and a 25 × 25 star whole, with no
// scrolling of the page or the screen.
pageTest('at 1280 × 800 the dialogue and a 25 × 25 star are whole with no scrolling', ['viewport'], async ({ open }) => {
  const run = await open(fileUrl, { viewport: { width: 1280, height: 800 } });
  await run.waitForScreen([PROMPT]);
  await run.type('25');
  await run.press('Enter');
  await run.waitForScreen([`${PROMPT}25`, ...star(25)]);
  const fit = await run.evaluate(() => {
    const screen = document.getElementById('screen');
    const last = document.getElementById('current').previousElementSibling;
    return { sideways: screen.scrollWidth - screen.clientWidth, below: last.getBoundingClientRect().bottom - innerHeight,
      scrolled: scrollY };
  });
  assert.deepEqual(fit, { sideways: 0, below: Math.min(fit.below, 0), scrolled: 0 }, 'a 25 × 25 star does not fit 1280 × 800');
  await run.press('Enter');
  await run.waitForStatuses(1);
});
