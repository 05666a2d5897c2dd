// SPDX-License-Identifier: GPL-2.0-or-later
// The planner's service worker: the page, its modules, planner.js and planner.wasm kept in a cache
// named by the build (from their contents), so that after the first load the page works with no
// network. A new build is a new cache: the worker takes it at install and removes the others when
// it takes over. Whatever is not the planner's (classic.html and its program) goes to the network.
// The build writes the cache name and the list (cmake/web_offline.cmake).
'use strict';
const kCache = 'loan-planner-dev';
const kFiles = ['./', /* the planner's files */];
const kPrefix = 'loan-planner-';

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    // From the server, not from the browser's HTTP cache: the files of this build.
    await cache.addAll(kFiles.map((name) => new Request(name, {cache: 'reload'})));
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

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    // The planner's own files from the cache (a query or fragment does not make another file).
    const kept = await cache.match(request, {ignoreSearch: true});
    if (kept) return kept;
    return fetch(request);
  })());
});
