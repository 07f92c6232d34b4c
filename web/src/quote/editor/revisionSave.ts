// The end of an edit: saving the document as a new manual version with its four files, removing a
// version an unfinished save left in draft, leaving without saving, and the unsaved-work guard.
import { isUnsubmittedVersion, revisionBlocker, revisionNo, type RevisionBlocker } from '../../data/jobModel';
import type { Job } from '../../data/records';
import { VersionNotDeletableError } from '../../jobs';
import { failureText } from '../../ui/format';
import type { UnsavedGuard } from '../../platform/unsavedGuard';
import type { MadeVersion, ManualRevisionInput, ManualRevisionOutcome } from '../../review';
import { previewQuotation } from '../engine';
import { revisionNumber } from '../files';
import { isSavable, revisionFiles, type PricedEdit } from './revisionFiles';
import type { EditorSession, SessionServices } from './session';

/** What the save needs from the page around it, besides the session's own services. */
export interface SaveServices extends Pick<SessionServices, 't' | 'toast' | 'confirm'> {
  save: (input: ManualRevisionInput) => Promise<ManualRevisionOutcome>;
  deleteVersion: (version: Job) => Promise<unknown>;
}

/** The task as the page shows it now. */
export interface SaveTask {
  /** The root. */
  task: Job;
  versions: readonly Job[];
  /** The version the edit started from. */
  shown: Job;
}

export type EditBlocker = RevisionBlocker<Job, Job>;

export class RevisionSave {
  /** The version the save under way made; while set, the new revision carries its number. */
  made: MadeVersion | null = null;
  /** The half-made version of the last failed save, removed by the next one. */
  leftover: MadeVersion | null = null;
  /** A save succeeded or the edits were discarded: nothing is held any more. */
  leaving = false;
  deleting = false;

  constructor(
    private readonly session: EditorSession,
    private services: SaveServices,
  ) {}

  setServices(services: SaveServices): void {
    this.services = services;
  }

  get saving(): boolean {
    return this.session.saving;
  }

  /**
   * The number of the revision being made: the one the backend gave, else the next one. A
   * leftover has used its number (the backend never gives a number twice), so the next save
   * is the one after it, also while the task as cached does not know of the leftover yet.
   */
  revisionOf(task: Pick<Job, 'last_revision_no'>): number {
    return this.made?.no ?? Math.max(task.last_revision_no ?? 0, this.leftover?.no ?? 0) + 1;
  }

  /** What stops a save now; nothing while saving, as the save's own version is open then. */
  blocker({ task, versions, shown }: SaveTask): EditBlocker {
    return this.saving ? null : revisionBlocker(task, versions, shown, this.leftover?.id);
  }

  blockerText(blocker: NonNullable<EditBlocker>, shown: Job): string {
    const { t } = this.services;
    return blocker.kind === 'open'
      ? t('versions.openBlocks', { n: revisionNo(blocker.version) })
      : t('quoteEditor.notCurrent', { n: revisionNo(shown), current: revisionNo(blocker.current) });
  }

  /** The draft version that blocks the save and may be removed from here. */
  removableDraft(blocker: EditBlocker): Job | null {
    return blocker?.kind === 'open' && isUnsubmittedVersion(blocker.version) ? blocker.version : null;
  }

  private t(key: string, options?: Record<string, unknown>): string {
    return this.services.t(key, options) as string;
  }

  async save(at: SaveTask, onDone: (saved: Job) => void): Promise<void> {
    const session = this.session;
    if (this.saving || !session.closeEverything()) return;
    if (session.changes().size === 0 || this.blocker(at)) return;
    const { engine, locale, date, number } = session;
    const doc = session.current;
    const preview = previewQuotation(engine, doc, number, date, locale, false);
    if (!isSavable(preview)) {
      this.services.toast('warning', this.t('quoteEditor.saveBlocked'));
      return;
    }
    const edit: PricedEdit = { engine, doc, savedNumber: session.baseNumber, number, date, locale, preview };
    const label = `R${this.revisionOf(at.task)}`;

    session.saving = true;
    session.refresh();
    let outcome: ManualRevisionOutcome;
    try {
      outcome = await this.services.save({
        base: at.shown,
        task: at.task,
        leftover: this.leftover,
        files: (m) => revisionFiles(edit, m, (priced) => this.t('quoteEditor.unpriced', { number: priced })),
        onMade: (made) => {
          this.made = made;
          session.number = revisionNumber(session.baseNumber, made.no);
          session.refresh();
        },
      });
    } catch (error) {
      outcome = { kind: 'refused', error, task: null, left: null };
    } finally {
      session.saving = false;
      this.made = null;
    }
    this.leftover = outcome.left;
    this.tell(outcome, at, label);
    if (outcome.kind === 'saved') {
      this.leaving = true;
      onDone(outcome.version);
    }
    session.refresh();
  }

  /** The toast of an outcome; every failure keeps the edits in the editor. */
  private tell(outcome: ManualRevisionOutcome, at: SaveTask, label: string): void {
    const { toast } = this.services;
    const failed = (revision: string, message: string) => toast('error', message, { title: this.t('quoteEditor.saveFailed', { revision }) });
    switch (outcome.kind) {
      case 'saved':
        toast('success', this.t('quoteEditor.saved', { revision: `R${revisionNo(outcome.version)}` }));
        return;
      case 'refused': {
        const blocker = outcome.task ? revisionBlocker(outcome.task.task, outcome.task.versions, at.shown, this.leftover?.id) : null;
        if (blocker) toast('warning', this.blockerText(blocker, at.shown));
        else failed(label, failureText(outcome.error));
        return;
      }
      case 'failed': {
        const message = failureText(outcome.error);
        failed(`R${outcome.no}`, outcome.left ? this.t('quoteEditor.failedLeft', { message, n: outcome.left.no }) : message);
        return;
      }
      case 'stuck':
        failed(label, this.t('quoteEditor.leftStays', { n: outcome.left.no, message: failureText(outcome.error) }));
        return;
      case 'filesLost':
        toast('error', this.t('quoteEditor.filesLost', { n: revisionNo(outcome.version), base: revisionNo(at.shown) }));
    }
  }

  /** Asks through the session's confirmation, which holds the editor while it is open. */
  private async confirm(title: string, message: string, yes: string): Promise<boolean> {
    const session = this.session;
    session.confirming = true;
    session.refresh();
    try {
      return await this.services.confirm(title, message, yes, this.t('common.back'));
    } finally {
      session.confirming = false;
      session.refresh();
    }
  }

  /** Deletes a version left in draft by a save or a revision's submit that didn't finish. */
  async removeDraft(version: Job): Promise<void> {
    if (this.deleting) return;
    const n = revisionNo(version);
    const title = this.t('quoteEditor.removeDraft', { n });
    const message = this.t(version.revision_kind === 'agent' ? 'quoteEditor.removeRevisionDraftConfirm' : 'quoteEditor.removeDraftConfirm', { n });
    if (!(await this.confirm(title, message, title))) return;
    this.deleting = true;
    this.session.refresh();
    const { toast } = this.services;
    try {
      await this.services.deleteVersion(version);
      toast('success', this.t('versions.deleted', { n }));
    } catch (error) {
      toast('error', error instanceof VersionNotDeletableError ? this.t('versions.notDeletable', { n }) : failureText(error), { title: this.t('common.error') });
    } finally {
      this.deleting = false;
      this.session.refresh();
    }
  }

  private askDiscard(): Promise<boolean> {
    return this.confirm(this.t('quoteEditor.discard'), this.t('quoteEditor.discardConfirm'), this.t('quoteEditor.discard'));
  }

  /** Leaves without saving: an open inline editor is given up, changes are given up once confirmed. */
  async discard(onDone: () => void): Promise<void> {
    const session = this.session;
    if (session.confirmingMaterial || this.saving) return;
    session.dropEverything();
    if (session.changes().size > 0 && !(await this.askDiscard())) return;
    this.leaving = true;
    onDone();
  }

  /** Gives up every edit, once confirmed, and edits on from the saved document; false when nothing was given up. */
  async startOver(): Promise<boolean> {
    const session = this.session;
    if (session.confirmingMaterial || this.saving) return false;
    session.dropEverything();
    if (session.changes().size > 0 && !(await this.askDiscard())) return false;
    session.startOver();
    return true;
  }

  /** The guard that holds navigation, reloads and closing the window while edits are unsaved. */
  readonly guard: UnsavedGuard = {
    pending: () => {
      const session = this.session;
      if (this.leaving) return false;
      if (session.confirmingMaterial || session.confirming || this.saving) return true;
      // Asking closes an open inline editor, which commits it; one that refuses to close holds.
      if (!session.closeInline()) return true;
      return session.changes().size > 0;
    },
    ask: async () => {
      const session = this.session;
      if (session.confirmingMaterial || session.confirming) return false;
      if (this.saving) {
        this.services.toast('info', this.t('quoteEditor.leaveWhileSaving'));
        return false;
      }
      session.closePopover();
      return this.askDiscard();
    },
  };
}
