// The editor's own rules inside every editable document's shadow root, on top of the engine's
// stylesheet and the desk's: what can be clicked, the marks, and the boxes of the layer.
import { HEADING_CSS } from '../headingCss';
import { CARD_ESTIMATE_PX, DRAWING_CLASS, FRESH_CLASS, SKIPPING } from './blockSizes';
import { SLOT_CLASS } from './documentBlocks';

/** The class of the layer of a document not shown (the other sheet is). */
export const AWAY_CLASS = 'rk-qe-away';

const PADLOCK =
  "url(\"data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='8' height='10' viewBox='0 0 8 10'%3E%3Cpath d='M2 4.5V3a2 2 0 0 1 4 0v1.5' fill='none' stroke='%238a96a3' stroke-width='1'/%3E%3Crect x='.5' y='4.5' width='7' height='5' rx='1' fill='none' stroke='%238a96a3'/%3E%3C/svg%3E\")";

/** Supplier fields, material grades and process names: shown, but owned elsewhere. */
const OWNED = [
  '[data-f^="pricing.supplier."]',
  '[data-f^="pricing.materials."][data-f$=".grade"]',
  '[data-f^="pricing.processes."][data-f$=".name"]',
].join(', ');

export const EDITOR_CSS = `
.rk-desk { position: relative; }
${HEADING_CSS}
.rk-qe-layer { position: absolute; left: 0; top: 0; width: 100px; height: 0; z-index: 10; }

[data-f] { cursor: text; text-decoration: underline dashed rgba(0, 120, 143, .6) 1px; text-underline-offset: 2px; }
[data-f]:hover { background: rgba(0, 120, 143, .08); }
[data-f].pq-empty { text-decoration: none; }
:is(${OWNED}) { cursor: help; text-decoration: none; }
:is(${OWNED}):hover { background: none; }
[data-d]:not([data-f]) { cursor: help; text-decoration: underline dotted rgba(15, 27, 42, .45) 1px; text-underline-offset: 2px; }
:is(${OWNED}, [data-d^="quote."], .rk-qe-locked [data-d]):hover::after {
  content: ''; display: inline-block; width: 8px; height: 10px; margin-left: 2px; vertical-align: baseline;
  background: ${PADLOCK} no-repeat center / 8px 10px;
}

.pq-empty { display: inline-block; min-width: 2.5em; min-height: 1em; vertical-align: bottom; }
[data-hand] { cursor: help; background: rgba(236, 120, 0, .15); box-shadow: 0 0 0 1px rgba(236, 120, 0, .15); border-radius: 2px; }
[data-hand]::before {
  content: var(--rk-qe-hand-tag, "手改"); display: inline-block; margin-right: 3px; padding: 0 3px; border-radius: 2px;
  font: bold 8px/12px system-ui, sans-serif; color: #9a4700; background: #fde4c8; vertical-align: 1px; text-decoration: none;
}
.pq-ignored { display: inline-block; padding-left: 2.6em; color: #6a7684; }

.rk-qe-changed { background: #fff0b3; box-shadow: 0 0 0 1px #fff0b3; }
.rk-qe-error { background: #fde7ea; text-decoration: underline wavy #c4192f 1px; text-underline-offset: 2px; }
tr.rk-qe-error > td, tr.rk-qe-error > th { background: #fde7ea; }
.rk-qe-used { outline: 1px dashed #00788f; background: rgba(0, 120, 143, .12); }
.rk-qe-focus { outline: 2px solid #00788f; outline-offset: 2px; }
.rk-qe-row-on > td, .rk-qe-row-on > th, section.rk-qe-row-on, li.rk-qe-row-on { background: rgba(0, 120, 143, .06); }

@keyframes rk-qe-landed { 0%, 50% { outline-color: #00788f; } 100% { outline-color: transparent; } }
@keyframes rk-qe-landed-tint { 0%, 50% { background: rgba(0, 120, 143, .16); } 100% { background: transparent; } }
.rk-qe-landed { outline: 2px solid transparent; outline-offset: 2px; animation: rk-qe-landed 1.6s linear; }
:is(tr, tbody).rk-qe-landed :is(td, th) { animation: rk-qe-landed-tint 1.6s linear; }
@media (prefers-reduced-motion: reduce) {
  .rk-qe-landed { animation: none; outline-color: #00788f; }
  :is(tr, tbody).rk-qe-landed :is(td, th) { animation: none; background: rgba(0, 120, 143, .16); }
}

.rk-qe-layer, .rk-qe-layer * { box-sizing: border-box; font-family: "Inter", "Noto Sans SC", system-ui, sans-serif; }
.rk-qe-pop {
  position: absolute; min-width: 180px; max-width: 320px; width: max-content; padding: 10px 12px;
  background: #fff; color: #0f1b2a; border: 1px solid #c5ced8; border-radius: 4px;
  box-shadow: 0 4px 16px rgba(15, 27, 42, .18); font-size: 12.5px; line-height: 1.45; text-align: left;
}
.rk-qe-pop[hidden] { display: block; visibility: hidden; }
.rk-qe-pop:focus { outline: none; }
.rk-qe-pop__title { font-weight: 600; margin: 0 18px 6px 0; }
.rk-qe-pop__title--hand { color: #9a4700; }
.rk-qe-pop__affects, .rk-qe-pop__minimum { margin: 0 0 6px; }
.rk-qe-pop__formula { margin: 0 0 6px; padding: 4px 6px; background: #f1f4f7; border-radius: 3px; font-variant-numeric: tabular-nums; white-space: pre-wrap; }
.rk-qe-pop__note { margin: 0 0 6px; padding: 4px 6px; color: #7a3d00; background: #fff1dc; border-radius: 3px; }
.rk-qe-pop__hint { margin: 0 0 6px; color: #5b6875; font-size: 11.5px; }
.rk-qe-pop__store { display: flex; gap: 6px; align-items: center; margin: 0 0 6px; }
.rk-qe-pop__actions { display: flex; flex-wrap: wrap; gap: 6px; }
.rk-qe-pop__actions :is(button, a) {
  padding: 3px 10px; font-size: 12px; line-height: 18px; color: #00788f; background: #fff;
  border: 1px solid #00788f; border-radius: 3px; cursor: pointer; text-decoration: none;
}
.rk-qe-pop__actions .rk-qe-primary { color: #fff; background: #00788f; }
.rk-qe-pop__close {
  position: absolute; top: 4px; right: 6px; padding: 0 4px; border: none; background: none;
  color: #5b6875; font-size: 16px; line-height: 18px; cursor: pointer;
}

.rk-qe-inline { position: absolute; }
.rk-qe-inline :is(input, textarea) {
  display: block; width: 100%; height: 100%; margin: 0; padding: 1px 4px; color: #0f1b2a; background: #fff;
  font: inherit; border: 1px solid #00788f; border-radius: 2px; box-shadow: 0 0 0 3px rgba(0, 120, 143, .22); outline: none; resize: none;
}
.rk-qe-inline--number input { text-align: right; font-variant-numeric: tabular-nums; }
.rk-qe-inline--percent input { padding-right: 1.4em; }
.rk-qe-inline__unit { position: absolute; right: 5px; top: 50%; transform: translateY(-50%); color: #5b6875; pointer-events: none; }
.rk-qe-inline__error {
  position: absolute; top: calc(100% + 3px); left: 0; min-width: 100%; width: max-content; max-width: 280px;
  padding: 2px 6px; color: #fff; background: #c4192f; border-radius: 2px; font-size: 11px; line-height: 16px;
}

.rk-qe-choices {
  position: absolute; min-width: 96px; max-width: 280px; background: #fff; color: #0f1b2a; border: 1px solid #c5ced8;
  border-radius: 4px; box-shadow: 0 4px 16px rgba(15, 27, 42, .18); font-size: 12.5px; outline: none;
}
.rk-qe-choices__list { position: relative; max-height: 240px; overflow-y: auto; margin: 0; padding: 2px 0; list-style: none; }
.rk-qe-choice { position: relative; padding: 3px 10px 3px 22px; cursor: pointer; white-space: nowrap; }
.rk-qe-choice--active { color: #00657a; background: #e6f3f6; }
.rk-qe-choice--current::before { content: "✓"; position: absolute; left: 7px; color: #00788f; }
.rk-qe-choice--other { position: sticky; bottom: 0; background: #fff; border-top: 1px solid #e2e7ec; }
.rk-qe-choice--other.rk-qe-choice--active { background: #e6f3f6; }

.rk-qe-toggle {
  position: absolute; display: flex; gap: 6px; align-items: center; width: max-content; max-width: 320px; padding: 4px 8px;
  background: #fff; color: #0f1b2a; border: 1px solid #00788f; border-radius: 3px; font-size: 12px;
  box-shadow: 0 2px 8px rgba(15, 27, 42, .16);
}

.rk-qe-adds > td { padding: 2px 0 !important; border: none !important; background: none !important; }
div.rk-qe-adds, li.rk-qe-adds { list-style: none; padding: 2px 0; }
.rk-qe-add {
  display: inline-block; margin: 0 6px 0 0; padding: 1px 8px; font: 11px/16px system-ui, sans-serif; color: #00657a; background: transparent;
  border: 1px dashed #8fb8c2; border-radius: 3px; cursor: pointer; user-select: none;
}
.rk-qe-add:hover { border-style: solid; border-color: #00788f; background: #e6f3f6; }
.rk-qe-add > span { margin-right: 4px; font-weight: 600; }

/* The layer of a document not shown: what is open in it takes no focus. */
.rk-qe-layer.${AWAY_CLASS} { visibility: hidden; }

/* An item card off screen skips its rendering at the size it last had, a fresh one at an estimate (blockSizes.ts),
   and one not made yet stands as its empty slot at the estimate too. */
@media screen {
  section.${SLOT_CLASS} { display: block; height: ${CARD_ESTIMATE_PX}px; }
  ${SKIPPING} { content-visibility: auto; contain-intrinsic-size: auto none; }
  ${SKIPPING}.${FRESH_CLASS} { contain-intrinsic-width: auto none; contain-intrinsic-height: auto ${CARD_ESTIMATE_PX}px; }
  ${SKIPPING}.${DRAWING_CLASS} { content-visibility: visible; }
}

.rk-qe-rowtools { position: absolute; }
.rk-qe-rowtools__handle {
  width: 22px; height: 18px; padding: 0; font-size: 12px; line-height: 14px; color: #34424f; background: #fff;
  border: 1px solid #c5ced8; border-radius: 3px; cursor: pointer;
}
.rk-qe-rowtools__handle:hover, .rk-qe-rowtools__handle[aria-expanded="true"] { border-color: #00788f; color: #00788f; }
.rk-qe-rowtools__menu {
  position: absolute; top: 20px; left: 0; min-width: 120px; padding: 3px 0; background: #fff; border: 1px solid #c5ced8;
  border-radius: 4px; box-shadow: 0 4px 16px rgba(15, 27, 42, .18);
}
.rk-qe-rowtools__menu button {
  display: block; width: 100%; padding: 4px 10px; text-align: left; font-size: 12px; color: #0f1b2a; background: none;
  border: none; cursor: pointer; white-space: nowrap;
}
.rk-qe-rowtools__menu button:hover:not(:disabled) { background: #e6f3f6; }
.rk-qe-rowtools__menu button.rk-qe-rowtools__remove:hover:not(:disabled) { color: #a3122a; background: #fde7ea; }
.rk-qe-rowtools__menu button:disabled { color: #9aa5b1; cursor: default; }
`;
