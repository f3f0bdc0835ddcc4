// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The page on paper, printed to PDF and read back by pdftotext.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PROMPT, star } from '../support/expected-screen.mjs';
import { CHROMIUM, fileUrl, pageTest } from '../support/tabs.mjs';

// The tab printed to PDF on paper of a format, as pdftotext reads it: its
// text, the rows it holds whole (runs of spaces as one), and where it puts
// each cell of a matrix.
const wordsOf = (line) => line.trim().split(/\s+/).join(' ');
async function printed(run, format) {
  const folder = mkdtempSync(join(tmpdir(), 'star-matrix-print-'));
  try {
    const pdf = join(folder, `${format}.pdf`);
    writeFileSync(pdf, await run.pdf(format));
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

// The relative luminance of a CSS colour rgb(…), as WCAG reckons it.
function luminance(css) {
  const [r, g, b] = css.match(/\d+/g).slice(0, 3).map((value) => {
    const c = value / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

// On A4 and US Letter: every row of a 99 × 99 star whole in the PDF's
// text, dark on white even from the dark scheme, and none of the controls.
pageTest('a 99 × 99 star on A4 and Letter: every row whole, dark on white from the dark scheme, no controls',
  ['pdf', 'media'], async ({ open, log }) => {
    const run = await open(fileUrl, { viewport: { width: 1280, height: 800 } });
    await run.media({ scheme: 'dark' });
    await run.waitForScreen([PROMPT]);
    await run.type('99');
    await run.press('Enter');
    await run.waitFor(() => document.querySelector('#picture:not([hidden]) svg') !== null);
    await run.press('Enter');
    await run.waitForStatuses(1);
    for (const format of ['A4', 'Letter']) {
      const { text, cells, missing } = await printed(run, format);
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
    await run.media({ scheme: 'dark', print: true });
    const paper = await run.evaluate(() => {
      const row = document.getElementById('current').previousElementSibling;
      const shown = [...document.querySelectorAll('button, input, summary, p[data-words]')]
        .filter((element) => element.getClientRects().length > 0).map((element) => element.id || element.tagName);
      return { color: getComputedStyle(row).color, ground: getComputedStyle(document.body).backgroundColor, shown,
        picture: document.querySelector('#picture svg').getBoundingClientRect().width };
    });
    const contrast = (luminance(paper.ground) + 0.05) / (luminance(paper.color) + 0.05);
    assert.equal(paper.ground, 'rgb(255, 255, 255)');
    assert.ok(contrast >= 4.5, `the rows' contrast on paper is ${contrast}`);
    assert.deepEqual(paper.shown, [], 'controls on paper');
    assert.ok(paper.picture > 0, 'no picture on paper');
    log(`on paper the rows are ${paper.color} on white, contrast ${contrast.toFixed(1)}`);
  });

// A pasted line of many thousand characters wraps on paper, and the rows
// keep the size the widest matrix gets: every row of a 15 × 15 star whole,
// its characters no narrower than those of a 99 × 99 row.
pageTest('after a pasted line of 6,000 characters a 15 × 15 star is whole on A4, its characters full size',
  ['pdf'], async ({ open, log }) => {
    const run = await open(fileUrl, { viewport: { width: 1280, height: 800 } });
    await run.waitForScreen([PROMPT]);
    await run.paste(`${'x'.repeat(6000)}\n15\n\n`);
    await run.waitForStatuses(1);
    const { cells, missing } = await printed(run, 'A4');
    // The paste's lines are echoed before the program's second prompt,
    // which the heading follows on its line.
    assert.deepEqual(missing(star(15).slice(1)), [], 'rows not whole after a long line');
    const row = cells.filter((cell) => cell.top === cells[0].top);
    const pitch = (row.at(-1).right - row[0].left) / (3 * 14 + 1);
    log(`after a pasted line of 6,000 characters, a 15 × 15 row on A4 has ${pitch.toFixed(2)} pt a character`);
    assert.equal(row.length, 15);
    assert.ok(pitch >= 1.5, `the rows shrank to ${pitch} pt a character on paper`);
  }, CHROMIUM);
