// The compare's marks inside a quotation document's shadow root, under the documents' root class.
import { HEADING_CSS } from '../headingCss';

export const COMPARE_CSS = `@media screen {
${HEADING_CSS}
.pq .rk-cmp-changed { background: #fff0b3; box-shadow: 0 0 0 1px #fff0b3, inset 0 -2px 0 #e0a800; }
.pq img.rk-cmp-changed { background: none; box-shadow: none; outline: 2px solid #e0a800; }
.pq .rk-cmp-words del { color: #b42318; background: #fdecea; text-decoration: line-through; }
.pq .rk-cmp-words ins { color: #1e6b37; background: #dff3e6; text-decoration: none; }
.pq tr.rk-cmp-added > td, .pq tr.rk-cmp-added > th { background: #e3f6e9; }
.pq tr.rk-cmp-added > :first-child { box-shadow: inset 3px 0 0 #1e8e3e; }
.pq li.rk-cmp-added, .pq section.rk-cmp-added, .pq div.rk-cmp-added { background: #e3f6e9; box-shadow: inset 3px 0 0 #1e8e3e; }
.pq .rk-cmp-gone, .pq .rk-cmp-gone > td { color: #a3122a; background: #fdecea; font-size: 10.5px; line-height: 1.5; padding-top: 1px; padding-bottom: 1px; }
.pq li.rk-cmp-gone, .pq div.rk-cmp-gone { display: block; list-style: none; padding-left: 6px; padding-right: 6px; }
.pq .rk-cmp-gone__label::before { content: "\\2212  "; font-weight: bold; }
.pq .rk-cmp-gone--opens { cursor: pointer; }
.pq .rk-cmp-gone--opens .rk-cmp-gone__label { text-decoration: underline dotted; }
.pq .rk-cmp-gone__label:focus-visible { outline: 2px solid #00788f; }
.pq .rk-cmp-held, .pq .rk-cmp-held > td { color: #8a1c1c; background: #fdf3f2; text-decoration: line-through; }
.rk-cmp--only .rk-cmp-same { display: none; }
.pq .rk-cmp-landed { outline: 2px solid #00788f; outline-offset: 2px; animation: rk-cmp-landed 1.6s ease-out forwards; }
}
@keyframes rk-cmp-landed { 0%, 50% { outline-color: #00788f; } 100% { outline-color: transparent; } }
@media screen and (prefers-reduced-motion: reduce) {
.pq .rk-cmp-landed { animation: none; }
}
@media print {
.pq .rk-cmp-gone, .pq .rk-cmp-held, .pq .rk-cmp-words del { display: none; }
}`;
