// The pack document and what the pack views, the marks and the compare draw from it.
export { CHECK_DECIMALS, checkFigureText, type CheckFigureText, type CheckKind } from './checkFigureText';
export {
  parsePack,
  readCheckFigure,
  readConstructs,
  readDrawingCheck,
  type CheckFigure,
  type DrawingCheck,
  type PackDocument,
  type PackFinding,
  type PackNote,
  type PackOther,
  type PackPart,
  type PackPartial,
  type PackSource,
  type PackStock,
  type PackTotals,
} from './packDocument';
export { companionName, LIBRARY_FILE, PACK_COMPANIONS, PACK_FILE, REVISION_FILE, type PackCompanion } from './packFiles';
export { reviewCounts, splitPackNotes, type ReviewCounts, type SplitNotes } from './packNotes';
export { factSources, flatsFolder, packCounts, shownConstructs, type FactDerivation, type PackCounts } from './packParts';
export {
  constructLabel,
  CONSTRUCT_CODES,
  INFORMATIONAL_CODES,
  isChineseLocale,
  isInformational,
  isKnownConstruct,
  levelLabel,
  PACK_LEVELS,
  PACK_STATUSES,
  PARTIAL_REASONS,
  partialReasonLabel,
  statusLabel,
} from './packVocabulary';
export { decodeCardId, processCardDocument } from './processCards';
export { redoScope, revisionScope, scopeOfRevisionFile, type RevisionFileScope } from './scopes';
export { isHiddenOutput, outputsByName, visibleOutputs } from './visibleOutputs';
export { otherEntries, packEntries, type PackEntry } from './packEntries';
// The marks, the tab and its views are reached by their own modules, inside the lazily loaded tab.
export type { PackTabProps } from './packTabProps';
