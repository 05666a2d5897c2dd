// SPDX-License-Identifier: GPL-2.0-or-later
// The planner's service worker: the page, its modules, planner.js and planner.wasm kept in a cache
// named by the build (from their contents), so that after the first load the page works with no
// network. A new build is a new cache: the worker takes it at install and removes the others when
// it takes over. Whatever is not the planner's (classic.html and its program) the browser fetches itself.
// The build writes the cache name and the list (cmake/web_offline.cmake).
'use strict';
const kCache = 'loan-planner-dev';
const kFiles = ['./', /* the planner's files */];
const kPrefix = 'loan-planner-';

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    // The files of this build: the browser's HTTP cache only when the server says they are the
    // same (a revalidation, so a first visit does not fetch the engine twice).
    await cache.addAll(kFiles.map((name) => new Request(name, {cache: 'no-cache'})));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(kPrefix) && name !== kCache) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The planner's own files by address, without a query (a query or fragment does not make another file).
const kKept = new Set(kFiles.map((name) => new URL(name, self.registration.scope).href));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  if (request.method !== 'GET' || !kKept.has(url.href)) return;  // the browser fetches it as without a worker
  event.respondWith((async () => {
    const kept = await caches.match(request, {cacheName: kCache, ignoreSearch: true});
    return kept || fetch(request);
  })());
});
