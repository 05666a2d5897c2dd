// SPDX-License-Identifier: GPL-2.0-or-later
// The page around the planner: its canvas, the folder's files (download, upload, delete), prints as PDF downloads.
'use strict';

const params = new URLSearchParams(location.search);
const extended = params.has('x');
const canvas = document.getElementById('screen');
const state = document.getElementById('state');
const refusal = document.getElementById('refusal');
const links = [];

function folder() { return Module.loanFolder || '/loan'; }

// The folder's files as links, each with a delete button; hidden files (a save's temporary file) are left out.
function listFiles() {
  const list = document.getElementById('files');
  for (const url of links.splice(0)) URL.revokeObjectURL(url);
  list.textContent = '';
  let names = [];
  try {
    names = FS.readdir(folder()).filter((n) => !n.startsWith('.') && FS.isFile(FS.stat(folder() + '/' + n).mode));
  } catch (e) {
    return;
  }
  names.sort();
  for (const name of names) {
    const item = document.createElement('li');
    const link = document.createElement('a');
    const url = URL.createObjectURL(new Blob([FS.readFile(folder() + '/' + name)], {type: 'application/octet-stream'}));
    links.push(url);
    link.href = url;
    link.download = name;
    link.textContent = name;
    // The keys go on reaching the program after a download.
    link.addEventListener('click', () => setTimeout(() => canvas.focus(), 0));
    const remove = document.createElement('button');
    remove.textContent = '削除 / Delete';
    remove.title = name + ' を削除 / delete ' + name;
    remove.addEventListener('click', () => {
      if (!confirm(name + ' を削除しますか？ / Delete ' + name + '?')) return;
      FS.unlink(folder() + '/' + name);
      Module._loan_files_changed();
      listFiles();
      canvas.focus();
    });
    item.append(link, remove);
    list.append(item);
  }
}

// The program's own verdict on a file for its folder: '' or its message.
// Called straight, not through ccall: while the program sleeps in a key wait, ccall took the
// call for an asynchronous one and gave a Promise, so every upload was refused.
function refusalOf(name, bytes) {
  const bound = 1 << 20;
  const size = bytes.length;
  const text = new TextEncoder().encode(name + '\0');
  const file = Module._malloc(text.length);
  const data = size <= bound ? Module._malloc(Math.max(size, 1)) : 0;
  HEAPU8.set(text, file);
  if (data) HEAPU8.set(bytes, data);
  try {
    return UTF8ToString(Module._loan_upload_refusal(file, data, size));
  } finally {
    Module._free(file);
    if (data) Module._free(data);
  }
}

async function upload(files) {
  const refused = [];
  for (const file of files) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const why = refusalOf(file.name, bytes);
    if (why) {
      refused.push(file.name + ': ' + why);
      continue;
    }
    FS.writeFile(folder() + '/' + file.name, bytes);
  }
  refusal.textContent = refused.join('\n');
  Module._loan_files_changed();
  listFiles();
  canvas.focus();
}

function download(name, bytes, type) {
  const url = URL.createObjectURL(new Blob([bytes], {type}));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

var Module = {
  canvas,
  arguments: extended ? ['-x'] : [],
  onLoanFiles: listFiles,
  onLoanPrint: (name, bytes) => download(name, bytes, 'application/pdf'),
  onLoanEnd: () => { state.textContent = '終了しました。再読込みで再開します。 / The program has ended; reload to start again.'; },
  onLoanFrame: (n) => { if (n === 1) { state.textContent = ''; listFiles(); } },
  printErr: (text) => console.warn(text),
};

document.getElementById('upload').addEventListener('change', (e) => {
  upload(Array.from(e.target.files));
  e.target.value = '';
});
const box = document.getElementById('extended');
box.checked = extended;
box.addEventListener('change', () => {
  const next = new URL(location.href);
  if (box.checked) next.searchParams.set('x', ''); else next.searchParams.delete('x');
  location.href = next.href;
});
canvas.addEventListener('pointerdown', () => canvas.focus());
canvas.focus();
