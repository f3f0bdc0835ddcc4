// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The page as an app that a browser installs, and that works with no
// network where the site archive's worker is beside it.
// The app starts where the page is and keeps to its folder, wherever that
// is on a site: the manifest in the page cannot know it, so its start and
// scope are put in here, and only then is it linked, as a data: URL.
export function placeManifest() {
  const manifest = JSON.parse(document.getElementById('manifest').textContent);
  const page = new URL(location.href);
  page.hash = '';
  page.search = '';
  Object.assign(manifest, { id: page.pathname, start_url: page.href, scope: new URL('.', page).href });
  const link = document.createElement('link');
  link.rel = 'manifest';
  link.href = `data:application/manifest+json,${encodeURIComponent(JSON.stringify(manifest))}`;
  document.head.append(link);
}

// On a web site with the site archive's worker beside it, the worker keeps
// the page for use with no network.  From the disk, or served alone, there
// is no worker to register, and the page runs as it is.
export function registerWorker() {
  navigator.serviceWorker?.register('service-worker.js').catch(() => {});
}
