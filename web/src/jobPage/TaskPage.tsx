// One task on the job page: the shown version chosen from the URL, the task's actions in the
// header, the version's actions beside the version bar, and the version's content or the
// compare of two versions.
import { IxButton } from '../ui/kit';
import { iconCancel, iconCompare, iconEye, iconPen, iconRedo, iconStar, iconTrashcan, iconUpload } from '@siemens/ix-icons/icons';
import { useAtomValue } from 'jotai';
import { queryClientAtom } from 'jotai-tanstack-query';
import { Suspense, useEffect, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useSearchParams } from 'react-router';
import { compareCandidates, VersionBar } from '../compare';
import { activeVersion, currentVersionOf, revisionNo } from '../data/jobModel';
import { queryKeys } from '../data/queryKeys';
import type { Job, Task } from '../data/records';
import { dropActiveGuard, runGuarded } from '../platform/unsavedGuard';
import { findQuotationOutputs } from '../quote';
import { isAdminAtom, userIdAtom } from '../state/session';
import { confirmDialog } from '../ui/confirmDialog';
import { jobLink } from '../ui/jobLink';
import { PageHeader } from '../ui/PageHeader';
import { setSearchParam } from '../ui/searchParams';
import { JobStatusPill } from '../ui/StatusPills';
import { showErrorToast, showNoticeToast, showSuccessToast } from '../ui/toast';
import { WithTooltip } from '../ui/WithTooltip';
import { deleteJobsAtom } from '../jobs/deleteJobs';
import { cancelJobAtom, DraftWithoutInputsError, submitJobAtom } from '../jobs/jobActions';
import { useJobArtifacts } from '../jobs/jobQueries';
import { ERROR_CODES, hasErrorCode } from '../data/backendErrors';
import { lazyParts } from './lazyParts';
import { PartLoading } from './PartLoading';
import { cancelTarget, deleteOffer, rerunOffered, rerunPath, versionActions } from './taskActions';
import { deleteVersionAtom, setCurrentVersionAtom, taskQuery, VersionNotDeletableError } from '../jobs/taskService';
import { canCompare, comparedPair, pickForSide, readRevisionParam, shownVersionOf, startCompare, type CompareSide } from './taskView';
import { useTopOnFinish } from './useTopOnFinish';
import { VersionContent } from './VersionContent';
import { markBidiControls } from '../ui/outsideText';
import { ReadStale, type StaleRead } from '../ui/ReadFailed';

export interface TaskPageProps {
  task: Job;
  /** The task's versions by ascending revision number. */
  versions: Job[];
  /** The task's read that failed again while the page shows what it read before. */
  stale?: StaleRead | null;
}

const compareViewOf = (agent: string | null) =>
  agent === 'tobin' ? lazyParts.packCompareView : agent === 'tavelo' ? lazyParts.quotationCompareView : null;

export function TaskPage({ task, versions, stale = null }: TaskPageProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [params, setParams] = useSearchParams();
  const client = useAtomValue(queryClientAtom);
  const userId = useAtomValue(userIdAtom);
  const isAdmin = useAtomValue(isAdminAtom);
  const submit = useAtomValue(submitJobAtom);
  const cancel = useAtomValue(cancelJobAtom);
  const deleteJobs = useAtomValue(deleteJobsAtom);
  const setCurrent = useAtomValue(setCurrentVersionAtom);
  const deleteVersion = useAtomValue(deleteVersionAtom);

  const [editing, setEditing] = useState<string | null>(null);
  const [editRequests, setEditRequests] = useState(0);
  const [reviewing, setReviewing] = useState<string | null>(null);
  const [swapped, setSwapped] = useState<string | null>(null);
  // One action at a time: a second press while one runs does nothing.
  const running = useRef(false);
  const [busy, setBusy] = useState(false);

  const shown = shownVersionOf(task, versions, params, editing);
  const pageRef = useRef<HTMLDivElement>(null);
  useTopOnFinish(shown, pageRef);
  const current = currentVersionOf(task, versions);
  const owner = userId !== undefined && userId === task.owner_id;
  const n = revisionNo(shown);

  const CompareView = compareViewOf(task.builtin_agent);
  const candidates = compareCandidates(task, versions);
  const compareOffered = CompareView !== null && canCompare(candidates, shown);
  const pair = CompareView ? comparedPair(candidates, shown, readRevisionParam(params, 'compare'), swapped) : null;
  const underReview = reviewing === shown.id;

  // The review belongs to one version, a swap to one pair.
  useEffect(() => {
    if (reviewing !== null && reviewing !== shown.id) setReviewing(null);
  }, [reviewing, shown.id]);
  useEffect(() => {
    if (swapped !== null && pair?.key !== swapped) setSwapped(null);
  }, [swapped, pair?.key]);

  const files = useJobArtifacts(shown.id);
  const quoteData = files.data ? findQuotationOutputs(files.data.filter((file) => file.kind === 'output')).data : undefined;
  const actions = versionActions({
    task,
    versions,
    shown,
    current,
    owner,
    reviewing: underReview,
    comparing: pair !== null,
    outputsUnknown: files.isPending || (files.isError && files.data === undefined),
    hasQuoteData: quoteData !== undefined,
    canReview: true,
    canEdit: true,
  });

  const setKeys = (keys: Record<string, number | null>, replace = false) => {
    let next = params;
    for (const [key, value] of Object.entries(keys)) next = setSearchParam(next, key, value === null ? null : String(value));
    setParams(next, { replace });
  };
  const showRevision = (m: number) => setKeys({ v: m, compare: null });

  async function act(action: () => Promise<void>) {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    try {
      await action();
    } catch (error) {
      showErrorToast(t('common.error'), error);
    } finally {
      running.current = false;
      setBusy(false);
    }
  }
  const failNotice = (message: string) => showNoticeToast('error', t('common.error'), message);
  const activeIn = (rows: readonly Job[] | undefined) => (rows ? activeVersion(rows) : null);

  const offer = deleteOffer(task, versions);
  const deleteTask = () =>
    act(async () => {
      if (!offer) return;
      const label = t(offer.draft ? 'job.deleteDraft' : 'job.delete');
      if (!(await confirmDialog(label, t(offer.message), label, t('common.cancel')))) return;
      // Another window may have started a version while the question was open.
      const started = activeIn(client.getQueryData<Task | null>(queryKeys.task(task.id))?.versions);
      if (started) return failNotice(t('versions.deleteBlocked', { n: revisionNo(started) }));
      const deleted = await deleteJobs.mutateAsync([task]);
      if (deleted.length === 0) {
        const fresh = await client.fetchQuery({ ...taskQuery(task.id), staleTime: 0 });
        const active = activeIn(fresh?.versions);
        return failNotice(active ? t('versions.deleteBlocked', { n: revisionNo(active) }) : t('job.deleteFailed'));
      }
      showSuccessToast(t(offer.draft ? 'job.draftDeleted' : 'job.deleted'));
      // The page goes with its task; nothing on it is worth holding the way out for.
      dropActiveGuard();
      void navigate('/jobs');
    });

  // A procedure refuses with 22023 when the job is no longer in the state the button was shown for
  // (another window or a worker moved it): the page reads it again and says so in words.
  const movedOn = async (error: unknown, key: string) => {
    if (!hasErrorCode(error, ERROR_CODES.invalidArguments)) throw error;
    await client.invalidateQueries({ queryKey: queryKeys.task(task.id), exact: true });
    failNotice(t(key));
  };

  const submitTask = () =>
    act(async () => {
      try {
        await submit.mutateAsync(task);
      } catch (error) {
        if (error instanceof DraftWithoutInputsError) return failNotice(t('job.submitNeedsInputs'));
        return movedOn(error, 'job.submitMovedOn');
      }
      showSuccessToast(t('newJob.success'));
    });

  const target = cancelTarget(task, versions);
  const cancelLabel = target?.revision_of ? t('versions.cancel', { n: revisionNo(target) }) : t('job.cancel');
  const cancelTask = () =>
    act(async () => {
      if (!target || !(await confirmDialog(cancelLabel, t('job.cancelConfirm'), cancelLabel, t('common.back')))) return;
      try {
        await cancel.mutateAsync(target.id);
      } catch (error) {
        return movedOn(error, 'job.cancelMovedOn');
      }
      showNoticeToast('info', target.revision_of ? t('versions.cancelled', { n: revisionNo(target) }) : t('job.cancelled'));
    });

  const makeCurrent = () =>
    act(async () => {
      await setCurrent.mutateAsync({ taskId: task.id, versionId: shown.id });
      showSuccessToast(t('versions.madeCurrent', { n }));
    });

  const removeVersion = () =>
    act(async () => {
      const title = t('versions.deleteTitle', { n });
      if (!(await confirmDialog(title, t('versions.deleteConfirm', { n }), title, t('common.cancel')))) return;
      try {
        await deleteVersion.mutateAsync(shown);
      } catch (error) {
        if (error instanceof VersionNotDeletableError) return failNotice(t('versions.notDeletable', { n }));
        throw error;
      }
      showSuccessToast(t('versions.deleted', { n }));
      const taskPage = jobLink(task.id);
      if (taskPage) void navigate(taskPage, { replace: true });
    });

  const toggleCompare = () => {
    if (pair) return setKeys({ compare: null });
    const keys = startCompare(shown, candidates);
    if (keys) setKeys(keys);
  };
  const toggleReview = () => {
    if (underReview) {
      void runGuarded(() => setReviewing(null));
      return;
    }
    setReviewing(shown.id);
    if (readRevisionParam(params) !== n) setKeys({ v: n }, true);
  };
  const closeReview = () => void runGuarded(() => setReviewing(null));
  const editQuotation = () => {
    setEditing(shown.id);
    setEditRequests((count) => count + 1);
  };

  const deleteBlocked = offer?.blockedBy ?? null;
  const headerActions: ReactNode[] = [];
  if (offer) {
    const button = (
      <IxButton
        key="delete"
        id={offer.draft ? 'job-delete-draft-btn' : 'job-delete-btn'}
        variant="danger-secondary"
        icon={iconTrashcan}
        disabled={busy || deleteBlocked !== null}
        onClick={() => void deleteTask()}
      >
        {t(offer.draft ? 'job.deleteDraft' : 'job.delete')}
      </IxButton>
    );
    headerActions.push(
      deleteBlocked === null ? (
        button
      ) : (
        <WithTooltip key="delete" text={t('versions.deleteBlocked', { n: deleteBlocked })}>
          {button}
        </WithTooltip>
      ),
    );
  }
  if (task.status === 'draft') {
    headerActions.push(
      <IxButton key="submit" id="job-submit-draft-btn" variant="primary" icon={iconUpload} disabled={busy} onClick={() => void submitTask()}>
        {t('job.submit')}
      </IxButton>,
    );
  }
  if (target) {
    headerActions.push(
      <IxButton key="cancel" id="job-cancel-btn" variant="secondary" icon={iconCancel} disabled={busy} onClick={() => void cancelTask()}>
        {cancelLabel}
      </IxButton>,
    );
  }
  if (rerunOffered(task, isAdmin)) {
    headerActions.push(
      <IxButton key="rerun" id="job-rerun-btn" variant="secondary" icon={iconRedo} disabled={busy} onClick={() => void navigate(rerunPath(task))}>
        {t('job.rerun')}
      </IxButton>,
    );
  }

  const versionButtons: ReactNode[] = [];
  if (compareOffered) {
    versionButtons.push(
      <IxButton key="compare" id="version-compare" variant={pair ? 'primary' : 'secondary'} icon={iconCompare} aria-pressed={pair !== null} onClick={toggleCompare}>
        {t('versions.compare')}
      </IxButton>,
    );
  }
  if (actions.review) {
    versionButtons.push(
      <IxButton key="review" id="version-review" variant={underReview ? 'primary' : 'secondary'} icon={iconEye} aria-pressed={underReview} onClick={toggleReview}>
        {t('review.open')}
      </IxButton>,
    );
  }
  if (actions.edit) {
    const button = (
      <IxButton key="edit" id="quotation-edit" variant="secondary" icon={iconPen} disabled={!actions.edit.enabled} onClick={editQuotation}>
        {t('quoteEditor.edit')}
      </IxButton>
    );
    versionButtons.push(
      actions.edit.noData ? (
        <WithTooltip key="edit" text={t('versions.noQuoteData', { n })}>
          {button}
        </WithTooltip>
      ) : (
        button
      ),
    );
  }
  if (actions.makeCurrent) {
    versionButtons.push(
      <IxButton key="current" id="version-make-current" variant="secondary" icon={iconStar} disabled={busy} onClick={() => void makeCurrent()}>
        {t('versions.makeCurrent')}
      </IxButton>,
    );
  }
  if (actions.deleteVersion) {
    versionButtons.push(
      <WithTooltip key="delete" text={t('versions.deleteTitle', { n })}>
        <IxButton id="version-delete" variant="danger-secondary" icon={iconTrashcan} disabled={busy} onClick={() => void removeVersion()}>
          {t('versions.delete')}
        </IxButton>
      </WithTooltip>,
    );
  }

  let bar: ReactNode = null;
  if (versions.length > 0 || versionButtons.length > 0) {
    bar = (
      <VersionBar task={task} versions={versions} current={current} shown={shown} compared={pair?.bar} onShow={showRevision}>
        {versionButtons.length > 0 ? versionButtons : undefined}
      </VersionBar>
    );
  } else if (actions.editMayCome) {
    // Holds the bar's height while the files load, so the page does not jump when the edit action comes.
    bar = (
      <div className="rk-version-bar rk-version-bar--reserved" aria-hidden="true">
        <div className="rk-version-bar__chips">
          <span className="rk-version-chip">{'\u00a0'}</span>
        </div>
      </div>
    );
  }

  const pick = (side: CompareSide, m: number) => pair && setKeys(pickForSide(pair, side, m));
  const swap = () => pair && setSwapped((old) => (old === pair.key ? null : pair.key));

  return (
    <div ref={pageRef} className="rk-page">
      <PageHeader
        title={markBidiControls(task.title)}
        headerSlot={<JobStatusPill status={shown.status} waiting={shown.waiting_until !== null} />}
        hasBackButton
        onBackButtonClick={() => void navigate('/jobs')}
        actions={headerActions.length > 0 ? <div className="rk-row">{headerActions}</div> : undefined}
      />
      {stale && <ReadStale id="job-last-read" read={stale} note="job.lastRead" />}
      {bar}
      {pair && CompareView ? (
        <Suspense fallback={<PartLoading />}>
          <CompareView task={task} versions={versions} first={pair.first} second={pair.second} showing={pair.showing} onPick={pick} onSwap={swap} />
        </Suspense>
      ) : (
        <VersionContent
          key={shown.id}
          task={task}
          versions={versions}
          shown={shown}
          editing={editing === shown.id}
          editRequests={editRequests}
          onEditing={setEditing}
          onSaved={showRevision}
          reviewing={underReview}
          onCloseReview={closeReview}
          offline={stale !== null}
        />
      )}
    </div>
  );
}

