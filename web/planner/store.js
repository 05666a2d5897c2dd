// SPDX-License-Identifier: GPL-2.0-or-later
// Plans kept: named plans in the browser (IndexedDB), a plan as a JSON file to download or upload,
// and a .LON plan file through the engine's conversion.
//
//   const store = await openStore()            the browser's plans (database 'loan-planner')
//     store.list() -> [{name, saved}]          by name; saved: the ISO time of the last save
//     store.load(name) -> plan | null
//     store.save(name, plan, {replace}) -> {ok} | {error: 'store-name' | 'store-exists'}
//     store.remove(name) -> {ok}
//     store.rename(from, to) -> {ok} | {error: 'store-name' | 'store-exists' | 'store-missing'}
//     store.onChange(callback)                 called when another tab (or this one) changed a plan
//     store.close()
//   planBlob(plan) -> Blob; planFileName(name) -> 'NAME.json'; downloadPlan(plan, name)
//   readPlanFile(file) -> Promise<{plan} | {error, line?, column?}>   an uploaded file, checked
//   importLon(engine, bytes) -> Promise<{plan} | {error, message?}>   a .LON file's bytes as a plan
//   exportLon(engine, plan) -> Promise<{bytes} | {error, message?}>   the plan as .LON bytes
//       engine: loadEngine()'s (planner/engine.js)
//   storeErrors[code].ja / .en                 what the page says (uploadMessage fills in the place)
//
// Every change is one transaction on one plan's record, so two tabs saving at once keep both plans;
// a save that would replace another tab's plan of the same name is refused unless asked for.

const kDatabase = 'loan-planner';
const kPlans = 'plans';
// An uploaded plan file is read only when it is at most this large (a plan is some kilobytes).
export const kUploadLimit = 1 << 20;
const kNameLength = 100;

export const storeErrors = {
  'store-name': {ja: '計画の名前を入れてください（100 文字まで）。', en: 'Give the plan a name (up to 100 characters).'},
  'store-exists': {ja: 'その名前の計画はもうあります。', en: 'A plan of that name is already kept.'},
  'store-missing': {ja: 'その名前の計画はありません。', en: 'No plan of that name is kept.'},
  'file-size': {ja: 'ファイルが大きすぎます（1 MiB まで）。計画はそのままです。',
    en: 'The file is too large (1 MiB at most). The plan is unchanged.'},
  'file-encoding': {ja: 'ファイルが UTF-8 のテキストではありません。計画はそのままです。',
    en: 'The file is not UTF-8 text. The plan is unchanged.'},
  'file-json': {ja: 'ファイルを JSON として読めません（{line} 行 {column} 文字目）。計画はそのままです。',
    en: 'The file is not valid JSON (line {line}, column {column}). The plan is unchanged.'},
  'file-not-plan': {ja: 'ファイルは計画（"format": "loan-plan"）ではありません。計画はそのままです。',
    en: 'The file is not a plan ("format": "loan-plan"). The plan is unchanged.'},
  'lon-refused': {ja: '.LON ファイルに変換できませんでした: {message}', en: 'The plan and the .LON file could not be converted: {message}'},
  'lon-unsupported': {ja: 'この版の計算エンジンは .LON ファイルを変換できません。', en: 'This version of the engine cannot convert .LON files.'},
};

// The page's line for an upload's or a conversion's error, in lang ('ja' or 'en').
export function uploadMessage(result, lang) {
  const text = (storeErrors[result.error] || {})[lang] || result.error;
  return text.replace(/\{(\w+)\}/g, (all, key) => (result[key] ?? all));
}

function request(r) {
  return new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

// Runs work(objectStore) in one transaction; resolves with its value once the transaction is done.
function inTransaction(db, mode, work) {
  return new Promise((resolve, reject) => {
    const tx = db.transaction(kPlans, mode);
    let value;
    Promise.resolve(work(tx.objectStore(kPlans), tx)).then((v) => { value = v; }, (e) => { tx.abort(); reject(e); });
    tx.oncomplete = () => resolve(value);
    tx.onabort = () => reject(tx.error || new Error('aborted'));
  });
}

function goodName(name) {
  return typeof name === 'string' && name.trim() !== '' && name.length <= kNameLength;
}

export async function openStore(database = kDatabase) {
  const opening = indexedDB.open(database, 1);
  opening.onupgradeneeded = () => opening.result.createObjectStore(kPlans, {keyPath: 'name'});
  const db = await request(opening);
  // A newer page in another tab upgrading the database: this one lets go.
  db.onversionchange = () => db.close();
  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(database) : null;
  const listeners = [];
  const changed = () => {
    channel?.postMessage('changed');
    for (const f of listeners) f();
  };
  if (channel) channel.onmessage = () => { for (const f of listeners) f(); };
  return {
    async list() {
      const all = await inTransaction(db, 'readonly', (plans) => request(plans.getAll()));
      return all.map(({name, saved}) => ({name, saved})).sort((a, b) => a.name.localeCompare(b.name, 'ja'));
    },
    async load(name) {
      const record = await inTransaction(db, 'readonly', (plans) => request(plans.get(name)));
      return record ? record.plan : null;
    },
    async save(name, plan, {replace = false} = {}) {
      if (!goodName(name)) return {error: 'store-name'};
      const record = {name, plan, saved: new Date().toISOString()};
      // add() fails on a name kept already, in the same transaction: no other tab's save slips between.
      const result = await inTransaction(db, 'readwrite', (plans) => new Promise((resolve) => {
        const r = replace ? plans.put(record) : plans.add(record);
        r.onsuccess = () => resolve({ok: true});
        r.onerror = (e) => {
          e.preventDefault();  // a ConstraintError is an answer, not a failed transaction
          resolve({error: 'store-exists'});
        };
      }));
      if (result.ok) changed();
      return result;
    },
    async remove(name) {
      await inTransaction(db, 'readwrite', (plans) => request(plans.delete(name)));
      changed();
      return {ok: true};
    },
    async rename(from, to) {
      if (!goodName(to)) return {error: 'store-name'};
      if (from === to) return {ok: true};
      const result = await inTransaction(db, 'readwrite', async (plans) => {
        const [record, taken] = await Promise.all([request(plans.get(from)), request(plans.getKey(to))]);
        if (!record) return {error: 'store-missing'};
        if (taken !== undefined) return {error: 'store-exists'};
        plans.add({...record, name: to});
        plans.delete(from);
        return {ok: true};
      });
      if (result.ok) changed();
      return result;
    },
    onChange(callback) {
      listeners.push(callback);
    },
    close() {
      channel?.close();
      db.close();
    },
  };
}

export function planBlob(plan) {
  return new Blob([JSON.stringify(plan, null, 2) + '\n'], {type: 'application/json'});
}

// A file name from a plan's name: the characters a file system refuses become '_'.
export function planFileName(name) {
  const base = String(name || 'plan').replace(/[\\/:*?"<>|\u0000-\u001f]/g, '_').trim() || 'plan';
  return base + '.json';
}

export function downloadPlan(plan, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(planBlob(plan));
  link.download = planFileName(name);
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
}

// The line and column (from 1) of character at in text.
function place(text, at) {
  const before = text.slice(0, at).split('\n');
  return {line: before.length, column: before[before.length - 1].length + 1};
}

export async function readPlanFile(file) {
  if (file.size > kUploadLimit) return {error: 'file-size'};
  const bytes = new Uint8Array(await file.arrayBuffer());
  let text;
  try {
    text = new TextDecoder('utf-8', {fatal: true}).decode(bytes);
  } catch {
    return {error: 'file-encoding'};
  }
  let plan;
  try {
    plan = JSON.parse(text);
  } catch (e) {
    // The parser names where it stopped ("… at position N"); the end of the text when it does not.
    const at = /position (\d+)/.exec(e.message);
    return {error: 'file-json', ...place(text, at ? Number(at[1]) : text.length)};
  }
  if (!plan || typeof plan !== 'object' || Array.isArray(plan) || plan.format !== 'loan-plan') return {error: 'file-not-plan'};
  return {plan};
}

// The engine's conversion (loan_json with run.convert, as `loan-schedule --convert OUT PLAN`): a .LON
// file's text to the JSON plan and back; the converted file's text comes back as result.converted.
// An engine that does not give it back answers 'lon-unsupported'.
function converted(engine, request) {
  const text = engine.runText(request);
  if (text === '') return {error: 'lon-unsupported'};  // an engine that writes only the file
  const result = JSON.parse(text);
  if (result.status === 0 && typeof result.converted === 'string') return {text: result.converted};
  if (result.status === 0) return {error: 'lon-unsupported'};
  return {error: 'lon-refused', message: (result.errors || []).map((e) => e.message).join(' ')};
}

export async function importLon(engine, bytes) {
  if (bytes.length > kUploadLimit) return {error: 'file-size'};
  // A .LON is ASCII: its bytes are its text (another byte is refused by the engine's reader).
  const text = String.fromCharCode(...bytes);
  const got = converted(engine, {version: 1, plan: text, run: {convert: 'converted.json'}});
  if (got.error) return got;
  return {plan: JSON.parse(got.text)};
}

export async function exportLon(engine, plan) {
  const got = converted(engine, {version: 1, plan, run: {convert: 'converted.LON'}});
  if (got.error) return got;
  return {bytes: Uint8Array.from(got.text, (c) => c.charCodeAt(0))};
}
