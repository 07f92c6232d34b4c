/*
 * Holds the look of both documents as one string, which start_page puts into the page's style
 * element. The colours are custom properties set on .pq and inherited below it, so markup outside
 * a .pq element gets neither the rules nor the colours. The exceptions to that scope are the page
 * background rules, which apply where a .pq sits directly in the body, and @page. Screen rules
 * come first and the print block last, and this order matters: the print rules override selectors
 * of equal weight simply by coming later.
 */
#pragma once
// The documents' one stylesheet, for screen and A4 print. Every rule is scoped under `.pq`
// so that a document also looks right inside a shadow root. It is a compile-time constant:
// the page frame writes it as raw markup.

namespace corvane::quote {

// A raw string, so quotes need no escaping; it ends at the first closing parenthesis followed by
// css and a quote, which the rules must not contain. Nor may they contain a closing style tag,
// which would end the element early. On screen .pq draws the A4 sheet itself, 210mm wide with
// padding and shadow; in print these are reset and the @page margins take over. Table heads are
// header groups in print so that they repeat on each page. An empty value's placeholder is drawn
// from its title attribute, so that attribute is visible text.
inline constexpr char kStylesheet[] = R"css(
.pq{--ink:#0f1b2a;--ink-2:#34424f;--muted:#6a7684;--line:#d8dee5;--line-soft:#e9edf1;--tint:#f4f6f9;--accent:#00788f;--accent-soft:#e3f2f5;--warn:#a8461c;--warn-soft:#fbefe8;--ask:#6a4fb3;--ask-soft:#f1edfa;
color-scheme:light;background:#fff;color:var(--ink);font-family:"Inter","Noto Sans SC","PingFang SC","Hiragino Sans GB","Microsoft YaHei","Source Han Sans SC",system-ui,sans-serif;font-size:9.5pt;line-height:1.55;-webkit-print-color-adjust:exact;print-color-adjust:exact;box-sizing:border-box;width:210mm;max-width:100%;min-height:297mm;padding:16mm 15mm 14mm;margin:24px auto;box-shadow:0 1px 2px rgba(15,27,42,.10),0 8px 28px rgba(15,27,42,.16);text-align:left}
.pq *,.pq *::before,.pq *::after{box-sizing:border-box}
html:has(>body>.pq),body:has(>.pq){background:#e6eaee;margin:0}
body:has(>.pq){padding:1px 0}
.pq h1,.pq h2,.pq h3,.pq h4,.pq p,.pq ol,.pq ul,.pq dl,.pq dd{margin:0}
.pq h2{font-size:11pt;font-weight:700;color:var(--ink);margin:0 0 2.2mm;padding-bottom:1.2mm;border-bottom:.6pt solid var(--line);letter-spacing:.02em}
.pq h3{font-size:9.5pt;font-weight:700;color:var(--ink-2);margin:3mm 0 1.4mm}
.pq b,.pq strong{font-weight:700}
.pq img{max-width:100%}
.pq .pq-num{font-variant-numeric:tabular-nums;font-feature-settings:"tnum";white-space:nowrap}
.pq .pq-nowrap{white-space:nowrap}
.pq .pq-c{text-align:center}
.pq .pq-r{text-align:right}
.pq .pq-strong{font-weight:700;color:var(--ink)}
.pq .pq-plain{font-weight:400}
.pq .pq-sub{display:block;font-size:8pt;color:var(--muted);font-weight:400;margin-top:.4mm}

.pq .pq-head{display:flex;align-items:flex-start;justify-content:space-between;gap:8mm}
.pq .pq-brand{display:flex;align-items:flex-start;gap:3.2mm;min-width:0}
.pq .pq-mark{flex:none;width:11mm;height:11mm;background:var(--ink);color:#fff;display:flex;align-items:center;justify-content:center;font-weight:800;font-size:10pt;letter-spacing:.04em;position:relative;overflow:hidden}
.pq .pq-mark::after{content:"";position:absolute;left:0;right:0;bottom:0;height:1.1mm;background:var(--accent)}
.pq .pq-logo{flex:none;height:11mm;width:auto;max-width:40mm;object-fit:contain}
.pq .pq-brand__name{font-size:12.5pt;font-weight:700;line-height:1.25;color:var(--ink)}
.pq .pq-brand__en{font-size:7.5pt;color:var(--muted);letter-spacing:.02em;line-height:1.35}
.pq .pq-brand__contact{font-size:7.5pt;color:var(--muted);line-height:1.35;margin-top:.6mm}
.pq .pq-sep{margin:0 1.4mm;color:var(--line)}
.pq .pq-title{text-align:right;flex:none}
.pq .pq-title__main{font-size:21pt;font-weight:800;letter-spacing:.18em;line-height:1.1;color:var(--ink);margin-right:-.18em}
.pq .pq-title__alt{font-size:7.5pt;text-transform:uppercase;letter-spacing:.3em;color:var(--muted);margin-top:1mm}
.pq .pq-badge{display:inline-block;margin-top:1.6mm;padding:.4mm 2mm;border:.8pt solid var(--warn);color:var(--warn);font-size:7.5pt;font-weight:700;letter-spacing:.08em}
.pq .pq-rule{height:1.6pt;background:var(--ink);margin:4mm 0 3.5mm;position:relative}
.pq .pq-rule::after{content:"";position:absolute;left:0;top:0;height:100%;width:34mm;background:var(--accent)}
.pq .pq-meta{display:grid;grid-template-columns:1fr 1fr;gap:0 10mm;margin-bottom:4mm}
.pq .pq-meta dl{display:grid;grid-template-columns:auto 1fr;gap:.6mm 3mm;align-content:start}
.pq .pq-meta dt{color:var(--muted);white-space:nowrap}
.pq .pq-meta dd{color:var(--ink);min-width:0;overflow-wrap:anywhere}

.pq .pq-section{margin-top:5mm}
.pq .pq-keep{break-inside:avoid;page-break-inside:avoid}
.pq .pq-lead{color:var(--ink-2);margin:0 0 3mm}
.pq .pq-warn{color:var(--warn);background:var(--warn-soft);padding:1.4mm 2.4mm;border-left:.8mm solid var(--warn)}
.pq .pq-note{color:var(--muted);font-size:8pt;margin-top:1.6mm}
.pq .pq-summary{color:var(--ink-2);margin:0 0 2mm}

.pq .pq-table{width:100%;border-collapse:collapse;table-layout:fixed;margin:0}
.pq .pq-table th{background:var(--tint);color:var(--ink-2);font-weight:600;font-size:8pt;text-align:left;padding:1.6mm 1.8mm;border-top:.8pt solid var(--ink);border-bottom:.6pt solid var(--line);vertical-align:bottom;word-break:keep-all;overflow-wrap:break-word}
.pq .pq-table td{padding:1.8mm;border-bottom:.5pt solid var(--line-soft);vertical-align:top;overflow-wrap:anywhere}
.pq .pq-table th.pq-r,.pq .pq-table td.pq-r{text-align:right}
.pq .pq-table th.pq-c,.pq .pq-table td.pq-c{text-align:center;white-space:nowrap}
.pq .pq-items td.pq-c .pq-ref{display:block;margin-left:0}
.pq .pq-table tbody tr{break-inside:avoid;page-break-inside:avoid}
.pq .pq-table tfoot td{border-top:.6pt solid var(--line);border-bottom:none;font-weight:700;background:var(--tint)}
.pq .pq-items td{border-bottom-color:var(--line)}
.pq .pq-items tbody tr:last-child td{border-bottom:.8pt solid var(--ink)}
.pq .pq-dense th{padding:1.1mm 1.4mm;font-size:7.5pt}
.pq .pq-dense td{padding:1.1mm 1.4mm;font-size:8.5pt}
.pq .pq-hours td:nth-child(2){color:var(--ink-2);font-size:8pt}
.pq .pq-reqs td:first-child{font-weight:600}
.pq .pq-risks td{vertical-align:top}
.pq .pq-narrow{width:auto;min-width:50%;table-layout:auto}

.pq .pq-totals{display:flex;justify-content:space-between;align-items:flex-start;gap:8mm;margin-top:3mm;break-inside:avoid;page-break-inside:avoid}
.pq .pq-words{flex:1;min-width:0;border:.6pt solid var(--line);background:var(--tint);padding:2mm 3mm}
.pq .pq-words__label{font-size:8pt;color:var(--muted)}
.pq .pq-words__value{font-size:10.5pt;font-weight:700;color:var(--ink);letter-spacing:.04em;margin-top:.6mm}
.pq .pq-words .pq-note{margin-top:1mm}
.pq .pq-sum{flex:none;width:72mm;display:grid;grid-template-columns:1fr auto;gap:1mm 0;align-content:start}
.pq .pq-sum dd{padding-left:4mm}
.pq .pq-sum dt{color:var(--ink-2)}
.pq .pq-sum dd{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}
.pq .pq-sum__grand{border-top:1.2pt solid var(--ink);padding-top:1.4mm;margin-top:.6mm;font-weight:800;font-size:11.5pt;color:var(--ink)}
.pq dd.pq-sum__grand{color:var(--accent)}

.pq .pq-terms{display:grid;grid-template-columns:1fr 1fr;gap:1.2mm 8mm;list-style:none;padding:0}
.pq .pq-term{display:grid;grid-template-columns:20mm 1fr;gap:2mm;padding:.8mm 0;border-bottom:.5pt dotted var(--line)}
.pq .pq-term>span:first-child,.pq .pq-term__k{color:var(--muted)}
.pq .pq-fact{font-size:8pt;color:var(--ink-2)}
.pq .pq-fact b{font-weight:400;color:var(--muted);margin-right:1.6mm}
.pq .pq-confirm{list-style:none;padding:2mm 3mm;background:var(--ask-soft);border-left:.8mm solid var(--ask)}
.pq .pq-confirm li{margin:.6mm 0}
.pq .pq-ref{color:var(--ask);font-weight:700;font-size:7.5pt;margin-left:.8mm;white-space:nowrap}
.pq .pq-confirm .pq-ref{margin:0 1.6mm 0 0;font-size:8.5pt}
.pq .pq-list{padding-left:5mm}
.pq .pq-list li{margin:.5mm 0;padding-left:.6mm}

.pq .pq-sign{display:grid;grid-template-columns:1fr 1fr;gap:10mm;margin-top:7mm;break-inside:avoid;page-break-inside:avoid}
.pq .pq-sign__box{border-top:1.2pt solid var(--ink);padding-top:2mm}
.pq .pq-sign__who{font-size:8pt;color:var(--muted);letter-spacing:.08em}
.pq .pq-sign__org{font-weight:700;font-size:10.5pt;margin:.6mm 0 1.4mm;min-height:1.55em}
.pq .pq-sign__line{display:flex;align-items:flex-end;gap:2mm;margin-top:6mm;font-size:8pt;color:var(--muted)}
.pq .pq-sign__line::after{content:"";flex:1;border-bottom:.6pt solid var(--ink-2);height:1px}
.pq .pq-foot{display:flex;justify-content:space-between;gap:6mm;margin-top:8mm;padding-top:2mm;border-top:.5pt solid var(--line);font-size:7.5pt;color:var(--muted)}

.pq .pq-tiles{display:grid;grid-template-columns:repeat(4,1fr);gap:3mm;margin-bottom:4mm}
.pq .pq-tile{border:.6pt solid var(--line);padding:2mm 3mm;background:#fff}
.pq .pq-tile__k{font-size:7.5pt;color:var(--muted)}
.pq .pq-tile__v{font-size:13pt;font-weight:700;color:var(--ink);margin-top:.4mm}
.pq .pq-tile--accent{background:var(--accent-soft);border-color:var(--accent)}
.pq .pq-tile--accent .pq-tile__v{color:var(--accent)}
.pq .pq-params{display:grid;grid-template-columns:repeat(3,auto 1fr);gap:1mm 3mm;align-items:baseline}
.pq .pq-params dt{color:var(--muted);font-size:8pt}
.pq .pq-params dd{font-variant-numeric:tabular-nums}
.pq .pq-formulas{display:grid;grid-template-columns:auto 1fr;gap:.8mm 2mm;font-size:8pt}
.pq .pq-formulas dt{font-weight:600;color:var(--ink-2);white-space:nowrap}
.pq .pq-formulas dd{color:var(--ink-2)}
.pq .pq-card{border:.6pt solid var(--line);border-left:1.2mm solid var(--line);padding:3mm 3.5mm;margin-top:3.5mm;break-inside:avoid-page}
.pq .pq-card--low{border-left-color:#c9b458}
.pq .pq-card--medium{border-left-color:#d8873a}
.pq .pq-card--high{border-left-color:var(--warn)}
.pq .pq-card__head{display:flex;align-items:baseline;justify-content:space-between;gap:4mm;margin-bottom:2mm}
.pq .pq-card__no{font-weight:800;color:var(--accent);margin-right:2mm;font-variant-numeric:tabular-nums}
.pq .pq-card__meta{font-size:8pt;color:var(--muted)}
.pq .pq-card__risks{background:var(--tint);padding:2mm 3mm;margin:2mm 0}
.pq .pq-confidence{font-size:7.5pt;color:var(--muted);margin-right:2mm}
.pq .pq-roll{display:grid;grid-template-columns:1fr auto;gap:.6mm 6mm;max-width:110mm;margin-left:auto}
.pq .pq-roll dd{text-align:right;font-variant-numeric:tabular-nums}
.pq .pq-roll__strong{font-weight:700;border-top:.6pt solid var(--line);padding-top:.6mm}
.pq .pq-risk{display:inline-block;font-size:7.5pt;font-weight:700;padding:.2mm 1.6mm;border-radius:1mm;border:.6pt solid currentColor;white-space:nowrap}
.pq .pq-risk--none{color:#3c7a4e}
.pq .pq-risk--low{color:#8a7422}
.pq .pq-risk--medium{color:#b8641f}
.pq .pq-risk--high{color:#fff;background:var(--warn);border-color:var(--warn)}
.pq .pq-manual{color:var(--ask);margin-left:1mm}
.pq .pq-risk-lead{font-weight:600;color:var(--ink-2);margin-bottom:2mm}
.pq .pq-risk-notes{list-style:none;padding:0}
.pq .pq-risk-notes li{margin:.5mm 0}
.pq .pq-note--medium{color:#8a4a12}
.pq .pq-note--high{color:var(--warn);font-weight:600}
.pq .pq-dot{display:inline-block;width:1.8mm;height:1.8mm;border-radius:50%;background:currentColor;margin-right:1.6mm;vertical-align:middle}
.pq .pq-row--low td{background:#fbf8ea}
.pq .pq-row--medium td{background:#fcf1e6}
.pq .pq-row--high td{background:var(--warn-soft)}
.pq .pq-est{display:inline-block;font-size:7pt;font-weight:700;color:var(--warn);border:.5pt solid var(--warn);padding:0 .9mm;margin-left:1mm;border-radius:.8mm;vertical-align:1px}
.pq .pq-assumed{color:var(--warn)}
.pq .pq-hand{color:var(--ask);font-weight:700}
.pq .pq-ignored{color:var(--muted);text-decoration:line-through}
.pq .pq-measures td{padding-top:0;border-bottom-style:dotted}
.pq .pq-measure{display:inline-block;font-size:7.5pt;color:var(--muted);margin-right:3mm}
.pq .pq-callout{border-left:.8mm solid var(--line);background:var(--tint);padding:1.6mm 3mm;margin-top:2.4mm}
.pq .pq-callout h3{margin-top:0}
.pq .pq-callout--ask{border-left-color:var(--ask);background:var(--ask-soft)}
.pq .pq-callout--warn{border-left-color:var(--warn);background:var(--warn-soft)}
.pq .pq-empty{display:inline-block;min-width:3em;min-height:1.1em;vertical-align:text-bottom;border-bottom:1px dashed var(--muted)}
.pq .pq-empty::before{content:attr(title);color:var(--muted);font-weight:400;font-size:.85em;opacity:.75}

@page{size:A4;margin:14mm 13mm}
@media print{
html:has(>body>.pq),body:has(>.pq){background:none}
body:has(>.pq){padding:0}
.pq{width:auto;max-width:none;min-height:0;padding:0;margin:0;box-shadow:none}
.pq .pq-section h2{break-after:avoid;page-break-after:avoid}
.pq .pq-table thead{display:table-header-group}
}
)css";

}  // namespace corvane::quote
