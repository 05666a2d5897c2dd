// SPDX-License-Identifier: GPL-2.0-or-later
// The planner without a network: its service worker (sw.js) keeps the page, its modules and the
// engine once loaded. A page opened as a file (file://), or in a browser without service workers,
// works only as long as it is open; the page says so.
//
//   registerOffline(script = 'sw.js') -> Promise<'ready' | 'file' | 'unsupported' | 'failed'>
//       'ready': the page is kept (after this load it opens with no network)
//   offlineMessages[state].ja / .en            what the page says for the other states

export const offlineMessages = {
  file: {
    ja: 'ファイルとして開いたページはオフライン用に保存されません（ブラウザが file:// では保存を許しません）。' +
      '計算はこのまま使えます。',
    en: 'A page opened as a file is not kept for offline use (browsers allow that only to a page from a web ' +
      'server). The planner works as it is.',
  },
  unsupported: {
    ja: 'このブラウザではページをオフライン用に保存できません。ネットワークなしで開くことはできません。',
    en: 'This browser cannot keep the page for offline use: it will not open without a network.',
  },
  failed: {
    ja: 'ページをオフライン用に保存できませんでした。ネットワークなしで開くことはできません。',
    en: 'The page could not be kept for offline use: it will not open without a network.',
  },
};

export async function registerOffline(script = 'sw.js') {
  if (location.protocol === 'file:') return 'file';
  if (!('serviceWorker' in navigator)) return 'unsupported';
  try {
    await navigator.serviceWorker.register(script);
    await navigator.serviceWorker.ready;
    return 'ready';
  } catch {
    return 'failed';
  }
}
