// SPDX-License-Identifier: GPL-2.0-or-later
// The planner opened as a file (file://, as the installed menu entry opens it): browsers load no
// module and fetch nothing from a file, so the build carries the planner's modules and the
// engine (planner.js, planner.wasm) in planner-file.js, a plain script, and this one serves them
// from it: each module from a blob: URL by an import map, each other file to fetch() from memory.
// From a web server it does nothing (the files load as they are; the service worker keeps them).
//
// The page loads it first, a plain script in <head> before any module:
//   <script src="file.js"></script>
// Its modules then load as from a server: <script type="module" src="app.js">, an inline module's
// `import './app.js'`, import(), and `new Worker(new URL('worker.js', import.meta.url), {type: 'module'})`.
(function () {
  'use strict';
  if (location.protocol !== 'file:') return;
  const base = new URL('.', document.currentScript.src).href;

  // fetch() of the files carried, from memory (base64 until first asked for); others as before.
  // Run in the page and, as its source, in each worker.
  function serveFiles(scope, files, folder) {
    const types = {wasm: 'application/wasm', json: 'application/json', csv: 'text/csv; charset=utf-8'};
    const network = scope.fetch;
    scope.fetch = function (input, init) {
      const url = new URL(input instanceof Request ? input.url : String(input), folder).href.replace(/[?#].*$/, '');
      if (!(url in files)) return network.call(this, input, init);
      if (typeof files[url] === 'string') files[url] = Uint8Array.from(atob(files[url]), (c) => c.charCodeAt(0));
      const type = types[url.slice(url.lastIndexOf('.') + 1)] || 'application/octet-stream';
      return Promise.resolve(new Response(files[url], {status: 200, headers: {'Content-Type': type}}));
    };
  }
  const blobOf = (code) => URL.createObjectURL(new Blob([code], {type: 'text/javascript'}));

  // data: {modules: {NAME: text}, files: {NAME: base64}}, from planner-file.js.
  window.loanFromFile = function (data) {
    // Each module's text with its own address and the modules it names beside it as from the
    // folder (a blob: URL has no folder to resolve './x.js' against).
    const texts = {};
    for (const [name, text] of Object.entries(data.modules)) {
      texts[base + name] = text.replace(/(['"])(\.\.?\/[\w./-]+\.m?js)\1/g, (all, quote, to) => quote + new URL(to, base + name).href + quote)
        .replace(/\bimport\.meta\.url\b/g, JSON.stringify(base + name));
    }
    const files = {};
    for (const [name, text] of Object.entries(data.files)) files[base + name] = text;

    // In the page, an import map takes each module's address to its blob.
    const blobs = {};
    for (const [url, text] of Object.entries(texts)) blobs[url] = blobOf(text);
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
    serveFiles(window, {...files}, document.baseURI);

    // A worker has no import map, and one started from a file cannot load a module, nor a blob of
    // the page's: a plain worker makes the blobs of the modules itself, each naming the others', and
    // starts the worker's module from its blob; import() of a computed address goes through loanImport.
    const Page = window.Worker;
    window.Worker = function (url, options) {
      const address = new URL(String(url), document.baseURI).href;
      if (!(address in texts)) return new Page(url, options);
      const boot = `(${startWorker})(${serveFiles}, ${JSON.stringify(texts)}, ${JSON.stringify(files)}, ${JSON.stringify(base)}, ` +
        `${JSON.stringify(address)});`;
      return new Page(blobOf(boot), {...options, type: 'classic'});
    };
  };

  // In the worker: the modules as blobs of its own, the files served, the messages that arrive
  // before the worker's module has run kept for it.
  function startWorker(serve, texts, files, folder, entry) {
    serve(self, files, folder);
    const early = [];
    const keep = (event) => early.push(event);
    self.addEventListener('message', keep);
    const blobs = {};
    const visiting = new Set();
    const blobOf = (url) => {
      if (!blobs[url] && !visiting.has(url)) {
        visiting.add(url);
        const code = texts[url]
          .replace(/(['"])(file:[^'"]+?\.m?js)\1/g, (all, quote, to) => (to in texts && blobOf(to) ? quote + blobs[to] + quote : all))
          .replace(/\bimport\(/g, 'self.loanImport(');
        blobs[url] = URL.createObjectURL(new Blob([code], {type: 'text/javascript'}));
      }
      return blobs[url];
    };
    for (const url of Object.keys(texts)) blobOf(url);
    self.loanImport = (u) => import(blobs[new URL(String(u), folder).href] || u);
    import(blobs[entry]).then(() => {
      self.removeEventListener('message', keep);
      for (const e of early) self.dispatchEvent(new MessageEvent('message', {data: e.data, ports: e.ports}));
    }, (error) => setTimeout(() => { throw error; }));
  }
  document.write('<script src="planner-file.js"><\/script>');
})();
