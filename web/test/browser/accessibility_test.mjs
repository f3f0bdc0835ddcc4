// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The page's accessibility: what a screen reader is given, and axe-core's
// checks of WCAG 2.2 A and AA.
import assert from 'node:assert/strict';
import axe from 'axe-core';
import { PROMPT, STAR } from '../support/expected-screen.mjs';
import { until } from '../support/patience.mjs';
import { fileUrl, pageTest } from '../support/tabs.mjs';

// The accessibility tree holds the screen's text a line each, and axe finds
// nothing with the prompt waiting, after a 5 × 5 run in both schemes and
// after a 99 × 99 one.
pageTest('the screen a line each to a screen reader, and nothing axe-core finds, in both colour schemes',
  ['accessibilityTree', 'media'], async ({ open, log }) => {
    const run = await open(fileUrl);
    await run.waitForScreen([PROMPT]);
    await run.addScript(axe.source);
    const axeCheck = async (when) => {
      const found = await run.evaluate(() => window.axe.run(document, {
        runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22a', 'wcag22aa',
          'best-practice'] },
      }).then((results) => results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(', ')}`)));
      assert.deepEqual(found, [], `axe-core ${when}`);
      // Not only spaced out (which axe's target-size takes too): every
      // control shown is at least 24 × 24 CSS pixels.
      const small = await run.evaluate(() => [...document.querySelectorAll('button, summary, input')]
        .map((control) => ({ id: control.id || control.tagName, box: control.getBoundingClientRect() }))
        .filter(({ box }) => box.width > 0 && (box.width < 24 || box.height < 24))
        .map(({ id, box }) => `${id} ${box.width} × ${box.height}`));
      assert.deepEqual(small, [], `controls under 24 × 24 ${when}`);
    };
    await axeCheck('with the prompt waiting');
    await run.type('5');
    await run.press('Enter');
    await run.waitForScreen([`${PROMPT}5`, ...STAR]);
    // The tree is brought up to date a moment after the screen changes.
    const shown = [`${PROMPT}5`, ...STAR];
    let texts = [];
    const missing = () => shown.filter((line) => !texts.includes(line));
    await until(async () => {
      texts = await run.accessibleTexts();
      return missing().length === 0;
    }).catch(() => {});
    assert.deepEqual(missing(), [], 'lines missing from the accessibility tree');
    // New output is announced.
    assert.equal(await run.evaluate(() => document.getElementById('screen').getAttribute('role')), 'log');
    await run.press('Enter');
    await run.waitForStatuses(1);
    for (const scheme of ['light', 'dark']) {
      await run.media({ scheme });
      await axeCheck(`after a 5 × 5 run, in the ${scheme} scheme`);
    }
    await run.media();
    await run.press('Enter');
    await run.waitForScreen([PROMPT]);
    await run.type('99');
    await run.press('Enter');
    await run.press('Enter');
    await run.waitForStatuses(2);
    await axeCheck('after a 99 × 99 run');
    log('axe-core found no violations of WCAG 2.2 A and AA, with the prompt waiting, after a 5 × 5 run in '
      + 'the light and the dark scheme and after a 99 × 99 run');
  });
