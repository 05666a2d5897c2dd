// SPDX-License-Identifier: GPL-2.0-or-later
// The page's "keep and share" section over the shell's modules: the share link (and a link opened),
// the plans kept in the browser, plan files down and up (JSON and .LON), the printed report.
import {language, t} from './i18n.js';
import {decodePlan, encodePlan, shareErrors, shareNote} from './share.js';
import {downloadPlan, exportLon, importLon, openStore, readPlanFile, storeErrors, uploadMessage} from './store.js';
import {preparePrint, reportDisclaimer} from './print.js';

const $ = (id) => document.getElementById(id);

// planner: {plan(), setPlan(plan)}; engine: the loaded engine (the .LON conversions).
export function startKeep({planner, engine}) {
  const said = $('keep-said');
  const say = (text) => { said.textContent = text; };
  let store = null;
  let made = '';  // the fragment this page wrote: not read back as a link opened

  async function fromLink() {
    if (location.hash === made) return;
    const got = await decodePlan(location.hash);
    if (got.plan) {
      planner.setPlan(got.plan);
      say(t('keep.opened'));
    } else if (got.error !== 'not-a-link') {
      // Said at the top too: a link is opened at the page's head.
      say(shareErrors[got.error][language()]);
      $('status').textContent = shareErrors[got.error][language()];
    }
  }
  addEventListener('hashchange', fromLink);

  $('share').addEventListener('click', async () => {
    made = await encodePlan(planner.plan());
    history.replaceState(null, '', made);
    const box = $('share-box');
    box.hidden = false;
    $('share-link').value = location.href;
    $('share-link-hint').textContent = shareNote[language()];
    $('share-link').select();
    say(t('keep.copied'));
  });
  $('print').addEventListener('click', () => print());

  const fail = (result) => say(uploadMessage(result, language()));
  $('keep-download').addEventListener('click', () => downloadPlan(planner.plan(), $('keep_name').value.trim() || 'plan'));
  $('keep-lon').addEventListener('click', async () => {
    const got = await exportLon(engine, planner.plan());
    if (got.error) return fail(got);
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([got.bytes], {type: 'application/octet-stream'}));
    link.download = `${($('keep_name').value.trim() || 'PLAN').replace(/[\\/:*?"<>|]/g, '_')}.LON`;
    document.body.append(link);
    link.click();
    link.remove();
  });
  $('keep-upload').addEventListener('change', async (e) => {
    const file = e.target.files[0];
    if (!file) return;
    const got = /\.lon$/i.test(file.name) ? await importLon(engine, new Uint8Array(await file.arrayBuffer())) : await readPlanFile(file);
    e.target.value = '';
    if (got.error) return fail(got);
    planner.setPlan(got.plan);
    say(t('keep.opened'));
  });

  async function relist() {
    const list = $('keep-list');
    if (!store) return;
    const plans = await store.list();
    if (!plans.length) {
      const li = document.createElement('li');
      li.textContent = t('keep.none');
      list.replaceChildren(li);
      return;
    }
    list.replaceChildren(...plans.map(({name}) => {
      const li = document.createElement('li');
      const label = document.createElement('span');
      label.textContent = name;
      const load = document.createElement('button');
      load.type = 'button';
      load.className = 'secondary';
      load.textContent = t('keep.load', {name});
      load.addEventListener('click', async () => {
        const plan = await store.load(name);
        if (plan) {
          planner.setPlan(plan);
          $('keep_name').value = name;
          say(t('keep.opened'));
        }
      });
      const remove = document.createElement('button');
      remove.type = 'button';
      remove.className = 'secondary';
      remove.textContent = t('keep.remove', {name});
      remove.addEventListener('click', () => store.remove(name).then(relist));
      li.append(label, load, remove);
      return li;
    }));
  }
  $('keep-save').addEventListener('click', async () => {
    const error = $('keep_name-error');
    const name = $('keep_name').value.trim();
    if (!store) return;
    const got = await store.save(name, {...planner.plan(), name}, {replace: true});
    error.hidden = !got.error;
    error.textContent = got.error ? storeErrors[got.error][language()] : '';
    $('keep_name').setAttribute('aria-describedby', got.error ? 'keep_name-hint keep_name-error' : 'keep_name-hint');
    if (got.error) $('keep_name').setAttribute('aria-invalid', 'true');
    else $('keep_name').removeAttribute('aria-invalid');
    if (!got.error) say(t('keep.saved', {name}));
    relist();
  });
  openStore().then((s) => {
    store = s;
    store.onChange(relist);
    relist();
  }, () => {});

  preparePrint();
  const disclaimer = () => { $('disclaimer').textContent = reportDisclaimer[language()]; };
  disclaimer();
  fromLink();
  return {retranslate: () => { disclaimer(); relist(); if (!$('share-box').hidden) $('share-link-hint').textContent = shareNote[language()]; }};
}
