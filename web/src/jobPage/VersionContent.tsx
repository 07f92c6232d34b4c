// The body of the job page for the version it shows: the open questions, the tabs (pack,
// result, timeline, instructions, quotation editor, opened files) and the side column. It is
// mounted afresh for every shown version, so nothing of one version's tabs reaches another.
import { IxIcon, IxIconButton, IxMessageBar, IxPill } from '../ui/kit';
import { iconClose, iconFolderOpen } from '@siemens/ix-icons/icons';
import { useAtomValue } from 'jotai';
import { Suspense, useEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { currentVersionOf, isActiveJob, revisionNo } from '../data/jobModel';
import { versionFileName } from '../ui/fileNames';
import type { Job, JobArtifact } from '../data/records';
import { visibleOutputs } from '../pack';
import { findQuotationOutputs } from '../quote';
import { openVersionBlock, useTaskComments, type CommentAnchor, type CommentRequest, type RedoPart, type ReviewBinding } from '../review';
import { useJobChannel } from '../state/feeds';
import { userIdAtom } from '../state/session';
import { ArchiveEntryViewer, ArtifactViewer, MarkdownView } from '../viewers';
import { ArchiveBrowser, type ArchiveBrowserProps } from '../jobs/ArchiveBrowser';
import { useJobArtifacts, useJobEvents } from '../jobs/jobQueries';
import { JobTimeline } from '../jobs/JobTimeline';
import { lazyParts } from './lazyParts';
import { OpenQuestions, QuestionHistory, useOpenRound } from '../jobs/OpenQuestions';
import { ResultPanel, type ResultPanelProps } from './ResultPanel';
import { PartLoading } from './PartLoading';
import { failedRead, ReadFailed, ReadStale, staleRead } from '../ui/ReadFailed';
import { versionInputs } from './versionInputs';
import { InputsCard, NotesCard, OutputsCard, OverviewCard } from './VersionSide';
import {
  activeTab,
  browseTab,
  defaultTab,
  entryTab,
  fileTabId,
  fileTabNames,
  fixedTabs,
  listedFileTabs,
  openFileTab,
  viewTab,
  type FileTab,
  type FixedTab,
  type TabId,
} from './versionTabs';
import { OutsideText } from '../ui/outsideText';

export interface VersionContentProps {
  task: Job;
  versions: readonly Job[];
  shown: Job;
  /** The shown version's quotation is being edited. */
  editing: boolean;
  /** Raised by every press of "Edit quotation". */
  editRequests: number;
  /** Sets or clears the version being edited. */
  onEditing: (versionId: string | null) => void;
  /** Shows another revision (a saved edit, a started revision). */
  onSaved: (revisionNo: number) => void;
  reviewing: boolean;
  /** The backend could not be reached on the last read: nothing shown is live. */
  offline?: boolean;
  onCloseReview: () => void;
}

const FIXED_LABELS: Record<FixedTab, string> = {
  pack: 'pack.tab',
  result: 'job.result',
  timeline: 'job.timeline',
  instructions: 'job.instructions',
  'quote-edit': 'quoteEditor.title',
};

export function VersionContent(props: VersionContentProps) {
  const { task, versions, shown, editing, editRequests, onEditing, onSaved, reviewing, onCloseReview, offline = false } = props;
  const { t } = useTranslation();
  const userId = useAtomValue(userIdAtom);
  useJobChannel(shown.id);

  // Leaving the version ends its editing.
  const clearEditing = useRef(onEditing);
  clearEditing.current = onEditing;
  useEffect(() => () => clearEditing.current(null), []);

  const own = useJobArtifacts(shown.id);
  const isRoot = shown.id === task.id;
  const rootFiles = useJobArtifacts(task.id, !isRoot);
  const outputsFailed = failedRead(own);
  const inputsFailed = isRoot ? outputsFailed : failedRead(rootFiles, own);
  const filesStale = isRoot ? staleRead(own) : staleRead(own, rootFiles);

  const [selected, setSelected] = useState<TabId | null>(null);
  const [openTabs, setOpenTabs] = useState<readonly FileTab[]>([]);
  const [seenRequests, setSeenRequests] = useState(editRequests);
  if (seenRequests !== editRequests) {
    setSeenRequests(editRequests);
    setSelected('quote-edit');
  }

  const ownFiles = own.data ?? [];
  const allOutputs = ownFiles.filter((file) => file.kind === 'output');
  const outputs = visibleOutputs(task.builtin_agent, allOutputs);
  const rootInputs = (isRoot ? own.data : rootFiles.data)?.filter((file) => file.kind === 'input') ?? [];
  const listing = versionInputs(shown, rootInputs, ownFiles.filter((file) => file.kind === 'input'), t);
  const quotation = findQuotationOutputs(allOutputs);

  // A file tab shows only while its file is listed; the listed names of revision files are the shown ones.
  const listed = new Map<string, JobArtifact>([...listing.inputs, ...allOutputs].map((file) => [file.id, file]));
  const fileTabs = listedFileTabs(openTabs, new Set(listed.keys()));

  const PackTab = lazyParts.packTab;
  const Editor = lazyParts.quotationEditor;
  const ReviewPanel = lazyParts.reviewPanel;
  const RevisionDialog = lazyParts.revisionDialog;
  const facts = {
    task,
    shown,
    outputsUnknown: own.isPending || outputsFailed !== null,
    outputNames: outputs.map((output) => output.name),
    editing,
    hasQuoteData: quotation.data !== undefined,
    // Every build has the pack tab and the editor.
    canShowPack: true,
    canEdit: true,
  };
  const fixed = fixedTabs(facts);
  const fallback = defaultTab(facts, fixed);
  const active = activeTab(selected, fixed, fileTabs, fallback);

  // A file is opened from the side column or an archive's list, often scrolled far below the
  // tabs: each opening brings the tabs, with the viewer under them, back into sight.
  const tabsRef = useRef<HTMLDivElement>(null);
  const [opened, setOpened] = useState(0);
  useEffect(() => {
    if (opened > 0) tabsRef.current?.scrollIntoView?.({ block: 'nearest' });
  }, [opened]);
  const open = (tab: FileTab) => {
    setOpenTabs((tabs) => openFileTab(tabs, tab));
    setSelected(fileTabId(tab.key));
    setOpened((n) => n + 1);
  };
  const close = (key: string) => {
    setOpenTabs((tabs) => tabs.filter((tab) => tab.key !== key));
    if (active === fileTabId(key)) setSelected(null);
  };
  const onView = (artifact: JobArtifact) => open(viewTab(artifact.id));
  const onBrowse = (artifact: JobArtifact) => open(browseTab(artifact.id));

  // Review: the comment a pack view asks for waits here until the review panel has taken it.
  const current = currentVersionOf(task, versions);
  const comments = useTaskComments(task.id, reviewing);
  const [asked, setAsked] = useState<CommentRequest | null>(null);
  const askedSeq = useRef(0);
  // Closing the review discards the comment it was asked for (the panel asked first).
  if (!reviewing && asked !== null) setAsked(null);
  const review: ReviewBinding | undefined = reviewing
    ? {
        drafts: (comments.data ?? []).filter((comment) => comment.submitted_in === null),
        jobId: shown.id,
        pending: asked?.anchor ?? null,
        comment:
          shown.id === current.id
            ? (anchor: CommentAnchor, snapshot?: Promise<Blob>) => {
                snapshot?.catch(() => {});
                setAsked({ anchor, snapshot, seq: ++askedSeq.current });
              }
            : undefined,
      }
    : undefined;

  const [dialog, setDialog] = useState<{ parts?: readonly RedoPart[] } | null>(null);
  const owner = userId !== undefined && userId === task.owner_id;
  const continueRest =
    owner && shown.status === 'succeeded' && shown.id === current.id
      ? { blocked: openVersionBlock(versions, t), onStart: (parts: readonly RedoPart[]) => setDialog({ parts }) }
      : undefined;

  const wide = active === 'pack' || active === 'quote-edit';
  // Cut off from the backend, the page is its last read: it does not say it is live.
  const live = isActiveJob(shown) && !offline;
  // The questions' card sits above the tabs: while it waits for an answer the page holds still.
  const asking = useOpenRound(shown) !== undefined;

  return (
    <div className={['rk-detail-grid', wide ? 'rk-detail-grid--full' : '', reviewing ? 'rk-detail-grid--review' : ''].filter(Boolean).join(' ')}>
      <div className="rk-detail-main">
        <OpenQuestions job={shown} />
        <div ref={tabsRef} className="rk-tabs" role="tablist">
          {fixed.map((tab) => (
            <button key={tab} type="button" role="tab" id={`job-tab-${tab}`} className="rk-view-tab" aria-selected={active === tab} onClick={() => setSelected(tab)}>
              {t(FIXED_LABELS[tab])}
            </button>
          ))}
          {fileTabs.map((tab) => {
            const { label, title } = fileTabNames(tab, listed.get(tab.artifactId)!);
            return (
              <span key={tab.key} className="rk-view-tab rk-view-tab--file">
                <button type="button" role="tab" id={`job-tab-${tab.key}`} title={title} aria-selected={active === fileTabId(tab.key)} onClick={() => setSelected(fileTabId(tab.key))}>
                  {tab.key.startsWith('browse-') && <IxIcon name={iconFolderOpen} size="16" />}
                  <OutsideText text={label} />
                </button>
                <IxIconButton
                  id={`job-tab-close-${tab.key}`}
                  icon={iconClose}
                  variant="subtle-tertiary"
                  size="16"
                  aria-label={t('viewer.close', { name: label })}
                  title={t('viewer.close', { name: label })}
                  onClick={() => close(tab.key)}
                />
              </span>
            );
          })}
        </div>

        {fixed.includes('pack') && (
          <Panel tab="pack" active={active}>
            <Suspense fallback={<PartLoading />}>
              <PackTab
                task={task}
                versions={versions}
                job={shown}
                outputs={outputs}
                loading={own.isPending}
                failed={outputsFailed}
                onOpenFile={onView}
                onShowResult={() => setSelected('result')}
                review={review}
                continueRest={continueRest}
              />
            </Suspense>
          </Panel>
        )}
        {active === 'result' && (
          <Panel tab="result" active={active}>
            <VersionResult task={task} versions={versions} shown={shown} quotation={quotation} outputs={outputs} />
          </Panel>
        )}
        {active === 'timeline' && (
          <Panel tab="timeline" active={active}>
            <section className="rk-panel">
              <div className="rk-panel__head rk-panel__head--card">
                <h2 className="rk-panel__title">{t('job.timeline')}</h2>
                {live && (
                  <IxPill id="job-live" variant="success" outline={false} className="rk-live">
                    <span className="rk-dot rk-dot--live" aria-hidden="true" />
                    {t('job.live')}
                  </IxPill>
                )}
              </div>
              {shown.status === 'queued' && (
                <IxMessageBar id="job-waiting-worker" type="info" persistent>
                  {t('job.waitingForWorker')}
                </IxMessageBar>
              )}
              <VersionTimeline jobId={shown.id} live={live} follow={!asking} />
            </section>
          </Panel>
        )}
        {active === 'instructions' && (
          <Panel tab="instructions" active={active}>
            <section className="rk-panel">
              <MarkdownView>{shown.instructions}</MarkdownView>
            </section>
          </Panel>
        )}
        {fixed.includes('quote-edit') && quotation.data && (
          <Panel tab="quote-edit" active={active}>
            <section className="rk-panel">
              <h2 className="rk-panel__title">{t('quoteEditor.title')}</h2>
              <Suspense fallback={<PartLoading />}>
                <Editor
                  job={shown}
                  task={task}
                  versions={versions}
                  data={quotation.data}
                  onDone={(saved) => {
                    onEditing(null);
                    setSelected('result');
                    if (saved) onSaved(revisionNo(saved));
                  }}
                />
              </Suspense>
            </section>
          </Panel>
        )}
        {fileTabs.map((tab) => (
          <Panel key={tab.key} tab={fileTabId(tab.key)} active={active}>
            <FilePanel tab={tab} artifact={listed.get(tab.artifactId)!} saveAs={(name) => versionFileName(task.title, revisionNo(shown), name)} onEntry={(entry, index) => open(entryTab(tab.artifactId, entry, index))} />
          </Panel>
        ))}
      </div>

      <aside className="rk-detail-side">
        {reviewing && (
          <Suspense fallback={<PartLoading />}>
            <ReviewPanel
              task={task}
              versions={versions}
              shown={shown}
              onClose={onCloseReview}
              onSubmit={() => setDialog({})}
              asked={asked}
              onAskedDone={(seq) => setAsked((request) => (request?.seq === seq ? null : request))}
            />
          </Suspense>
        )}
        <div className="rk-detail-side__cards">
          <OverviewCard task={task} shown={shown} />
          <QuestionHistory job={shown} />
          {task.builtin_agent && task.options?.notes && <NotesCard notes={task.options.notes} />}
          {filesStale && <ReadStale id="job-files-stale" read={filesStale} />}
          <OutputsCard task={task} shown={shown} outputs={outputs} failed={outputsFailed} onView={onView} onBrowse={onBrowse} />
          <InputsCard task={task} shown={shown} listing={listing} failed={inputsFailed} onView={onView} onBrowse={onBrowse} />
        </div>
      </aside>

      {dialog &&
        createPortal(
          <Suspense fallback={null}>
            <RevisionDialog
              task={task}
              versions={versions}
              parts={dialog.parts}
              onClose={() => setDialog(null)}
              onStarted={(version) => {
                setDialog(null);
                onSaved(revisionNo(version));
              }}
            />
          </Suspense>,
          document.body,
        )}
    </div>
  );
}

/** A tab's panel; hidden while another tab is active, so what it holds keeps its state. */
function Panel({ tab, active, children }: { tab: TabId; active: TabId; children: ReactNode }) {
  const id = tab.startsWith('file:') ? tab.slice('file:'.length) : tab;
  return (
    <div role="tabpanel" className="rk-view-panel" id={`job-panel-${id}`} aria-labelledby={`job-tab-${id}`} hidden={tab !== active}>
      {children}
    </div>
  );
}

function FilePanel({ tab, artifact, saveAs, onEntry }: { tab: FileTab; artifact: JobArtifact; saveAs: (name: string) => string; onEntry: ArchiveBrowserProps['onView'] }) {
  const { t } = useTranslation();
  const { title } = fileTabNames(tab, artifact);
  return (
    <section className="rk-panel">
      <h2 className="rk-panel__title rk-ellipsis" title={title}>
        {title}
      </h2>
      {tab.key.startsWith('browse-') ? (
        <>
          <IxMessageBar className="rk-archive__note" type="info" persistent>
            {t('archive.temporary')}
          </IxMessageBar>
          <ArchiveBrowser artifact={artifact} id={`archive-${artifact.id}`} onView={onEntry} />
        </>
      ) : tab.entry ? (
        <ArchiveEntryViewer artifact={artifact} entry={tab.entry} id={`viewer-${artifact.id}-${tab.entryIndex}`} saveAs={saveAs(tab.entry.path)} />
      ) : (
        <ArtifactViewer artifact={artifact} id={`viewer-${artifact.id}`} saveAs={saveAs(artifact.name)} />
      )}
    </section>
  );
}

// The version's events are followed by the two tabs that show them, not by the whole content: a
// step that arrives draws the timeline again, not the tabs and the side column around it.

function VersionTimeline({ jobId, live, follow }: { jobId: string; live: boolean; follow: boolean }) {
  const events = useJobEvents(jobId);
  const failed = failedRead(events);
  const stale = staleRead(events);
  if (failed) return <ReadFailed id="job-events-failed" read={failed} />;
  return (
    <>
      {stale && <ReadStale id="job-events-stale" read={stale} />}
      <JobTimeline events={events.data ?? []} live={live} follow={follow} />
    </>
  );
}

function VersionResult(props: Omit<ResultPanelProps, 'events' | 'eventsFailed'>) {
  // The events only word an error: a version without one does not read them.
  const events = useJobEvents(props.shown.id, Boolean(props.shown.error));
  const stale = staleRead(events);
  return (
    <>
      {stale && <ReadStale id="job-error-events-stale" read={stale} />}
      <ResultPanel {...props} events={events.data ?? []} eventsFailed={failedRead(events)} />
    </>
  );
}
