import { IxButton, IxInput, IxMessageBar, IxSpinner, IxTextarea, IxTypography, showToast } from '../ui/kit';
import { iconRocket } from '@siemens/ix-icons/icons';
import { useAtomValue } from 'jotai';
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useSearchParams } from 'react-router';
import { fieldValue } from '../ui/fieldValue';
import type { UnsavedGuard } from '../platform/unsavedGuard';
import { useUnsavedGuard } from '../platform/useUnsavedGuard';
import type { BuiltinAgent, JobArtifact, ReportLanguage } from '../data/records';
import { uiLanguageOf } from '../i18n/languages';
import { isAdminAtom, userIdAtom } from '../state/session';
import { builtinAgentsAtom } from '../ui/builtinAgents';
import { confirmDialog } from '../ui/confirmDialog';
import { localIsoDate, localizedText } from '../ui/format';
import { failedRead, ReadFailed, ReadStale, staleRead, type StaleRead } from '../ui/ReadFailed';
import { PageHeader } from '../ui/PageHeader';
import { workersAtom } from '../workers';
import { AgentTiles } from './AgentTiles';
import { createJobAtom, type LocalFile } from './createJob';
import { creationFailureText } from './creationFailureText';
import { useJob, useJobArtifacts } from './jobQueries';
import { NewJobFiles } from './NewJobFiles';
import {
  acceptsFile,
  addFiles,
  agentOf,
  ANY_CHOICE,
  automaticTitle,
  canSubmit,
  chooseAgent,
  effortChoices,
  enabledAgents,
  engineFor,
  engineReportsEfforts,
  jobOptions,
  NOTES_MAX_CHARS,
  pasteIsCut,
  offeredWorkers,
  someWorkerRuns,
  priorityOf,
  sentEffort,
  sentTitle,
  settingsFrom,
  shortcutKeys,
  shownEffort,
} from './newJobModel';
import { NewJobOptions } from './NewJobOptions';
import { EngineUsage } from '../workers';

async function localFile(file: File): Promise<LocalFile> {
  return { name: file.name, type: file.type, size: file.size, bytes: new Uint8Array(await file.arrayBuffer()) };
}

/** Starts a job: an agent (or a custom task), input files, a worker, an engine and options. */
export function NewJobPage() {
  const agents = useAtomValue(builtinAgentsAtom);
  if (agents.isPending) {
    return (
      <div className="rk-center">
        <IxSpinner size="large" />
      </div>
    );
  }
  const failed = failedRead(agents);
  if (failed) {
    return (
      <div className="rk-page">
        <ReadFailed id="new-job-agents-failed" read={failed} />
      </div>
    );
  }
  return <NewJobForm agents={enabledAgents(agents.data ?? [])} agentsStale={staleRead(agents)} />;
}

function NewJobForm({ agents, agentsStale }: { agents: BuiltinAgent[]; agentsStale: StaleRead | null }) {
  const { t, i18n } = useTranslation();
  const navigate = useNavigate();
  const [params, setParams] = useSearchParams();
  const isAdmin = useAtomValue(isAdminAtom);
  const userId = useAtomValue(userIdAtom);
  const workersQuery = useAtomValue(workersAtom);
  // The workers the job may go to: without them the choice would say there is none.
  const workersUnread = failedRead(workersQuery);
  const workersStale = staleRead(workersQuery);
  const create = useAtomValue(createJobAtom);

  const choice = chooseAgent(params.get('agent'), agents, isAdmin);
  const agent = agentOf(choice);
  const fromId = params.get('from');

  const [title, setTitle] = useState('');
  const [instructions, setInstructions] = useState('');
  const [workerChoice, setWorkerChoice] = useState(ANY_CHOICE);
  const [engineChoice, setEngineChoice] = useState(ANY_CHOICE);
  const [priority, setPriority] = useState('0');
  const [pickedEffort, setPickedEffort] = useState<string | null>(null);
  const [locale, setLocale] = useState<ReportLanguage>(() => uiLanguageOf(i18n.language));
  const [notes, setNotes] = useState('');
  // A paste the notes' limit cut short, said until the notes are shorter than the limit again.
  const [notesCut, setNotesCut] = useState(false);
  const [askWaitMinutes, setAskWaitMinutes] = useState(30);
  const [files, setFiles] = useState<File[]>([]);
  const [kept, setKept] = useState<JobArtifact[]>([]);
  const [uploading, setUploading] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const [edited, setEdited] = useState(false);

  // Running a task again: the settings and inputs of the task's root, taken over once per root.
  const fromJob = useJob(fromId);
  const rootId = fromJob.data ? (fromJob.data.revision_of ?? fromJob.data.id) : null;
  const root = useJob(rootId);
  const rootFiles = useJobArtifacts(rootId);
  const filledRoot = useRef<string | null>(null);
  useEffect(() => {
    if (!root.data || !rootFiles.data || filledRoot.current === root.data.id) return;
    filledRoot.current = root.data.id;
    const settings = settingsFrom(root.data, rootFiles.data);
    setTitle(settings.title);
    setInstructions(settings.instructions);
    setWorkerChoice(settings.worker);
    setEngineChoice(settings.engine);
    setPriority(settings.priority);
    setPickedEffort(settings.effort);
    if (settings.locale) setLocale(settings.locale);
    setNotes(settings.notes);
    if (settings.askWaitMinutes !== null) setAskWaitMinutes(settings.askWaitMinutes);
    setKept(settings.kept);
  }, [root.data, rootFiles.data]);
  const rerunRoot = fromId && root.data ? root.data : null;

  const workers = offeredWorkers(workersQuery.data ?? [], userId, agent);
  const worker = workers.find((candidate) => candidate.id === workerChoice) ?? null;
  const engine = engineFor(worker, engineChoice);
  const efforts = effortChoices(agent, worker, engine);
  const effort = shownEffort(efforts, pickedEffort, agent, worker, engine);
  const agentName = localizedText(agent?.name);
  const autoTitle = automaticTitle(agentName, agent, files, kept, localIsoDate());
  const ready = canSubmit({ creating, choice, worker, title, instructions, fileCount: files.length + kept.length });

  // Typed text and picked files are lost when the page is left; a running creation is not.
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  const unsaved = edited && !creating;
  // Picking another agent rewrites the search keys but keeps the form: not a departure.
  const switchingAgent = useRef(false);
  const guard = useRef<UnsavedGuard>({ pending: () => false, ask: () => Promise.resolve(true) });
  guard.current = {
    pending: () => unsaved && !switchingAgent.current,
    ask: () => confirmDialog(t('newJob.discardTitle'), t('newJob.discardConfirm'), t('newJob.discard'), t('common.back')),
  };
  useUnsavedGuard(guard, unsaved);

  const typed = (set: (value: string) => void) => (event: unknown) => {
    set(fieldValue(event));
    setEdited(true);
  };

  const pickAgent = (id: string) => {
    setError(null);
    setPickedEffort(null);
    const next = agentOf(chooseAgent(id, agents, isAdmin));
    setFiles((current) => current.filter((file) => acceptsFile(next, file.name)));
    setKept((current) => current.filter((artifact) => acceptsFile(next, artifact.name)));
    // The router asks the guard while it starts the navigation, so the flag spans that call only.
    switchingAgent.current = true;
    try {
      setParams(fromId ? { agent: id, from: fromId } : { agent: id }, { replace: true });
    } finally {
      switchingAgent.current = false;
    }
  };

  const add = (picked: File[]) => {
    const added = addFiles(files, picked, agent);
    setFiles(added.files);
    if (added.ignored.length) setError(t('newJob.unsupportedFiles', { names: added.ignored.join(', ') }));
    if (picked.length) setEdited(true);
  };

  // A second click or shortcut before the next render must not start a second job.
  const running = useRef(false);
  const submit = async (submitNow: boolean) => {
    if (!ready || running.current) return;
    running.current = true;
    setError(null);
    setCreating(true);
    try {
      const job = await create.mutateAsync({
        title: sentTitle(title, autoTitle, agent),
        instructions: agent ? '' : instructions.trim(),
        engine,
        targetWorkerId: worker?.id ?? null,
        builtinAgent: agent?.id ?? null,
        options: jobOptions({ effort: sentEffort(effort, engine, agent), locale, notes, askWaitMinutes, isAgent: agent !== null }),
        priority: priorityOf(priority),
        ...(rerunRoot ? { metadata: { rerun_of: rerunRoot.id } } : {}),
        files: await Promise.all(files.map(localFile)),
        copyInputs: kept,
        submit: submitNow,
        onProgress: (name) => setUploading(name),
      });
      setUploading(null);
      void showToast({ type: 'success', message: t(submitNow ? 'newJob.success' : 'newJob.draftSaved') });
      // A creation that outlived its page ends quietly; the user has gone elsewhere.
      if (mounted.current) navigate(`/jobs/${job.id}`);
    } catch (failure) {
      setUploading(null);
      setError(creationFailureText(t, failure));
    } finally {
      running.current = false;
      setCreating(false);
    }
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Enter' || !(event.ctrlKey || event.metaKey)) return;
    event.preventDefault();
    void submit(true);
  };

  const titlePlaceholder = agent ? autoTitle || t('newJob.titleAutoPreview', { agent: agentName }) : t('newJob.jobTitlePlaceholder');

  return (
    <div className="rk-page">
      <PageHeader
        title={t('newJob.title')}
        subtitle={t('newJob.subtitle')}
        hasBackButton
        onBackButtonClick={() => navigate(rerunRoot ? `/jobs/${rerunRoot.id}` : '/jobs')}
      />
      {agentsStale && <ReadStale id="new-job-agents-stale" read={agentsStale} />}
      <AgentTiles agents={agents} isAdmin={isAdmin} choice={choice} onPick={pickAgent} />
      {rerunRoot && (
        <IxMessageBar id="new-job-rerun-of" type="info" persistent>
          {t('newJob.rerunOf', { title: rerunRoot.title })}
        </IxMessageBar>
      )}
      {error && (
        <IxMessageBar type="alarm" onClosedChange={() => setError(null)}>
          {error}
        </IxMessageBar>
      )}
      {choice.kind !== 'none' && (
        <form className="rk-form-grid" noValidate onSubmit={(event) => event.preventDefault()} onKeyDown={onKeyDown}>
          <div className="rk-stack">
            <IxInput
              id="new-job-title"
              label={t('newJob.jobTitle')}
              required={!agent}
              value={title}
              placeholder={titlePlaceholder}
              helperText={agent ? t('newJob.titleOptional') : undefined}
              disabled={creating}
              onValueChange={typed(setTitle)}
            />
            {!agent && (
              <IxTextarea
                id="new-job-instructions"
                label={t('newJob.instructions')}
                required
                value={instructions}
                placeholder={t('newJob.instructionsPlaceholder')}
                helperText={t('newJob.instructionsHelp')}
                textareaRows={8}
                textareaWidth="100%"
                disabled={creating}
                onValueChange={typed(setInstructions)}
              />
            )}
            {agent && (
              <IxTextarea
                id="new-job-notes"
                label={t('newJob.notes')}
                value={notes}
                maxLength={NOTES_MAX_CHARS}
                placeholder={agent.id === 'data-import' ? t('newJob.importNotesPlaceholder') : t('newJob.notesPlaceholder')}
                helperText={t('newJob.notesHelp')}
                warningText={notesCut ? t('newJob.notesCut', { max: NOTES_MAX_CHARS }) : undefined}
                className={notesCut ? 'ix-warning' : undefined}
                onPaste={(event) => {
                  const field = event.nativeEvent.composedPath()[0];
                  const [start, end] = field instanceof HTMLTextAreaElement ? [field.selectionStart, field.selectionEnd] : [notes.length, notes.length];
                  if (pasteIsCut(notes, start, end, event.clipboardData.getData('text/plain'), NOTES_MAX_CHARS)) setNotesCut(true);
                }}
                textareaRows={4}
                textareaWidth="100%"
                disabled={creating}
                onValueChange={typed((value) => {
                  setNotes(value);
                  if (value.length < NOTES_MAX_CHARS) setNotesCut(false);
                })}
              />
            )}
            <NewJobFiles
              agent={agent}
              files={files}
              kept={kept}
              disabled={creating}
              onAdd={add}
              onRemoveFile={(index) => setFiles((current) => current.filter((_, at) => at !== index))}
              onRemoveKept={(id) => setKept((current) => current.filter((artifact) => artifact.id !== id))}
            />
            <div className="rk-row">
              <IxButton id="new-job-submit-btn" variant="primary" icon={iconRocket} loading={creating} disabled={!ready} onClick={() => void submit(true)}>
                {t('newJob.submit')}
              </IxButton>
              <IxButton id="new-job-draft-btn" variant="secondary" disabled={!ready} onClick={() => void submit(false)}>
                {t('newJob.saveDraft')}
              </IxButton>
              <span className="rk-shortcut-hint">
                {t('newJob.shortcut')} <kbd>{shortcutKeys(navigator.platform)}</kbd>
              </span>
              {uploading && (
                <IxTypography id="new-job-uploading" format="body-sm">
                  {t('newJob.uploading', { name: uploading })}
                </IxTypography>
              )}
            </div>
          </div>
          {workersUnread && <ReadFailed id="new-job-workers-failed" read={workersUnread} />}
          {workersStale && <ReadStale id="new-job-workers-stale" read={workersStale} />}
          <NewJobOptions
            isAgent={agent !== null}
            disabled={creating}
            workers={workers}
            workersLoaded={workersQuery.data !== undefined}
            someWorkerRuns={someWorkerRuns(workersQuery.data ?? [], agent)}
            worker={worker}
            engine={engine}
            efforts={efforts}
            effort={effort}
            engineReportsEfforts={engineReportsEfforts(worker, engine)}
            locale={locale}
            askWaitMinutes={askWaitMinutes}
            priority={priority}
            onWorker={setWorkerChoice}
            onEngine={setEngineChoice}
            onEffort={setPickedEffort}
            onLocale={setLocale}
            onAskWait={setAskWaitMinutes}
            onPriority={setPriority}
            usage={worker ? <EngineUsage worker={worker} only={engine || null} /> : undefined}
          />
        </form>
      )}
    </div>
  );
}
