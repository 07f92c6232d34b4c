// The heavy parts of the job page that other features build: each is the default export of a
// module of its own, loaded the first time the page shows it. Each feature owns the props type
// of the part it builds; this table only names them.
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import type { VersionCompareProps } from '../compare';
import type { PackTabProps } from '../pack';
import { loadQuotationCompareView, loadQuotationEditor, type QuotationEditorProps } from '../quote';
import type { ReviewPanelProps, RevisionDialogProps, RevisionResultProps } from '../review';

type LazyPart<P> = LazyExoticComponent<ComponentType<P>>;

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
  quotationCompareView: lazy(loadQuotationCompareView),
  packTab: lazy(() => import('../pack/PackTab')),
  packCompareView: lazy(() => import('../pack/PackCompareView')),
  reviewPanel: lazy(() => import('../review/ReviewPanel')),
  revisionResult: lazy(() => import('../review/RevisionResult')),
  revisionDialog: lazy(() => import('../review/RevisionDialog')),
};
