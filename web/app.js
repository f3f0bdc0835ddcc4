// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The page as an app that a browser installs, and that works with no
// network where the site archive's worker is beside it.
import { fromBase64, toBase64 } from './base64.js';

// The app starts where the page is and keeps to its folder, wherever that
// is on a site: the manifest in the page cannot know it, so its start and
// scope are put in here, and only then is it the link's address.
export function placeManifest() {
  const link = document.querySelector('link[rel=manifest]');
  const [head, data] = link.dataset.manifest.split(',');
  const manifest = JSON.parse(new TextDecoder().decode(fromBase64(data)));
  const page = new URL(location.href);
  page.hash = '';
  page.search = '';
  Object.assign(manifest, { id: page.pathname, start_url: page.href, scope: new URL('.', page).href });
  link.href = `${head},${toBase64(new TextEncoder().encode(JSON.stringify(manifest)))}`;
}

// On a web site with the site archive's worker beside it, the worker keeps
// the page for use with no network.  From the disk, or served alone, there
// is no worker to register, and the page runs as it is.
export function registerWorker() {
  navigator.serviceWorker?.register('service-worker.js').catch(() => {});
}
