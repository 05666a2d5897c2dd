// SPDX-License-Identifier: GPL-2.0-or-later
// The planner's engine for the page: planner.js + planner.wasm (one folder above this file) loaded,
// and run(request) -> result, which is loan-schedule --json on the request's plan and run options
// (docs/plan-json.md). Every figure of a result comes from the engine; nothing is computed here.
//
//   const engine = await loadEngine();
//   const result = engine.run({version: 1, plan, run: {summary: true}});
//   // result: {format: 'loan-result', version: 1, status: 0|2, tables: {...}, errors: [...]}
//
// base: the folder of this file (the module lies in its parent). options go to the module's
// factory (a page may give wasmBinary, fetched itself, or locateFile).

export async function loadEngine(base = new URL('.', import.meta.url), options = {}) {
  const root = new URL('../', base);
  const {default: createPlanner} = await import(new URL('planner.js', root).href);
  const module = await createPlanner({
    locateFile: (file) => new URL(file, root).href,
    print: () => {},
    printErr: () => {},
    ...options,
  });
  const loanJson = module.cwrap('loan_json', 'string', ['string']);
  return {
    // request: an object (or its JSON text); the result as an object.
    run(request) {
      const text = typeof request === 'string' ? request : JSON.stringify(request);
      return JSON.parse(loanJson(text));
    },
    // The result's JSON text as the engine wrote it (the bytes loan-schedule --json writes).
    runText(request) {
      return loanJson(typeof request === 'string' ? request : JSON.stringify(request));
    },
  };
}
