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
import { isPricingConflict, orgSettingsAtom, setPricingAtom } from '../orgSettings';
import { useUnsavedGuard } from '../../platform/useUnsavedGuard';
import { saveManualRevision } from '../../review';
import type { UnsavedGuard } from '../../platform/unsavedGuard';
import { isAdminAtom, userIdAtom } from '../../state/session';
import { confirmDialog } from '../../ui/confirmDialog';
import { errorText } from '../../ui/format';
import { failedRead, ReadFailed } from '../../ui/ReadFailed';
import { WithTooltip } from '../../ui/WithTooltip';
import { applyCompany } from '../company';
import { docFromQuote } from '../documents';
import { localDateIso, revisionNumber } from '../files';
import { formatMoney } from '../money';
import type { Doc, Material, Quote } from '../records';
import { readSavedQuote } from '../savedQuote';
import { useQuoteEngine } from '../useQuoteEngine';
import { EditorBoundary } from './EditorBoundary';
import type { Sheet } from './editorModel';
import { IssueBars } from './IssueBars';
import { dropKept, type KeptPlace } from './keptEdits';
import { KeptNotice } from './KeptNotice';
import { RevisionSave, type SaveServices, type SaveTask } from './revisionSave';
import { SaveActions, SaveBlockedNote } from './SaveActions';
import { SheetDocument } from './SheetDocument';
import { SheetsBoundary } from './SheetsBoundary';
import { EditorSession, type SessionServices } from './session';
import { TargetDialog } from './TargetDialog';
import { takeUpKept, useKeepEdits, type KeptOffer } from './useKeptEdits';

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
export default function QuotationEditor(props: QuotationEditorProps) {
  return (
    <EditorBoundary>
      <EditorRoot {...props} />
    </EditorBoundary>
  );
}

function EditorRoot({ job, task, versions, data, onDone }: QuotationEditorProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const engine = useQuoteEngine();
  const bytes = useArtifactBytes(data.storage_path);
  const settings = useAtomValue(orgSettingsAtom);
  const isAdmin = useAtomValue(isAdminAtom);
  const userId = useAtomValue(userIdAtom);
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
    navigate: (to) => void navigate(to),
    rootOf: sheetRoot,
  };

  const saveServices: SaveServices = {
    t,
    confirm: confirmDialog,
    toast: services.toast,
    save: (input) => saveManualRevision(queryClient, input),
    deleteVersion,
  };

  const date = localDateIso();
  const place = useMemo((): KeptPlace | null => (userId ? { user: userId, task: task.id } : null), [userId, task.id]);
  const [session, setSession] = useState<{ edit: EditorSession; save: RevisionSave; kept: KeptOffer | null } | null>(null);
  useEffect(() => {
    if (session || !engine || !('value' in engine) || !saved || !('value' in saved) || !settingsSettled) return;
    const quote = saved.value;
    const doc: Doc = docFromQuote(quote);
    doc.pricing = applyCompany(doc.pricing, settings.data?.company, job.options?.company);
    const number = revisionNumber(quote.number ?? '', (task.last_revision_no ?? 0) + 1);
    const edit = new EditorSession({ engine: engine.value, saved: doc, number: quote.number ?? '', locale: quote.locale || 'zh-CN' }, services, number, date);
    setSession({ edit, save: new RevisionSave(edit, saveServices), kept: takeUpKept(edit, place, job) });
    // The saved document is made once per mount.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [session, engine, saved, settingsSettled]);

  const engineFailure = engine && 'error' in engine ? engine.error : null;
  // The saved quotation that could not be downloaded is asked again on Retry; an engine that
  // failed to start, or a document that cannot be read, would fail the same way again.
  const unread = engineFailure ? null : failedRead(bytes);
  if (unread) {
    return (
      <div id="quote-editor" className="rk-qe">
        <ReadFailed id="quote-editor-failed" read={unread} />
      </div>
    );
  }
  const failure = engineFailure ?? (saved && 'error' in saved ? saved.error : null);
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
  const { edit, save, kept } = session;
  edit.setServices(services);
  save.setServices(saveServices);
  edit.number = revisionNumber(edit.baseNumber, save.revisionOf(task));
  edit.date = date;
  return <EditorScreen session={edit} save={save} at={{ task, versions, shown: job }} place={place} kept={kept} onDone={onDone} />;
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
  /** Where the working document is kept against a crash; null when nobody is signed in. */
  place: KeptPlace | null;
  /** The edits kept from an earlier page, as the editor found them. */
  kept: KeptOffer | null;
  onDone: (saved?: Job) => void;
}

function EditorScreen({ session, save, at, place, kept: found, onDone }: EditorScreenProps) {
  const { t } = useTranslation();
  useSyncExternalStore(session.subscribe, session.getVersion);
  const [kept, setKept] = useState(found);
  useKeepEdits(session, save, place, at.shown, kept?.kind === 'moved');
  const forget = () => {
    if (place) dropKept(place);
  };
  const done = (saved?: Job) => {
    forget();
    onDone(saved);
  };
  // Leaving without saving, once the user agreed, gives up the kept edits too.
  const guard = useRef<UnsavedGuard>({
    pending: save.guard.pending,
    ask: async () => {
      const leave = await save.guard.ask();
      if (leave) forget();
      return leave;
    },
  });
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
          onSave={() => void save.save(at, done)}
          onDiscard={() => void save.discard(() => done())}
        />
      </div>
      <SaveBlockedNote save={save} at={at} complete={complete} />
      {kept && (
        <KeptNotice
          offer={kept}
          version={at.shown}
          doc={current}
          onKeep={(choices) => {
            if (kept.kind !== 'moved') return setKept(null);
            // Edits kept by an older page carry no version to compare with: they are taken up whole.
            const { base, doc } = kept.kept;
            const conflicts = base ? session.takeUpFrom(base, doc, choices) : (session.takeUp(doc), []);
            setKept(conflicts.length > 0 ? { ...kept, conflicts } : null);
          }}
          onDiscard={() =>
            void (async () => {
              if (kept.kind === 'restored' && !(await save.startOver())) return;
              forget();
              setKept(null);
            })()
          }
        />
      )}
      <IssueBars errors={preview.errors} warnings={preview.warnings} onJump={(issue) => session.jumpToIssue(issue)} />
      {/* A save prices the document as it was when Save was pressed; nothing may change it meanwhile. */}
      <div className={saving ? 'rk-qe__docs rk-qe__docs--saving' : 'rk-qe__docs'} inert={saving} aria-busy={saving}>
        <SheetsBoundary session={session} report={(message) => void showToast({ type: 'warning', message })}>
          {SHEETS.map((s) => (
            <SheetDocument key={s} session={session} sheet={s} html={s === 'client' ? preview.client_html : preview.internal_html} changes={changes} shown={sheet === s} popover={popover?.sheet === s ? popover : null} inlineEdit={inlineEdit?.sheet === s ? inlineEdit : null} />
          ))}
        </SheetsBoundary>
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
