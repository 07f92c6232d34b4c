// The comparison vocabulary that the job page, the quotation compare and the pack compare share.
export { ChangeList, DiffWords, type ChangeEntry, type ChangeLine, type ChangeListProps, type ChangeTag } from './ChangeList';
export { CompareBar, type CompareBarProps, type CompareSide } from './CompareBar';
export { compareCandidates } from './compareCandidates';
export { fileSameness, sameBytes, type FileSameness } from './fileSameness';
export { diffLines, diffWords, type TextDiffKind, type TextDiffPart } from './textDiff';
export { VersionBar, type VersionBarProps, type VersionBarRow } from './VersionBar';
export { versionLabel, type VersionRow } from './versionLabel';
export type { Showing, VersionCompareProps } from './versionCompareProps';
