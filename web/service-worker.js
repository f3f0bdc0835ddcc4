// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The site archive's service worker: it keeps the page, which holds all it
// needs, so that the page opens and runs with no network.
//
// A page is answered from what was kept when there is something, at once,
// so that a school's slow or failing network does not hold it up; the
// network is asked each time too, and what it gives replaces what was kept.
// A page changed on the server is so shown by the second load at the
// latest, whether this file changed or not.
'use strict';

const KEPT = 'star-matrix';

// The pages open in this worker's folder when it is installed: the one that
// registered it is kept at its first visit, whatever its name.
self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(KEPT);
    const windows = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
    const pages = windows.map((page) => page.url.split('#')[0]).filter((url) => url.startsWith(self.registration.scope));
    await Promise.all(pages.map((url) => cache.add(new Request(url, { cache: 'no-cache' })).catch(() => {})));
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
    const fresh = fetch(request, { cache: 'no-cache' }).then(async (response) => {
      if (response.ok) await cache.put(request, response.clone());
      return response;
    });
    const kept = await cache.match(request, { ignoreSearch: true });
    if (!kept) return fresh;
    event.waitUntil(fresh.catch(() => {}));
    return kept;
  })());
});
