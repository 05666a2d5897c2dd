// SPDX-License-Identifier: GPL-2.0-or-later
// The long runs (the band, the optimiser) off the page's thread: the engine loaded once, one request
// at a time. The page ends a run it no longer wants by ending this worker.
import {loadEngine} from './planner/engine.js';

const engine = loadEngine();
self.onmessage = async ({data}) => {
  try {
    const e = await engine;
    const results = [];
    for (const request of data.requests) results.push(await e.run(request));
    self.postMessage({id: data.id, results});
  } catch (error) {
    self.postMessage({id: data.id, failure: String(error && error.message || error)});
  }
};
