// SPDX-License-Identifier: GPL-2.0-or-later
// The fan chart: a figure by year as the engine gave its 10/50/90 % points, drawn as an SVG with a
// title and a description, and the table of the same figures beside it.
import {t, yen} from './i18n.js';

const svgNs = 'http://www.w3.org/2000/svg';
const kWidth = 420;
const kHeight = 250;
const margin = {left: 76, right: 10, top: 10, bottom: 34};

function svg(name, attrs = {}, text) {
  const el = document.createElementNS(svgNs, name);
  for (const [k, v] of Object.entries(attrs)) el.setAttribute(k, String(v));
  if (text !== undefined) el.textContent = text;
  return el;
}

// A round step for about five ticks up to top.
function tickStep(top) {
  const raw = top / 5;
  const power = 10 ** Math.floor(Math.log10(raw || 1));
  return [1, 2, 5, 10].map((m) => m * power).find((s) => s >= raw) || power;
}

// The chart of points [{year, low, mid, high}] (yen), titled title; id names its title and description.
export function fanChart(id, title, points) {
  const chart = svg('svg', {viewBox: `0 0 ${kWidth} ${kHeight}`, role: 'img', 'aria-labelledby': `${id}-title ${id}-desc`,
    class: 'fan', preserveAspectRatio: 'xMidYMid meet'});
  chart.append(svg('title', {id: `${id}-title`}, title), svg('desc', {id: `${id}-desc`}, t('range.chart.desc', {what: title})));
  if (!points.length) return chart;
  const top = Math.max(...points.map((p) => p.high), 1);
  const step = tickStep(top);
  const ceiling = Math.ceil(top / step) * step;
  const years = points.map((p) => p.year);
  const first = Math.min(...years);
  const last = Math.max(...years);
  const x = (year) => margin.left + (last === first ? 0 : (year - first) / (last - first)) * (kWidth - margin.left - margin.right);
  const y = (v) => kHeight - margin.bottom - (v / ceiling) * (kHeight - margin.top - margin.bottom);
  const axes = svg('g', {class: 'axes', 'aria-hidden': 'true'});
  for (let v = 0; v <= ceiling; v += step) {
    axes.append(svg('line', {x1: margin.left, x2: kWidth - margin.right, y1: y(v), y2: y(v), class: 'grid'}));
    axes.append(svg('text', {x: margin.left - 6, y: y(v) + 4, 'text-anchor': 'end'}, t('man', {n: (v / 10000).toLocaleString('en-US')})));
  }
  const yearStep = Math.max(1, Math.ceil((last - first + 1) / 8));
  for (let year = first; year <= last; year += yearStep) {
    axes.append(svg('text', {x: x(year), y: kHeight - margin.bottom + 18, 'text-anchor': 'middle'}, String(year)));
  }
  axes.append(svg('text', {x: kWidth - margin.right, y: kHeight - 4, 'text-anchor': 'end'}, t('col.year')));
  const band = points.map((p) => `${x(p.year)},${y(p.high)}`).concat([...points].reverse().map((p) => `${x(p.year)},${y(p.low)}`));
  const plot = svg('g', {'aria-hidden': 'true'});
  plot.append(svg('polygon', {points: band.join(' '), class: 'band'}));
  plot.append(svg('polyline', {points: points.map((p) => `${x(p.year)},${y(p.high)}`).join(' '), class: 'edge'}));
  plot.append(svg('polyline', {points: points.map((p) => `${x(p.year)},${y(p.low)}`).join(' '), class: 'edge'}));
  plot.append(svg('polyline', {points: points.map((p) => `${x(p.year)},${y(p.mid)}`).join(' '), class: 'median'}));
  chart.append(axes, plot);
  return chart;
}

// A table: caption, column keys ("col.KEY" texts), rows of cells (numbers are yen unless the
// column formats them), the first column the rows' headers.
export function table(caption, columns, rows, format = {}) {
  const el = document.createElement('table');
  const cap = document.createElement('caption');
  cap.textContent = caption;
  const head = document.createElement('thead');
  const tr = document.createElement('tr');
  for (const c of columns) {
    const th = document.createElement('th');
    th.scope = 'col';
    th.textContent = c.label ?? t(`col.${c.key}`);
    th.dataset.key = c.key;
    tr.append(th);
  }
  head.append(tr);
  const body = document.createElement('tbody');
  for (const row of rows) {
    const r = document.createElement('tr');
    columns.forEach((c, k) => {
      const cell = document.createElement(k === 0 ? 'th' : 'td');
      if (k === 0) cell.scope = 'row';
      const v = row[c.key];
      cell.textContent = format[c.key] ? format[c.key](v, row) : typeof v === 'number' && k > 0 ? yen(v) : v ?? '';
      if (typeof v === 'number' && k > 0) cell.className = 'num';
      r.append(cell);
    });
    body.append(r);
  }
  el.append(cap, head, body);
  return el;
}

// A wide table in a box of the column's width that scrolls sideways (by keyboard too), named as the table.
export function scrolling(el, name) {
  const wrap = document.createElement('div');
  wrap.className = 'scroll';
  wrap.tabIndex = 0;
  wrap.setAttribute('role', 'region');
  wrap.setAttribute('aria-label', name);
  wrap.append(el);
  return wrap;
}

// The chart and its table, in a figure: rows are the engine's band rows, figure the column stem.
export function fan(id, title, rows, figure) {
  const points = rows.map((r) => ({year: r.year, low: r[`${figure}_p10`], mid: r[`${figure}_p50`], high: r[`${figure}_p90`]}));
  const box = document.createElement('figure');
  box.className = 'chart';
  const caption = document.createElement('figcaption');
  const strong = document.createElement('strong');
  strong.textContent = title;
  caption.append(strong, ' ', t('range.legend'));
  box.append(caption, fanChart(id, title, points));
  const details = document.createElement('details');
  const summary = document.createElement('summary');
  summary.textContent = t('table.show');
  const name = t('range.table.caption', {what: title});
  details.append(summary, scrolling(table(name,
    [{key: 'year'}, {key: 'low', label: t('col.p10')}, {key: 'mid', label: t('col.p50')}, {key: 'high', label: t('col.p90')}], points,
    {year: (v) => String(v)}), name));
  box.append(details);
  return box;
}
