// The dialog before an agent revision: what will be sent (from which version, which comments or
// parts, which worker, engine and effort), what keeps it from starting, and the start itself
// with its progress and failure texts. Its reads are fresh each time it opens.
import { IxButton, IxMessageBar, IxSelect, IxSelectItem, IxSpinner } from '../ui/kit';
import { useAtomValue } from 'jotai';
import { queryClientAtom } from 'jotai-tanstack-query';
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { currentVersionOf, engineName, revisionNo } from '../data/jobModel';
import type { BuiltinAgent, Job, Worker } from '../data/records';
import { isAdminAtom, userIdAtom } from '../state/session';
import { builtinAgentsQuery } from '../ui/builtinAgents';
import { fieldValue } from '../ui/fieldValue';
import { failureText } from '../ui/format';
import { animateDialogClose, animateDialogOpen } from '../ui/motion';
import { showSuccessToast } from '../ui/toast';
import { ownWorkers, workersAtom, workerStatusOf } from '../workers';
import { startAgentRevisionAtom } from './agentRevision';
import { taskCommentsQuery, useCommentsSaving } from './comments';
import type { ReviewComment, Translate } from './model';
import { checkRedoRequest } from './redoCheck';
import { buildRedoRequest, type RedoPart } from './redoRequest';
import { effortChoice, revisionBlock, startFailure } from './revisionDialogModel';
import { revisionFailureLog } from './revisionFailure';
import type { Reread } from './revisionFailure';
import { noRevisionWorker, pickRevisionWorker } from './revisionWorkers';
import { isPackAgent, jobLocale, nextRevisionNo } from './revisions';
import { RedoRefusedError } from './revisionErrors';
import { markBidiControls } from '../ui/outsideText';

export interface RevisionDialogProps {
  task: Job;
  versions: readonly Job[];
  /** The parts of a continue-the-rest revision, which carries no comments. */
  parts?: readonly RedoPart[];
  onClose: () => void;
  onStarted: (version: Job) => void;
}

interface Read<T> {
  data: T | undefined;
  error: unknown;
  again: () => void;
}

/** A read made afresh when enabled and on each `again`; the last data stays while it reads again. */
function useFreshRead<T>(read: () => Promise<T>, enabled: boolean): Read<T> {
  const readRef = useRef(read);
  readRef.current = read;
  const [asked, setAsked] = useState(0);
  const [state, setState] = useState<{ data: T | undefined; error: unknown }>({ data: undefined, error: undefined });
  useEffect(() => {
    if (!enabled) return;
    let live = true;
    setState((old) => ({ data: old.data, error: undefined }));
    readRef.current().then(
      (data) => live && setState({ data, error: undefined }),
      (error: unknown) => live && setState((old) => ({ data: old.data, error })),
    );
    return () => {
      live = false;
    };
  }, [enabled, asked]);
  const again = useRef(() => setAsked((n) => n + 1)).current;
  return { ...state, again };
}


export default function RevisionDialog({ task, versions, parts, onClose, onStarted }: RevisionDialogProps) {
  const { t } = useTranslation();
  const translate = t as Translate;
  const client = useAtomValue(queryClientAtom);
  const userId = useAtomValue(userIdAtom);
  const isAdmin = useAtomValue(isAdminAtom);
  const workersQuery = useAtomValue(workersAtom);
  const saving = useCommentsSaving();
  const { mutateAsync } = useAtomValue(startAgentRevisionAtom);
  const commentsMode = parts === undefined;

  const drafts = useFreshRead(
    async () => (await client.fetchQuery({ ...taskCommentsQuery(task.id), staleTime: 0 })).filter((row) => row.submitted_in === null),
    commentsMode && !saving,
  );
  const agents = useFreshRead(() => client.fetchQuery({ ...builtinAgentsQuery, staleTime: 0 }), true);
  const workers = useFreshRead(async (): Promise<Worker[]> => {
    const answer = await workersQuery.refetch();
    if (answer.error) throw answer.error;
    return answer.data ?? [];
  }, true);

  const failedReads = [commentsMode ? drafts.error : undefined, agents.error, workers.error].filter((error) => error !== undefined);
  const readFailed = failedReads.length > 0;
  const failedText = failedReads.map(failureText).join('; ');
  useEffect(() => {
    if (failedText !== '') console.warn(`A read the revision needs failed: ${failedText}`);
  }, [failedText]);
  const retry = () => {
    if (drafts.error !== undefined) drafts.again();
    if (agents.error !== undefined) agents.again();
    if (workers.error !== undefined) workers.again();
  };
  const reread = (names: readonly Reread[]) => {
    if (names.includes('comments') && commentsMode) drafts.again();
    if (names.includes('workers')) workers.again();
    if (names.includes('agents')) agents.again();
  };

  const base = currentVersionOf(task, versions);
  const locale = jobLocale(base);
  const agentId = task.builtin_agent ?? '';
  const agent: BuiltinAgent | null = agents.data?.find((row) => row.id === agentId) ?? null;
  const own = workers.data && userId ? ownWorkers(workers.data, userId) : null;
  const pick = own ? pickRevisionWorker(base, own) : null;
  const worker = pick?.worker ?? null;
  const engineLabel = base.engine ? engineName(base.engine) : t('job.engineAny');
  const [picked, setPicked] = useState<string | null>(null);
  const effort = effortChoice({ worker, engine: base.engine, engineLabel, agent, base, picked });

  const draftRows: readonly ReviewComment[] | null = commentsMode ? (drafts.data ?? null) : [];
  const preview = useMemo(() => {
    if (draftRows === null) return null;
    const request = buildRedoRequest(base, draftRows, locale);
    return parts ? { ...request, parts: parts.map((part) => ({ ...part })) } : request;
  }, [base, draftRows, locale, parts]);
  const problems = useMemo(() => (preview ? checkRedoRequest(task.builtin_agent, preview) : []), [preview, task.builtin_agent]);
  useEffect(() => {
    if (problems.length > 0) console.warn('The revision request would be refused', problems);
  }, [problems]);

  const [starting, setStarting] = useState(false);
  const [progress, setProgress] = useState<{ done: number; total: number } | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [fixedNo, setFixedNo] = useState<number | null>(null);
  const n = fixedNo ?? nextRevisionNo(task, versions);

  const block = revisionBlock(
    { agent, agentsRead: agents.data !== undefined, isAdmin, versions, commentsMode, saving, drafts: commentsMode ? (drafts.data ?? null) : null, problems },
    translate,
  );
  const ready = preview !== null && workers.data !== undefined && agents.data !== undefined;

  const dialogRef = useRef<HTMLDivElement>(null);
  const backdropRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (dialogRef.current) animateDialogOpen(dialogRef.current, backdropRef.current);
  }, []);
  const close = async () => {
    if (dialogRef.current) await animateDialogClose(dialogRef.current, backdropRef.current);
    onClose();
  };
  const dismiss = () => {
    if (!starting) void close();
  };

  const start = async () => {
    if (!preview || starting) return;
    setStarting(true);
    setFailure(null);
    setProgress(null);
    setFixedNo(nextRevisionNo(task, versions));
    try {
      const version = await mutateAsync({
        task,
        base,
        comments: commentsMode ? (drafts.data ?? []) : [],
        ...(parts ? { parts } : {}),
        targetWorkerId: worker?.id ?? null,
        effort: effort.value,
        onProgress: (done, total) => setProgress({ done, total }),
      });
      showSuccessToast(t('review.dialog.started', { n: revisionNo(version) }));
      setStarting(false);
      await close();
      onStarted(version);
    } catch (error) {
      if (error instanceof RedoRefusedError) console.warn(revisionFailureLog(error), error.problems);
      else console.warn(revisionFailureLog(error), error);
      const said = startFailure(error, commentsMode, translate);
      setFailure(said.text);
      reread(said.reread);
      setStarting(false);
      setFixedNo(null);
    }
  };

  const progressText = progress === null ? t('review.dialog.readingBase') : progress.done < progress.total ? t('review.dialog.copying', progress) : t('review.dialog.submitting');
  const offline = worker !== null && workerStatusOf(worker) === 'offline';
  // Any worker the revision can run on counts, shared ones included; only the user's own are targets.
  const noWorker = own !== null && worker === null && noRevisionWorker(workers.data ?? [], agentId, base.engine);
  const whole = preview?.comments.some((comment) => comment.target === null) ?? false;
  const onKey = (event: KeyboardEvent) => {
    if (event.key === 'Escape') dismiss();
  };

  return createPortal(
    <div ref={backdropRef} className="rk-modal-backdrop" onClick={(event) => event.target === event.currentTarget && dismiss()} onKeyDown={onKey}>
      <div ref={dialogRef} id="revision-dialog" className="rk-modal rk-revision" role="dialog" aria-modal="true" aria-labelledby="revision-dialog-title" style={{ width: 600 }}>
        <h2 id="revision-dialog-title" className="rk-panel__title">
          {t('review.dialog.title', { n })}
        </h2>
        <p id="revision-from" className="rk-revision__from">
          {commentsMode
            ? t('review.dialog.fromComments', { base: revisionNo(base), n: drafts.data?.length ?? 0 })
            : t('review.dialog.fromRest', { base: revisionNo(base) })}
        </p>
        {readFailed && (
          <IxMessageBar id="revision-read-error" className="rk-revision__read-error" type="alarm" persistent>
            {t('review.dialog.readFailed')}{' '}
            <IxButton id="revision-retry" variant="subtle-primary" onClick={retry}>
              {t('review.dialog.retry')}
            </IxButton>
          </IxMessageBar>
        )}
        <dl className="rk-revision__facts">
          <dt>{t('review.dialog.worker')}</dt>
          <dd id="revision-worker-name">{own === null ? '…' : (worker ? markBidiControls(worker.name) : t('newJob.workerAny'))}</dd>
          <dt>{t('review.dialog.engine')}</dt>
          <dd id="revision-engine">{engineLabel}</dd>
        </dl>
        {pick?.dropped && (
          <p id="revision-worker-dropped">
            {pick.dropped.reason === 'gone'
              ? t('review.dialog.workerGone', { base: revisionNo(base), n })
              : t('review.dialog.workerCantRevise', { base: revisionNo(base), n, name: markBidiControls(pick.dropped.worker.name) })}
          </p>
        )}
        {offline && <p id="revision-worker-offline">{t('newJob.workerOffline')}</p>}
        {noWorker && (
          <IxMessageBar id="revision-no-worker" type="warning" persistent>
            {t('review.dialog.noWorker', { n })}
          </IxMessageBar>
        )}
        <IxSelect
          id="revision-effort"
          label={t('review.dialog.effort')}
          value={effort.value}
          disabled={starting}
          onValueChange={(event: unknown) => setPicked(fieldValue(event))}
        >
          {effort.options.map((option) => (
            <IxSelectItem key={option.value} value={option.value} label={option.label} />
          ))}
        </IxSelect>
        {preview && isPackAgent(task.builtin_agent) && (
          <div>
            <h3>{t('review.dialog.parts')}</h3>
            {preview.parts.length > 0 ? (
              <ul id="revision-parts" className="rk-revision__parts">
                {preview.parts.map((part) => (
                  <li key={part.id}>{part.id}</li>
                ))}
              </ul>
            ) : (
              <p id="revision-parts">{t('review.dialog.noParts')}</p>
            )}
          </div>
        )}
        {whole && <p id="revision-whole">{t('review.dialog.whole')}</p>}
        {block && !starting && (
          <IxMessageBar id="revision-blocked" type="warning" persistent>
            {block}
          </IxMessageBar>
        )}
        {!ready && !block && !readFailed && (
          <p className="rk-revision-reading">
            <IxSpinner size="small" /> {commentsMode && drafts.data === undefined ? t('review.dialog.reading') : t('review.dialog.loading')}
          </p>
        )}
        {starting && <p id="revision-progress">{progressText}</p>}
        {failure && (
          <IxMessageBar id="revision-error" type="alarm" persistent>
            {failure}
          </IxMessageBar>
        )}
        <div className="rk-modal__actions">
          <IxButton id="revision-cancel" variant="secondary" disabled={starting} onClick={dismiss}>
            {t('common.cancel')}
          </IxButton>
          <IxButton id="revision-start" disabled={starting || !ready || readFailed || block !== null} loading={starting} onClick={() => void start()}>
            {t('review.dialog.start')}
          </IxButton>
        </div>
      </div>
    </div>,
    document.body,
  );
}
