// The jobs service as other features use it: reads, stored files, job and version mutations,
// and the output downloads.
export { chunk, fetchAllPages, ID_CHUNK, PAGE_SIZE, type PageAnswer } from './paging';
export {
  JOB_LIST_LIMIT,
  fetchJobRow,
  jobArtifactsQuery,
  jobEventsQuery,
  jobQuery,
  jobQuestionsQuery,
  jobsAtom,
  useJob,
  useJobArtifacts,
  useJobEvents,
  useJobQuestions,
} from './jobQueries';
export {
  REMOVE_CHUNK,
  artifactPathsOf,
  copyArtifactsAsInputs,
  inputPath,
  isFileIn,
  listStoredFiles,
  listStoredFilesUnder,
  removeStoredFiles,
} from './storedFiles';
export { createJobAtom, rerunJobAtom, type LocalFile, type NewJobRequest } from './createJob';
export { answerQuestionsAtom, cancelJobAtom, submitJobAtom } from './jobActions';
export { DELETE_PLAN_COLUMNS, JobsPartlyDeletedError, deleteJobsAtom } from './deleteJobs';
export { VersionNotDeletableError, deleteVersion, deleteVersionAtom, setCurrentVersionAtom, taskQuery, useTask } from './taskService';
export {
  BUNDLE_LIMIT,
  BundleTooLargeError,
  COMPRESSED_NAME_PATTERN,
  bundleEntryPaths,
  downloadArtifactAtom,
  downloadBundleAtom,
  saveWithPreferences,
  zipArtifacts,
  zipEntryPath,
  type BundleEntry,
} from './outputBundle';
export { AgentThought, JobTimeline, TimelineRowView, ToggleDetails, type RenderMarkdown } from './JobTimeline';
export { eventText } from './eventText';
export { pairToolEvents, type TimelineRow } from './timelineRows';
export { OpenQuestions, QuestionHistory, QuestionsForm } from './OpenQuestions';
export { answerText, formatCountdown, initialAnswer, toQuestionAnswer, type AgentQuestion, type AnswerChoice } from './questions';
export { useCountdown } from './useCountdown';
export { ArchiveBrowser, type ArchiveBrowserProps } from './ArchiveBrowser';
export { ArtifactList, type ArtifactListProps } from './ArtifactList';
