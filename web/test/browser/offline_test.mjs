// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The site archive in a folder deep in a web site: the app a browser
// installs, and the worker that keeps the page for use with no network.
import assert from 'node:assert/strict';
import { PROMPT, STAR } from '../support/expected-screen.mjs';
import { until } from '../support/patience.mjs';
import { pageTest } from '../support/tabs.mjs';
import { SITE } from '../support/server.mjs';

// An app to install, with no error: a manifest with the name, a standalone
// display and icons of 192 and 512 pixels, and the app's address in the
// site's folder.
pageTest('the site is an app to install: its manifest, icons of 192 and 512 pixels, its address in its folder',
  ['appManifest'], async ({ open, server, log }) => {
    const run = await open(server.siteUrl);
    await run.waitForScreen([PROMPT]);
    await run.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    const { installabilityErrors, errors, manifest, appId } = await run.appManifest();
    assert.deepEqual(installabilityErrors, []);
    assert.deepEqual(errors, []);
    assert.equal(manifest.name, 'star-matrix');
    assert.equal(manifest.display, 'standalone');
    // Each icon's size as the browser decodes it.
    const sizes = await run.evaluate((icons) => Promise.all(icons.map(async ({ src, purpose }) => {
      const image = new Image();
      image.src = src;
      await image.decode();
      return [image.naturalWidth, image.naturalHeight, purpose];
    })), manifest.icons);
    assert.ok(sizes.some(([w, h]) => w >= 192 && h === w) && sizes.some(([w, h]) => w >= 512 && h === w)
      && sizes.some(([w, , purpose]) => w >= 512 && purpose === 'maskable'), `icons of ${JSON.stringify(sizes)}`);
    assert.ok(appId.startsWith(`http://127.0.0.1:${server.port}${SITE}`), `the app's address is ${appId}`);
    log(`the site is installable: ${manifest.name}, ${manifest.display}, icons ${JSON.stringify(sizes)}, at ${appId}`);
  });

// The worker keeps the page at the first visit, and an error the server
// answers later does not replace it: with the server gone, a reload is in
// the worker's hands and runs a whole dialogue, and so does a link to the
// page with a query.  A page changed on the server shows by the second
// load.
pageTest('the worker keeps the page through a 503 and with no server, and brings a changed page by the second load',
  [], async ({ open, server, log }) => {
    const url = server.siteUrl;
    const { site } = server;
    const run = await open(url);
    await run.waitForScreen([PROMPT]);
    await run.evaluate(() => navigator.serviceWorker.ready.then(() => true));

    // Down for maintenance: the kept page is shown, and stays kept.  The
    // second load comes after the worker has had the first one's answer.
    site.failing = 503;
    try {
      for (let load = 1; load <= 2; ++load) {
        await run.reload();
        await run.waitForScreen([PROMPT]);
        await until(() => site.failed >= load, 'the worker did not ask the server');
      }
    } finally {
      site.failing = 0;
    }

    await server.stop();
    try {
      for (const address of [url, `${url}?class=7b`]) {
        await run.goto(address);
        await run.waitForScreen([PROMPT]);
        assert.ok(await run.evaluate(() => navigator.serviceWorker.controller !== null), 'no worker controls the page');
        await run.type('5');
        await run.press('Enter');
        await run.waitForScreen([`${PROMPT}5`, ...STAR]);
        await run.press('Enter');
        assert.deepEqual(await run.waitForStatuses(1), [0], `with no network at ${address}`);
      }
    } finally {
      site.changed = true;
      await server.start();
    }
    const editions = [];
    try {
      for (let load = 0; load < 2; ++load) {
        await run.reload();
        await run.waitForScreen([PROMPT]);
        editions.push(await run.evaluate(() => document.querySelector('meta[name=edition]')?.content ?? null));
      }
    } finally {
      site.changed = false;
    }
    assert.equal(editions[1], 'changed', `the loads after the change showed ${JSON.stringify(editions)}`);
    log('a 503 from the server kept the page; with no server a reload and a link with a query ran the dialogue; '
      + `the page changed on the server showed at load ${editions.indexOf('changed') + 1}`);
  });
