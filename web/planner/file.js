// SPDX-License-Identifier: GPL-2.0-or-later
// The planner opened as a file (file://, as the installed menu entry opens it): browsers load no
// module and fetch nothing from a file, so the build carries the planner's modules and the
// engine (planner.js, planner.wasm) in planner-file.js, a plain script, and this one serves them
// from it: each module from a blob: URL by an import map, each other file to fetch() from memory.
// From a web server it does nothing (the files load as they are; the service worker keeps them).
//
// The page loads it first, a plain script in <head> before any module:
//   <script src="file.js"></script>
// Its modules then load as from a server: <script type="module" src="app.js"> or an inline
// module's `import './app.js'`. A module Worker cannot start from a file; run the engine in the page.
(function () {
  'use strict';
  if (location.protocol !== 'file:') return;
  const base = new URL('.', document.currentScript.src).href;

  // data: {modules: {NAME: text}, files: {NAME: base64}}, from planner-file.js.
  window.loanFromFile = function (data) {
    const blobs = {};
    for (const [name, text] of Object.entries(data.modules)) {
      const url = base + name;
      // A module's own address, and the modules it names beside it, as from the folder: a blob:
      // URL has no folder to resolve './x.js' against.
      const code = text.replace(/(['"])\.\/([\w.-]+\.m?js)\1/g, (all, quote, file) => quote + base + file + quote)
        .replace(/\bimport\.meta\.url\b/g, JSON.stringify(url));
      blobs[url] = URL.createObjectURL(new Blob([code], {type: 'text/javascript'}));
    }
    const map = document.createElement('script');
    map.type = 'importmap';
    map.textContent = JSON.stringify({imports: blobs});
    document.currentScript.after(map);

    // A module script of the page (src="app.js") starts from its blob as the parser meets it,
    // before the browser asks for the file.
    new MutationObserver((changes) => {
      for (const change of changes) {
        for (const node of change.addedNodes) {
          if (node.tagName === 'SCRIPT' && node.type === 'module' && node.src && blobs[node.src]) node.src = blobs[node.src];
        }
      }
    }).observe(document.documentElement, {childList: true, subtree: true});

    const files = {};
    for (const [name, text] of Object.entries(data.files)) files[base + name] = text;
    const types = {wasm: 'application/wasm', json: 'application/json', csv: 'text/csv; charset=utf-8'};
    const network = window.fetch;
    window.fetch = function (input, init) {
      const url = new URL(input instanceof Request ? input.url : String(input), document.baseURI).href.replace(/[?#].*$/, '');
      if (!(url in files)) return network.call(this, input, init);
      if (typeof files[url] === 'string') files[url] = Uint8Array.from(atob(files[url]), (c) => c.charCodeAt(0));
      const type = types[url.slice(url.lastIndexOf('.') + 1)] || 'application/octet-stream';
      return Promise.resolve(new Response(files[url], {status: 200, headers: {'Content-Type': type}}));
    };
  };
  document.write('<script src="planner-file.js"><\/script>');
})();
