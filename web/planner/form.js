// SPDX-License-Identifier: GPL-2.0-or-later
// The planner's form: up to five loans and the plan's settings as typed (strings, unread: the engine
// reads every value as loan-schedule reads it), each field with its label, hint and error beside it.
import {t} from './i18n.js';

export const kLoans = 5;

// The loan fields in the order shown: name, kind (number with its keyboard, or a choice), default.
const loanFields = [
  {name: 'amount', input: 'decimal', value: '3000'},
  {name: 'bonus', input: 'decimal', value: '0'},
  {name: 'term', input: 'numeric', value: '35'},
  {name: 'method', choices: ['level', 'equal_principal'], value: 'level'},
  {name: 'rate', input: 'decimal', value: '1.5'},
  {name: 'stage_years', input: 'numeric', value: ''},
  {name: 'rate2', input: 'decimal', value: ''},
  {name: 'product', choices: ['fixed', 'variable', 'fixed-period'], value: 'fixed'},
  {name: 'fixed_years', input: 'numeric', value: '10', shownWhen: (loan) => loan.product === 'fixed-period'},
  {name: 'lender', choices: [''], value: ''},
];
const choiceText = {method: (v) => t(`method.${v}`), product: (v) => t(`product.${v}`),
  lender: (v) => (v === '' ? t('lender.none') : v)};

export const defaultLoan = () => Object.fromEntries(loanFields.map((f) => [f.name, f.value]));

// The plan's own fields (outside the loans), by the id of their input.
const planFields = ['start', 'income', 'house', 'existing', 'household', 'price', 'floor_area', 'prepay_slot',
  'prepay_when', 'prepay_amount', 'prepay_kind', 'refi_when', 'refi_rate', 'refi_years', 'refi_costs', 'paths'];

let lenders = [];  // the lenders' rows: "NAME" or "NAME:PRODUCT" as --lender takes them

function fieldId(slot, name) {
  return `loan${slot}-${name}`;
}

// One labelled field: label with its unit, hint, error (empty until one is shown), then the control.
function field(slot, desc, value) {
  const id = fieldId(slot, desc.name);
  const wrap = document.createElement('div');
  wrap.className = 'field';
  wrap.dataset.field = desc.name;
  const label = document.createElement('label');
  label.htmlFor = id;
  label.dataset.i18n = `loan.${desc.name}`;
  label.textContent = t(`loan.${desc.name}`);
  const hint = document.createElement('p');
  hint.className = 'hint';
  hint.id = `${id}-hint`;
  const hintKey = `loan.${desc.name}.hint`;
  if (t(hintKey) !== hintKey) {
    hint.dataset.i18n = hintKey;
    hint.textContent = t(hintKey);
  }
  const error = document.createElement('p');
  error.className = 'error';
  error.id = `${id}-error`;
  error.hidden = true;
  let control;
  if (desc.choices) {
    control = document.createElement('select');
    fillChoices(control, desc.name === 'lender' ? ['', ...lenders] : desc.choices, desc.name, value);
  } else {
    control = document.createElement('input');
    control.type = 'text';
    control.inputMode = desc.input;
    control.autocomplete = 'off';
    control.spellcheck = false;
  }
  control.id = id;
  control.name = desc.name;
  control.value = value;
  control.setAttribute('aria-describedby', hint.textContent ? hint.id : '');
  if (!hint.textContent) control.removeAttribute('aria-describedby');
  wrap.append(label, hint, error, control);
  return wrap;
}

function fillChoices(select, values, name, wanted = select.value) {
  const kept = wanted;
  // A lender's row a plan names as NAME:PRODUCT (the optimiser's) is offered as it is named.
  if (name === 'lender' && kept && !values.includes(kept)) values = [...values, kept];
  select.replaceChildren(...values.map((v) => {
    const o = document.createElement('option');
    o.value = v;
    o.textContent = choiceText[name](v);
    return o;
  }));
  if (values.includes(kept)) select.value = kept;
}

// The form over its elements: the loans' list, the add button and the plan's inputs.
export function startForm({list, add, onChange}) {
  const changed = () => onChange();

  function loanCount() {
    return list.children.length;
  }

  function renumber() {
    [...list.children].forEach((box, slot) => {
      box.dataset.slot = String(slot);
      const legend = box.querySelector('legend');
      legend.dataset.i18nN = String(slot + 1);
      legend.textContent = t('loan.h', {n: slot + 1});
      const remove = box.querySelector('.remove');
      remove.dataset.i18nN = String(slot + 1);
      remove.textContent = t('loan.remove', {n: slot + 1});
      remove.hidden = loanCount() === 1;
      for (const f of box.querySelectorAll('.field')) {
        const control = f.querySelector('input, select');
        const id = fieldId(slot, f.dataset.field);
        f.querySelector('label').htmlFor = id;
        control.id = id;
        f.querySelector('.hint').id = `${id}-hint`;
        f.querySelector('.error').id = `${id}-error`;
        describe(control);
      }
    });
    add.hidden = loanCount() >= kLoans;
  }

  function showWhen(box) {
    const loan = readLoan(box);
    for (const desc of loanFields) {
      if (desc.shownWhen) box.querySelector(`[data-field="${desc.name}"]`).hidden = !desc.shownWhen(loan);
    }
  }

  function addLoan(loan = defaultLoan()) {
    const box = document.createElement('fieldset');
    box.className = 'loan';
    const legend = document.createElement('legend');
    legend.dataset.i18n = 'loan.h';
    const grid = document.createElement('div');
    grid.className = 'fields';
    for (const desc of loanFields) grid.append(field(0, desc, loan[desc.name] ?? desc.value));
    const remove = document.createElement('button');
    remove.type = 'button';
    remove.className = 'remove secondary';
    remove.dataset.i18n = 'loan.remove';
    remove.addEventListener('click', () => {
      box.remove();
      renumber();
      list.querySelector('fieldset:last-child input')?.focus();
      changed();
    });
    box.append(legend, grid, remove);
    box.addEventListener('input', () => { showWhen(box); changed(); });
    box.addEventListener('change', () => { showWhen(box); changed(); });
    list.append(box);
    showWhen(box);
    renumber();
    return box;
  }

  add.addEventListener('click', () => {
    if (loanCount() >= kLoans) return;
    const box = addLoan();
    box.querySelector('input').focus();
    changed();
  });
  for (const id of planFields) {
    const el = document.getElementById(id);
    el.addEventListener('input', changed);
    el.addEventListener('change', changed);
  }

  function readLoan(box) {
    const loan = {};
    for (const desc of loanFields) loan[desc.name] = box.querySelector(`[data-field="${desc.name}"] input, [data-field="${desc.name}"] select`).value;
    return loan;
  }

  // What the form holds: {loans: [{amount, ...}], start, income, ...}, every value as typed.
  function read() {
    const model = {loans: [...list.children].map(readLoan)};
    for (const id of planFields) {
      const el = document.getElementById(id);
      model[id] = el.type === 'checkbox' ? el.checked : el.value.trim();
    }
    for (const loan of model.loans) for (const k in loan) loan[k] = loan[k].trim();
    return model;
  }

  // Puts a model into the form (a kept plan, a shared link, the optimiser's plan).
  function write(model) {
    list.replaceChildren();
    for (const loan of (model.loans?.length ? model.loans : [defaultLoan()]).slice(0, kLoans)) addLoan({...defaultLoan(), ...loan});
    for (const id of planFields) {
      if (!(id in model)) continue;
      const el = document.getElementById(id);
      if (el.type === 'checkbox') el.checked = Boolean(model[id]);
      else el.value = model[id];
    }
    changed();
  }

  function setLenders(rows) {
    lenders = rows;
    for (const select of list.querySelectorAll('[data-field="lender"] select')) fillChoices(select, ['', ...lenders], 'lender');
  }

  // After a language switch: the choices' texts.
  function retranslate() {
    for (const box of list.children) {
      for (const desc of loanFields) {
        if (!desc.choices) continue;
        const select = box.querySelector(`[data-field="${desc.name}"] select`);
        fillChoices(select, desc.name === 'lender' ? ['', ...lenders] : desc.choices, desc.name);
      }
    }
    renumber();
  }

  addLoan();
  return {read, write, setLenders, retranslate, loanCount};
}

// The input of a field named by the engine: "loans[0].amount" or a plan field's id.
export function control(name) {
  const loan = /^loans\[(\d+)\]\.(\w+)$/.exec(name);
  return document.getElementById(loan ? fieldId(Number(loan[1]), loan[2]) : name);
}

function describe(control) {
  const ids = [];
  const hint = document.getElementById(`${control.id}-hint`);
  const error = document.getElementById(`${control.id}-error`);
  if (hint && hint.textContent) ids.push(hint.id);
  if (error && !error.hidden) ids.push(error.id);
  if (ids.length) control.setAttribute('aria-describedby', ids.join(' '));
  else control.removeAttribute('aria-describedby');
}

// Shows each message beside its field ([{field, text}]); clears the others. Returns the fields shown.
export function showErrors(form, messages) {
  for (const el of form.querySelectorAll('.error')) {
    el.hidden = true;
    el.textContent = '';
  }
  for (const el of form.querySelectorAll('[aria-invalid]')) el.removeAttribute('aria-invalid');
  const shown = [];
  for (const m of messages) {
    const input = control(m.field);
    if (!input) continue;
    const error = document.getElementById(`${input.id}-error`);
    const prefix = document.createElement('span');
    prefix.className = 'visually-hidden';
    prefix.textContent = t('err.prefix') + ' ';
    error.replaceChildren(prefix, m.text);
    error.hidden = false;
    input.setAttribute('aria-invalid', 'true');
    shown.push({input, text: m.text});
  }
  for (const input of form.querySelectorAll('input, select')) describe(input);
  return shown;
}
