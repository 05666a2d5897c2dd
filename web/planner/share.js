// SPDX-License-Identifier: GPL-2.0-or-later
// The plan in a link: the URL fragment `#v1.` + base64url(deflate-raw(the plan's JSON)). A fragment
// is never sent to a server, so the amounts stay between the people who pass the link on. A link
// that cannot be read gives an error code, never an exception: the page names it (shareErrors) and
// keeps the plan it has.
//
//   encodePlan(plan) -> Promise<string>        the fragment, '#v1.…'
//   decodePlan(fragment) -> Promise<{plan} | {error: code}>
//       fragment: location.hash (with or without '#'). code 'not-a-link' for a fragment that is
//       no share link at all (empty, an anchor in the page): nothing to say, nothing to do.
//   shareNote.ja / shareNote.en                the line the page shows beside the link
//   shareErrors[code].ja / .en                 what the page says for a link it could not read

const kPrefix = 'v1.';
// What a plan can be at most, as JSON (the largest plan is some kilobytes): a link that inflates
// to more is refused before it is all read.
export const kShareLimit = 1 << 20;

export const shareNote = {
  ja: 'このリンクには計画の金額がそのまま入っています。渡す相手を選んでください（リンクの内容はサーバーには送られません）。',
  en: 'This link carries the plan with its amounts: pass it only to those who should see them (it is never sent to a server).',
};

export const shareErrors = {
  'share-version': {
    ja: 'このリンクは新しい版のページで作られたため読めません。計画はそのままです。',
    en: 'This link was made by a newer version of the page and cannot be read. The plan is unchanged.',
  },
  'share-broken': {
    ja: 'このリンクは途中で切れているか壊れているため読めません。計画はそのままです。',
    en: 'This link is cut short or damaged and cannot be read. The plan is unchanged.',
  },
  'share-size': {
    ja: 'このリンクの計画は大きすぎるため読めません。計画はそのままです。',
    en: 'The plan in this link is too large to read. The plan is unchanged.',
  },
  'share-not-plan': {
    ja: 'このリンクには計画が入っていません。計画はそのままです。',
    en: 'This link holds no plan. The plan is unchanged.',
  },
};

function base64url(bytes) {
  let text = '';
  for (let at = 0; at < bytes.length; at += 0x8000) text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// The bytes of a base64url text, or null when it is not one.
function fromBase64url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/') + '='.repeat((4 - (text.length % 4)) % 4));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

async function readAll(stream, limit) {
  const reader = stream.getReader();
  const parts = [];
  let length = 0;
  for (;;) {
    const {done, value} = await reader.read();
    if (done) break;
    length += value.length;
    if (length > limit) {
      await reader.cancel();
      return null;
    }
    parts.push(value);
  }
  const out = new Uint8Array(length);
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

export async function encodePlan(plan) {
  const json = new TextEncoder().encode(JSON.stringify(plan));
  const packed = await readAll(new Blob([json]).stream().pipeThrough(new CompressionStream('deflate-raw')), Infinity);
  return '#' + kPrefix + base64url(packed);
}

export async function decodePlan(fragment) {
  const text = String(fragment ?? '').replace(/^#/, '');
  const version = /^v(\d+)\./.exec(text);
  if (!version) return {error: 'not-a-link'};
  if (!text.startsWith(kPrefix)) return {error: 'share-version'};
  const packed = fromBase64url(text.slice(kPrefix.length));
  if (!packed || packed.length === 0) return {error: 'share-broken'};
  let json;
  try {
    json = await readAll(new Blob([packed]).stream().pipeThrough(new DecompressionStream('deflate-raw')), kShareLimit);
  } catch {
    return {error: 'share-broken'};  // not deflate data, or cut short
  }
  if (!json) return {error: 'share-size'};
  let plan;
  try {
    plan = JSON.parse(new TextDecoder('utf-8', {fatal: true}).decode(json));
  } catch {
    return {error: 'share-broken'};
  }
  if (!plan || typeof plan !== 'object' || Array.isArray(plan) || plan.format !== 'loan-plan') return {error: 'share-not-plan'};
  return {plan};
}
