import { IxButton, IxMessageBar, IxSpinner } from '../../ui/kit';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { ChangeList, CompareBar, versionLabel, type VersionCompareProps } from '../../compare';
import { revisionNo, versionPath } from '../../data/jobModel';
import type { Job } from '../../data/records';
import { hasText } from '../../i18n/outsideText';
import { failureText } from '../../ui/format';
import { ReadFailed, ReadStale } from '../../ui/ReadFailed';
import { ShadowDocument } from '../../viewers/ShadowDocument';
import type { SanitizedDocument } from '../../viewers/sanitizeHtml';
import { useQuoteEngine } from '../useQuoteEngine';
import { changeCount, changeEntries } from './changeEntries';
import { COMPARE_CSS } from './compareCss';
import { compareState, type CompareState } from './compareState';
import { FLASH_MS, flashClass } from './flash';
import { entryElements, markQuotationChanges, markUnchangedRows, type InsertedRows, type MarkTexts } from './markChanges';
import { percentLookup, printedLookup } from './printedLookup';
import { useQuotationFiles, type QuotationFiles } from './useQuotationFiles';

type Sheet = 'client' | 'internal';
const SHEETS: readonly Sheet[] = ['client', 'internal'];

const hasMarks = (doc: SanitizedDocument) => doc.body.querySelector('[data-f], [data-d]') !== null;
const rLabel = (version: Job) => `R${revisionNo(version)}`;

/** The comparison state, computed again only when one of its inputs changed. */
function useCompareState(compute: () => CompareState, deps: readonly unknown[]): CompareState {
  const memo = useRef<{ deps: readonly unknown[]; value: CompareState } | null>(null);
  const known = memo.current;
  if (!known || known.deps.length !== deps.length || known.deps.some((dep, i) => !Object.is(dep, deps[i]))) {
    memo.current = { deps, value: compute() };
  }
  return memo.current!.value;
}

function land(element: Element): void {
  element.scrollIntoView({ block: 'center', inline: 'nearest' });
  flashClass(element, 'rk-cmp-landed', FLASH_MS);
}

/** Two versions of a quotation task side by side in time: one's documents with every change marked, and the list. */
export default function QuotationCompareView({ task, versions, first, second, showing, onPick, onSwap }: VersionCompareProps) {
  const { t, i18n } = useTranslation();
  const engine = useQuoteEngine();
  const [sheet, setSheet] = useState<Sheet>('client');
  const [only, setOnly] = useState(false);
  const [unmarkable, setUnmarkable] = useState<ReadonlySet<string>>(new Set());
  const desks = useRef<Partial<Record<Sheet, HTMLElement>>>({});
  const inserted = useRef<Record<Sheet, InsertedRows>>({ client: new Map(), internal: new Map() });
  const pendingLanding = useRef<{ sheet: Sheet; element: Element } | null>(null);

  const all = [task, ...versions];
  const [older, newer] = revisionNo(first) <= revisionNo(second) ? [first, second] : [second, first];
  const path = versionPath(older, newer, new Map(all.map((version) => [version.id, version])));
  const chain = path.length >= 2 ? path : [older, newer];
  const { files, errors, retry, stale } = useQuotationFiles(chain, [older, newer]);
  const label = (version: Job) => versionLabel(t, version);

  const state = useCompareState(
    () => compareState({ engine, chain, files, errors, label, errorText: failureText }),
    [engine, i18n.language, ...chain.flatMap((version) => [version.id, files.get(version.id)?.data, errors.get(version.id)])],
  );

  const shown = showing === 'older' ? older : newer;
  const other = shown === older ? newer : older;
  const filesOf = (version: Job): QuotationFiles => files.get(version.id) ?? { data: undefined, client: undefined, internal: undefined };
  const shownFiles = filesOf(shown);
  const otherFiles = filesOf(other);
  const fourLoaded = [shownFiles, otherFiles].every((entry) => entry.client !== undefined && entry.internal !== undefined);
  const ready = state.kind === 'ready' ? state : null;
  const marking = ready !== null && fourLoaded;
  const docKey = `${shown.id}:${other.id}:${state.kind}:${i18n.language}`;

  const texts: MarkTexts = {
    was: (version, value) => t('compare.was', { version, value }),
    empty: t('compare.empty'),
    replaced: t('compare.replaced'),
    gone: (otherLabel, shownLabel, text) => t('compare.gone', { other: otherLabel, shown: shownLabel, text }),
    open: t('compare.goneOpen'),
    label: (key) => t(key),
  };

  const mark = (s: Sheet, doc: SanitizedDocument, desk: HTMLElement) => {
    desks.current[s] = desk;
    inserted.current[s] = new Map();
    desk.classList.toggle('rk-cmp--only', only);
    if (!ready || !marking || !hasMarks(doc)) return;
    try {
      const changes = shown === newer ? ready.forward : ready.backward;
      const context = {
        other: rLabel(other),
        shown: rLabel(shown),
        printed: printedLookup(otherFiles.client, otherFiles.internal),
        bodies: [otherFiles.client, otherFiles.internal].filter((entry): entry is SanitizedDocument => Boolean(entry)).map((entry) => entry.body),
      };
      inserted.current[s] = markQuotationChanges(desk, changes, context, texts);
      markUnchangedRows(desk);
    } catch (error) {
      console.error('对比: the changes could not be marked on the document', error);
      desk.replaceChildren(doc.body.cloneNode(true));
      inserted.current[s] = new Map();
      const key = `${docKey}:${s}`;
      setUnmarkable((known) => (known.has(key) ? known : new Set([...known, key])));
    }
  };

  useEffect(() => {
    for (const desk of Object.values(desks.current)) desk?.classList.toggle('rk-cmp--only', only);
  }, [only]);

  useEffect(() => {
    const pending = pendingLanding.current;
    if (!pending || pending.sheet !== sheet) return;
    pendingLanding.current = null;
    land(pending.element);
  }, [sheet]);

  const pickEntry = (k: number) => {
    const entry = ready?.forward.entries[k];
    if (!entry) return;
    const side = shown === older ? 'a' : 'b';
    for (const s of [sheet, ...SHEETS.filter((candidate) => candidate !== sheet)]) {
      const desk = desks.current[s];
      const element = desk && desk.isConnected ? entryElements(desk, entry, side, inserted.current[s])[0] : undefined;
      if (!element) continue;
      if (s === sheet) land(element);
      else {
        pendingLanding.current = { sheet: s, element };
        setSheet(s);
      }
      return;
    }
  };

  const shownDoc = shownFiles[sheet];
  let bar: ReactNode = null;
  let reason: string | undefined;
  if (state.kind === 'failed' && state.read !== undefined) {
    reason = t('compare.failed', { message: state.message });
    bar = <ReadFailed id="compare-failed" read={{ error: state.read, retry }} />;
  } else if (state.kind === 'failed') {
    reason = t('compare.failed', { message: state.message });
    bar = (
      <IxMessageBar id="compare-failed" type="alarm" persistent>
        {t('compare.failed', { message: state.message })}
      </IxMessageBar>
    );
  } else if (stale) {
    bar = <ReadStale id="compare-stale" read={stale} />;
  } else if (state.kind === 'noData') {
    const lines = state.missing.map((version) => t('compare.noData', { version: label(version) }));
    reason = lines.join('\n');
    bar = (
      <IxMessageBar id="compare-no-data" type="warning" persistent>
        {lines.map((line, i) => (
          <div key={i}>{line}</div>
        ))}
      </IxMessageBar>
    );
  } else if (ready && shownDoc) {
    if (!hasMarks(shownDoc)) reason = t('compare.unmarked', { version: label(shown) });
    else if (unmarkable.has(`${docKey}:${sheet}`)) reason = t('compare.unmarkable', { version: label(shown) });
    if (reason) {
      bar = (
        <IxMessageBar id={hasMarks(shownDoc) ? 'compare-unmarkable' : 'compare-unmarked'} type="info" persistent>
          {reason}
        </IxMessageBar>
      );
    }
  }

  const waiting = state.kind === 'loading' || (ready !== null && !fourLoaded);
  const sheetContent = (s: Sheet) => {
    const doc = shownFiles[s];
    if (waiting || doc === undefined) {
      return (
        <div className="rk-cmp-doc__wait" role="status">
          <IxSpinner size="small" />
          <span>{t('compare.loading')}</span>
        </div>
      );
    }
    if (doc === null) return <p className="rk-cmp-doc__none">{t('compare.noDocument', { version: label(shown) })}</p>;
    return <ShadowDocument key={docKey} doc={doc} fit extraCss={COMPARE_CSS} onMount={(desk) => mark(s, doc, desk)} />;
  };

  const entries = ready
    ? changeEntries(
        {
          a: ready.a,
          b: ready.b,
          forward: ready.forward,
          named: ready.named,
          printedA: printedLookup(filesOf(older).client, filesOf(older).internal),
          printedB: printedLookup(filesOf(newer).client, filesOf(newer).internal),
          percent: percentLookup([shownFiles.client, shownFiles.internal, otherFiles.client, otherFiles.internal]),
        },
        {
          t: (key, options) => t(key, options),
          translate: (keys, fallback) => {
            const found = keys.find((key) => hasText(key));
            return found ? t(found) : fallback;
          },
        },
      )
    : [];

  return (
    <div id="compare" className="rk-cmp">
      <CompareBar
        options={all.filter((version) => version.status === 'succeeded')}
        first={first}
        second={second}
        showing={shown}
        onPick={onPick}
        onSwap={onSwap}
        only={only}
        onOnly={setOnly}
        onlyBlocked={reason}
        summary={ready ? t('compare.count', { count: changeCount(entries) }) : undefined}
      />
      <div className="rk-cmp__grid">
        <div className="rk-cmp__main">
          <div className="rk-cmp__tabs" role="tablist">
            {SHEETS.map((s) => (
              <IxButton
                key={s}
                id={`cmp-tab-${s}`}
                role="tab"
                aria-selected={sheet === s}
                variant={sheet === s ? 'primary' : 'subtle-primary'}
                onClick={() => setSheet(s)}
              >
                {t(s === 'client' ? 'quoteEditor.tabClient' : 'quoteEditor.tabInternal')}
              </IxButton>
            ))}
          </div>
          {bar}
          {state.kind !== 'failed' && (
            <div className="rk-cmp__docs">
              {SHEETS.map((s) => (
                <div key={s} id={`cmp-doc-${s}`} className={sheet === s ? 'rk-cmp-doc' : 'rk-cmp-doc rk-cmp-doc--off'} hidden={sheet !== s} inert={sheet !== s}>
                  {sheetContent(s)}
                </div>
              ))}
            </div>
          )}
        </div>
        {ready && <ChangeList entries={entries} from={rLabel(older)} to={rLabel(newer)} onPick={pickEntry} />}
      </div>
    </div>
  );
}
