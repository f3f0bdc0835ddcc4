// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The site archive's service worker: it keeps the page, which holds all it
// needs, so that the page opens and runs with no network.
//
// A page is answered from what was kept when there is something, at once,
// so that a school's slow or failing network does not hold it up; the
// network is asked each time too, and what it gives replaces what was kept.
// A page changed on the server is so shown by the second load at the
// latest, whether this file changed or not.  A page is kept under its
// address without a query, so that a link with one (a class's, say) finds
// it and keeps it up to date.
'use strict';

const KEPT = 'star-matrix';

function pageAddress(url) {
  const address = new URL(url);
  address.search = '';
  address.hash = '';
  return address.href;
}

// Asks the network for the page and keeps its answer, unless that is an
// error (a server down for maintenance, say), which would replace a page
// that works.
async function refresh(cache, request) {
  const response = await fetch(request, { cache: 'no-cache' });
  if (response.ok) await cache.put(pageAddress(request.url), response.clone());
  return response;
}

// The pages open in this worker's folder when it is installed: the one that
// registered it is kept at its first visit, whatever its name.
self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(KEPT);
    const windows = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
    const pages = windows.map((page) => page.url).filter((url) => url.startsWith(self.registration.scope));
    await Promise.all(pages.map((url) => refresh(cache, new Request(url)).catch(() => {})));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || request.mode !== 'navigate') return;
  event.respondWith((async () => {
    const cache = await caches.open(KEPT);
    const fresh = refresh(cache, request);
    const kept = await cache.match(pageAddress(request.url));
    if (!kept) return fresh;
    event.waitUntil(fresh.catch(() => {}));
    return kept;
  })());
});
