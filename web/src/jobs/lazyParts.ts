// The heavy parts of the job page that other features build: each is the default export of a
// module of its own, at the path written beside its entry, loaded the first time the page shows
// it. An entry is null while its module is not built; the page then offers neither its tab nor
// its action. To bring a part in, build its module with a default export that takes the props
// below, then put its loader in place of the null:
//   packTab: lazy(() => import('../pack/PackTab')),
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import type { Job, JobArtifact } from '../data/records';
import { loadQuotationEditor } from '../quote';
import type { CommentRequest, ReviewBinding, ReviewComment } from '../review';
import type { CompareSide, Showing } from './taskView';

type LazyPart<P> = LazyExoticComponent<ComponentType<P>> | null;

/** A part a revision redoes; the note is absent for the parts of a continue-the-rest revision. */
export interface RedoPartRef {
  id: string;
  note?: string;
}

export interface QuotationEditorProps {
  /** The shown version. */
  job: Job;
  task: Job;
  versions: readonly Job[];
  /** The shown version's quotation data file. */
  data: JobArtifact;
  /** Called with the saved version, or with nothing when the user leaves without saving. */
  onDone: (saved?: Job) => void;
}

export interface VersionCompareProps {
  task: Job;
  versions: readonly Job[];
  first: Job;
  second: Job;
  showing: Showing;
  onPick: (side: CompareSide, n: number) => void;
  onSwap: () => void;
}

export interface PackTabProps {
  task: Job;
  versions: readonly Job[];
  job: Job;
  /** The shown version's visible outputs. */
  outputs: readonly JobArtifact[];
  loading: boolean;
  onOpenFile: (artifact: JobArtifact) => void;
  onShowResult: () => void;
  review?: ReviewBinding;
  continueRest?: { blocked: string | null; onStart: (parts: readonly RedoPartRef[]) => void };
}

export interface ReviewPanelProps {
  task: Job;
  versions: readonly Job[];
  shown: Job;
  onClose: () => void;
  onSubmit: (drafts: readonly ReviewComment[]) => void;
  asked: CommentRequest | null;
  onAskedDone: (seq: number) => void;
}

export interface RevisionResultProps {
  task: Job;
  versions: readonly Job[];
  shown: Job;
}

export interface RevisionDialogProps {
  task: Job;
  versions: readonly Job[];
  parts?: readonly RedoPartRef[];
  onClose: () => void;
  onStarted: (version: Job) => void;
}

export interface LazyParts {
  quotationEditor: LazyPart<QuotationEditorProps>;
  quotationCompareView: LazyPart<VersionCompareProps>;
  packTab: LazyPart<PackTabProps>;
  packCompareView: LazyPart<VersionCompareProps>;
  reviewPanel: LazyPart<ReviewPanelProps>;
  revisionResult: LazyPart<RevisionResultProps>;
  revisionDialog: LazyPart<RevisionDialogProps>;
}

export const lazyParts: LazyParts = {
  quotationEditor: lazy(loadQuotationEditor),
  quotationCompareView: null, // ../quote/compare/QuotationCompareView
  packTab: lazy(() => import('../pack/PackTab')),
  packCompareView: null, // ../pack/PackCompareView
  reviewPanel: lazy(() => import('../review/ReviewPanel')),
  revisionResult: lazy(() => import('../review/RevisionResult')),
  revisionDialog: lazy(() => import('../review/RevisionDialog')),
};

