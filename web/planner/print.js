// SPDX-License-Identifier: GPL-2.0-or-later
// The printed report's parts that are not the page's figures: the disclaimer, and the closed
// <details> (the yearly tables) opened while the browser prints and closed again after.
//
//   reportDisclaimer.ja / .en                  the report's last paragraph (class "disclaimer print-only")
//   preparePrint(root = document)              once: opens root's closed <details> for each print

export const reportDisclaimer = {
  ja: 'この報告は入力された条件による試算で、融資の可否や実際の返済額を約束するものではありません。' +
    '金利・商品・税制の表は出典と確認状況を記した時点のものです。借入れの前に金融機関の条件で確かめてください。',
  en: 'This report is an estimate from the inputs shown. It promises neither a loan nor the instalments a lender ' +
    'will ask: the rates, products and tax rules are as of the sources and status listed. Check them with the ' +
    'lender before borrowing.',
};

export function preparePrint(root = document) {
  let opened = [];
  addEventListener('beforeprint', () => {
    opened = Array.from(root.querySelectorAll('details:not([open])'));
    for (const d of opened) d.open = true;
  });
  addEventListener('afterprint', () => {
    for (const d of opened) d.open = false;
    opened = [];
  });
}
