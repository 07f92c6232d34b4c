import { IxButton, IxIconButton, IxMessageBar, IxSpinner, showToast } from '../../ui/kit';
import { iconRedo, iconUndo } from '@siemens/ix-icons/icons';
import { useAtomValue } from 'jotai';
import { useEffect, useMemo, useState, useSyncExternalStore } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import type { Job, JobArtifact } from '../../data/records';
import { useArtifactBytes } from '../../data/storedBytes';
import { isPricingConflict, orgSettingsAtom, setPricingAtom } from '../../org/orgSettings';
import { isAdminAtom } from '../../state/session';
import { confirmDialog } from '../../ui/confirmDialog';
import { errorText } from '../../ui/format';
import { WithTooltip } from '../../ui/WithTooltip';
import { applyCompany } from '../company';
import { docFromQuote } from '../documents';
import { loadQuoteEngine, type QuoteEngine } from '../engine';
import { localDateIso, revisionNumber } from '../files';
import { formatMoney } from '../money';
import type { Doc, Material, Quote } from '../records';
import type { Sheet } from './editorModel';
import { IssueBars } from './IssueBars';
import { SheetDocument } from './SheetDocument';
import { EditorSession, type SessionServices } from './session';
import { TargetDialog } from './TargetDialog';

export { FACTORS } from './factors';
export { NumberField, type NumberFieldProps } from './NumberField';

export interface QuotationEditorProps {
  /** The shown version. */
  job: Job;
  /** The task's root job; its `last_revision_no` numbers the new revision. */
  task: Job;
  versions: readonly Job[];
  /** The shown version's quotation data file. */
  data: JobArtifact;
  /** Called with the saved version, or with nothing when the user leaves without saving. */
  onDone: (saved?: Job) => void;
}

const SHEETS: readonly Sheet[] = ['client', 'internal'];

type Loaded<T> = { value: T } | { error: string } | null;

function useEngine(): Loaded<QuoteEngine> {
  const [engine, setEngine] = useState<Loaded<QuoteEngine>>(null);
  useEffect(() => {
    let live = true;
    loadQuoteEngine().then(
      (value) => live && setEngine({ value }),
      (error: unknown) => live && setEngine({ error: errorText(error) }),
    );
    return () => {
      live = false;
    };
  }, []);
  return engine;
}

/** The saved quotation of a data file's bytes. */
export function readSavedQuote(bytes: Uint8Array): Quote {
  const value: unknown = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes));
  const draft = typeof value === 'object' && value !== null ? (value as { draft?: unknown }).draft : undefined;
  if (typeof draft !== 'object' || draft === null || Array.isArray(draft)) throw new Error('the quotation data file holds no quotation');
  return value as Quote;
}

/** The shadow root of a sheet's mounted document. */
const sheetRoot = (sheet: Sheet): ParentNode | null =>
  document.getElementById(`qe-doc-${sheet}`)?.querySelector('.rk-shadow-doc > div')?.shadowRoot ?? null;

/** Corrects a priced quotation by hand on the engine's own documents, priced again at every edit. */
export default function QuotationEditor({ job, task, data }: QuotationEditorProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const engine = useEngine();
  const bytes = useArtifactBytes(data.storage_path);
  const settings = useAtomValue(orgSettingsAtom);
  const isAdmin = useAtomValue(isAdminAtom);
  const { mutateAsync: setPricing } = useAtomValue(setPricingAtom);

  const saved = useMemo((): Loaded<Quote> => {
    if (!bytes.data) return null;
    try {
      return { value: readSavedQuote(bytes.data) };
    } catch (error) {
      return { error: errorText(error) };
    }
  }, [bytes.data]);
  const settingsSettled = settings.status !== 'pending' || settings.fetchStatus === 'idle';

  const services: SessionServices = {
    t,
    confirm: confirmDialog,
    toast: (type, message, options) => void showToast({ type, message, title: options?.title, autoCloseDelay: options?.autoCloseDelay }),
    libraryMaterials: () => {
      const materials = isAdmin ? (settings.data?.pricing as { materials?: unknown } | null | undefined)?.materials : undefined;
      return Array.isArray(materials) ? (materials as Material[]) : null;
    },
    setMaterials: (materials, base) => setPricing({ patch: { materials }, base: { materials: base } }),
    isPricingConflict,
    isAdmin: () => isAdmin,
    errorText,
    navigate: (to) => void navigate(to),
    rootOf: sheetRoot,
  };

  const n = (task.last_revision_no ?? 0) + 1;
  const date = localDateIso();
  const [session, setSession] = useState<EditorSession | null>(null);
  useEffect(() => {
    if (session || !engine || !('value' in engine) || !saved || !('value' in saved) || !settingsSettled) return;
    const quote = saved.value;
    const doc: Doc = docFromQuote(quote);
    doc.pricing = applyCompany(doc.pricing, settings.data?.company, job.options?.company);
    const number = revisionNumber(quote.number ?? '', n);
    setSession(new EditorSession({ engine: engine.value, saved: doc, number: quote.number ?? '', locale: quote.locale || 'zh-CN' }, services, number, date));
    // The saved document is made once per mount.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [session, engine, saved, settingsSettled]);

  const failure = (engine && 'error' in engine ? engine.error : null) ?? (bytes.error ? errorText(bytes.error) : null) ?? (saved && 'error' in saved ? saved.error : null);
  if (failure) {
    return (
      <div id="quote-editor" className="rk-qe">
        <IxMessageBar id="quote-editor-failed" type="alarm" persistent>
          {t('quoteEditor.failed', { message: failure })}
        </IxMessageBar>
      </div>
    );
  }
  if (!session) return <EditorLoading />;
  session.setServices(services);
  session.number = revisionNumber(session.baseNumber, n);
  session.date = date;
  return <EditorScreen session={session} />;
}

function EditorLoading() {
  const { t } = useTranslation();
  return (
    <div id="quote-editor" className="rk-qe">
      <div className="rk-qe-loading" role="status">
        <IxSpinner size="small" />
        <span>{t('quoteEditor.loading')}</span>
      </div>
    </div>
  );
}

function EditorScreen({ session }: { session: EditorSession }) {
  const { t } = useTranslation();
  useSyncExternalStore(session.subscribe, session.getVersion);
  const preview = session.preview();
  const current = session.current;
  const changes = useMemo(() => session.changes(), [session, current]);
  const quote = preview.quote;
  const complete = preview.complete && quote !== null;
  const totals = complete ? quote.totals : null;
  const margin = totals ? (totals.excl_tax > 0 ? ((totals.gross_profit / totals.excl_tax) * 100).toFixed(1) : '0.0') + '%' : '—';
  const { sheet, popover, inlineEdit } = session;
  const targetButton = (
    <IxButton id="qe-target" className="rk-qe-target" variant="subtle-primary" disabled={!complete} onClick={() => session.openTarget()}>
      {t('quoteEditor.target')}
    </IxButton>
  );

  return (
    <div id="quote-editor" className="rk-qe">
      <div className="rk-qe__bar">
        <div className="rk-qe__tabs" role="tablist">
          {SHEETS.map((s) => (
            <IxButton
              key={s}
              id={`qe-tab-${s}`}
              role="tab"
              aria-selected={sheet === s}
              variant={sheet === s ? 'primary' : 'subtle-primary'}
              onClick={() => session.setSheet(s)}
            >
              {t(s === 'client' ? 'quoteEditor.tabClient' : 'quoteEditor.tabInternal')}
            </IxButton>
          ))}
        </div>
        <IxIconButton id="qe-undo" icon={iconUndo} variant="subtle-primary" aria-label={t('quoteEditor.undo')} title={t('quoteEditor.undo')} disabled={!session.canUndo} onClick={() => session.undo()} />
        <IxIconButton id="qe-redo" icon={iconRedo} variant="subtle-primary" aria-label={t('quoteEditor.redo')} title={t('quoteEditor.redo')} disabled={!session.canRedo} onClick={() => session.redo()} />
        <dl id="quote-editor-totals" className="rk-qe__totals">
          <dt>{t('quoteEditor.totalExcl')}</dt>
          <dd>{totals ? formatMoney(totals.excl_tax) : '—'}</dd>
          <dt>{t('quoteEditor.totalIncl')}</dt>
          <dd>{totals ? `¥ ${formatMoney(totals.incl_tax)}` : '—'}</dd>
          <dt>{t('quoteEditor.margin')}</dt>
          <dd>{margin}</dd>
        </dl>
        {complete ? (
          targetButton
        ) : (
          <WithTooltip text={t('quoteEditor.targetBlocked')}>{targetButton}</WithTooltip>
        )}
        <div className="rk-qe__actions" />
      </div>
      <IssueBars errors={preview.errors} warnings={preview.warnings} onJump={(issue) => session.jumpToIssue(issue)} />
      <div className="rk-qe__docs">
        {SHEETS.map((s) => (
          <SheetDocument key={s} session={session} sheet={s} html={(s === 'client' ? preview.client_html : preview.internal_html) ?? ''} changes={changes} shown={sheet === s} popover={popover?.sheet === s ? popover : null} inlineEdit={inlineEdit?.sheet === s ? inlineEdit : null} />
        ))}
      </div>
      {session.targetOpen && quote && (
        <TargetDialog
          quote={quote}
          items={current.draft.items ?? []}
          vatRate={session.effective().vat_rate as number}
          onApply={(prices) => session.applyTarget(prices)}
          onClose={() => session.closeTarget()}
        />
      )}
    </div>
  );
}
