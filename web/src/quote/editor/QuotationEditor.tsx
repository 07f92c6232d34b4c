import { IxButton, IxIconButton, IxMessageBar, IxSpinner, showToast } from '../../ui/kit';
import { iconRedo, iconUndo } from '@siemens/ix-icons/icons';
import { useAtomValue } from 'jotai';
import { queryClientAtom } from 'jotai-tanstack-query';
import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import type { Job, JobArtifact } from '../../data/records';
import { useArtifactBytes } from '../../data/storedBytes';
import { deleteVersionAtom } from '../../jobs';
import { isPricingConflict, orgSettingsAtom, setPricingAtom } from '../../org/orgSettings';
import { useUnsavedGuard } from '../../platform/useUnsavedGuard';
import { saveManualRevision } from '../../review';
import { isAdminAtom } from '../../state/session';
import { confirmDialog } from '../../ui/confirmDialog';
import { errorText, failureText } from '../../ui/format';
import { WithTooltip } from '../../ui/WithTooltip';
import { applyCompany } from '../company';
import { docFromQuote } from '../documents';
import { localDateIso, revisionNumber } from '../files';
import { formatMoney } from '../money';
import type { Doc, Material, Quote } from '../records';
import { readSavedQuote } from '../savedQuote';
import { useQuoteEngine } from '../useQuoteEngine';
import type { Sheet } from './editorModel';
import { IssueBars } from './IssueBars';
import { RevisionSave, type SaveServices, type SaveTask } from './revisionSave';
import { SaveActions } from './SaveActions';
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

/** The shadow root of a sheet's mounted document. */
const sheetRoot = (sheet: Sheet): ParentNode | null =>
  document.getElementById(`qe-doc-${sheet}`)?.querySelector('.rk-shadow-doc > div')?.shadowRoot ?? null;

/** Corrects a priced quotation by hand on the engine's own documents, priced again at every edit. */
export default function QuotationEditor({ job, task, versions, data, onDone }: QuotationEditorProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const engine = useQuoteEngine();
  const bytes = useArtifactBytes(data.storage_path);
  const settings = useAtomValue(orgSettingsAtom);
  const isAdmin = useAtomValue(isAdminAtom);
  const { mutateAsync: setPricing } = useAtomValue(setPricingAtom);
  const queryClient = useAtomValue(queryClientAtom);
  const { mutateAsync: deleteVersion } = useAtomValue(deleteVersionAtom);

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

  const saveServices: SaveServices = {
    t,
    confirm: confirmDialog,
    toast: services.toast,
    errorText,
    save: (input) => saveManualRevision(queryClient, input),
    deleteVersion,
  };

  const date = localDateIso();
  const [session, setSession] = useState<{ edit: EditorSession; save: RevisionSave } | null>(null);
  useEffect(() => {
    if (session || !engine || !('value' in engine) || !saved || !('value' in saved) || !settingsSettled) return;
    const quote = saved.value;
    const doc: Doc = docFromQuote(quote);
    doc.pricing = applyCompany(doc.pricing, settings.data?.company, job.options?.company);
    const number = revisionNumber(quote.number ?? '', (task.last_revision_no ?? 0) + 1);
    const edit = new EditorSession({ engine: engine.value, saved: doc, number: quote.number ?? '', locale: quote.locale || 'zh-CN' }, services, number, date);
    setSession({ edit, save: new RevisionSave(edit, saveServices) });
    // The saved document is made once per mount.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [session, engine, saved, settingsSettled]);

  const failure = (engine && 'error' in engine ? engine.error : null) ?? (bytes.error ? failureText(bytes.error) : null) ?? (saved && 'error' in saved ? saved.error : null);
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
  const { edit, save } = session;
  edit.setServices(services);
  save.setServices(saveServices);
  edit.number = revisionNumber(edit.baseNumber, save.revisionOf(task));
  edit.date = date;
  return <EditorScreen session={edit} save={save} at={{ task, versions, shown: job }} onDone={onDone} />;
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

interface EditorScreenProps {
  session: EditorSession;
  save: RevisionSave;
  at: SaveTask;
  onDone: (saved?: Job) => void;
}

function EditorScreen({ session, save, at, onDone }: EditorScreenProps) {
  const { t } = useTranslation();
  useSyncExternalStore(session.subscribe, session.getVersion);
  const guard = useRef(save.guard);
  const preview = session.preview();
  const current = session.current;
  const changes = useMemo(() => session.changes(), [session, current]);
  const quote = preview.quote;
  const complete = preview.complete && quote !== null;
  const totals = complete ? quote.totals : null;
  const margin = totals ? (totals.excl_tax > 0 ? ((totals.gross_profit / totals.excl_tax) * 100).toFixed(1) : '0.0') + '%' : '—';
  const { sheet, popover, inlineEdit, saving } = session;
  useUnsavedGuard(guard, changes.size > 0 || session.typing);
  const targetButton = (
    <IxButton id="qe-target" className="rk-qe-target" variant="subtle-primary" disabled={!complete || saving} onClick={() => session.openTarget()}>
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
          <dd>{totals ? `¥ ${formatMoney(totals.excl_tax)}` : '—'}</dd>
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
        <SaveActions
          save={save}
          at={at}
          number={session.number}
          complete={complete}
          dirty={changes.size > 0 || session.typing}
          onSave={() => void save.save(at, onDone)}
          onDiscard={() => void save.discard(() => onDone())}
        />
      </div>
      <IssueBars errors={preview.errors} warnings={preview.warnings} onJump={(issue) => session.jumpToIssue(issue)} />
      {/* A save prices the document as it was when Save was pressed; nothing may change it meanwhile. */}
      <div className={saving ? 'rk-qe__docs rk-qe__docs--saving' : 'rk-qe__docs'} inert={saving} aria-busy={saving}>
        {SHEETS.map((s) => (
          <SheetDocument key={s} session={session} sheet={s} html={s === 'client' ? preview.client_html : preview.internal_html} changes={changes} shown={sheet === s} popover={popover?.sheet === s ? popover : null} inlineEdit={inlineEdit?.sheet === s ? inlineEdit : null} />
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
