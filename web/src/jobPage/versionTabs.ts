// The tabs of a version's content: the fixed tabs a version has, the file tabs the user opened
// (at most six, the oldest closing first), and which tab is active.
import { FINISHED_STATUSES } from '../data/jobModel';
import type { Job, JobArtifact } from '../data/records';
import type { ArchiveEntry } from '../data/archives';
import { lastSegment } from '../viewers';
import { markBidiControls } from '../ui/outsideText';

export type FixedTab = 'pack' | 'result' | 'timeline' | 'instructions' | 'quote-edit';
export type TabId = FixedTab | `file:${string}`;

export const MAX_FILE_TABS = 6;

export interface FileTab {
  /** "view-<artifact id>", "browse-<artifact id>" or "entry-<artifact id>-<entry index>". */
  key: string;
  artifactId: string;
  /** For an entry of an archive: the entry, and its place in the archive's list. */
  entry?: ArchiveEntry;
  entryIndex?: number;
}

export const viewTab = (artifactId: string): FileTab => ({ key: `view-${artifactId}`, artifactId });
export const browseTab = (artifactId: string): FileTab => ({ key: `browse-${artifactId}`, artifactId });
export const entryTab = (artifactId: string, entry: ArchiveEntry, index: number): FileTab => ({ key: `entry-${artifactId}-${index}`, artifactId, entry, entryIndex: index });
export const fileTabId = (key: string): TabId => `file:${key}`;

/** The tabs with this one open: an open key keeps its place, a new one is appended and the oldest beyond six close. */
export function openFileTab(tabs: readonly FileTab[], tab: FileTab): readonly FileTab[] {
  if (tabs.some((open) => open.key === tab.key)) return tabs;
  return [...tabs, tab].slice(-MAX_FILE_TABS);
}

/** The open tabs whose files are still listed; the others are left out. */
export function listedFileTabs(tabs: readonly FileTab[], listed: ReadonlySet<string>): FileTab[] {
  return tabs.filter((tab) => listed.has(tab.artifactId));
}

/** A file tab's label and tooltip. */
export function fileTabNames(tab: FileTab, artifact: Pick<JobArtifact, 'name'>): { label: string; title: string } {
  const [name, path] = [markBidiControls(artifact.name), tab.entry && markBidiControls(tab.entry.path)];
  if (path !== undefined) return { label: lastSegment(path), title: `${name} › ${path}` };
  return { label: lastSegment(name), title: name };
}

export interface TabFacts {
  task: Pick<Job, 'builtin_agent'>;
  shown: Pick<Job, 'status' | 'result_summary' | 'error'>;
  /** The outputs are not read yet, or their read failed with nothing to show: what they hold is not known. */
  outputsUnknown: boolean;
  /** The names of the shown version's visible outputs. */
  outputNames: readonly string[];
  /** The shown version's quotation is being edited, and it has quotation data. */
  editing: boolean;
  hasQuoteData: boolean;
  /** Whether the pack tab and the quotation editor exist in this build. */
  canShowPack: boolean;
  canEdit: boolean;
}

/** The fixed tabs of the version, in their order. */
export function fixedTabs(facts: TabFacts): FixedTab[] {
  const tabs: FixedTab[] = [];
  const pack = facts.canShowPack && facts.task.builtin_agent === 'tobin' && facts.shown.status === 'succeeded' && (facts.outputsUnknown || facts.outputNames.includes('pack.json'));
  if (pack) tabs.push('pack');
  if (FINISHED_STATUSES.includes(facts.shown.status)) tabs.push('result');
  tabs.push('timeline');
  if (facts.task.builtin_agent === null) tabs.push('instructions');
  if (facts.canEdit && facts.editing && facts.hasQuoteData) tabs.push('quote-edit');
  return tabs;
}

/** The tab a version opens on: its pack, else its result when it has one, else the timeline. */
export function defaultTab(facts: TabFacts, fixed: readonly FixedTab[]): FixedTab {
  if (fixed.includes('pack')) return 'pack';
  const { shown } = facts;
  const hasResult = Boolean(shown.result_summary) || Boolean(shown.error) || facts.outputNames.length > 0;
  return fixed.includes('result') && hasResult ? 'result' : 'timeline';
}

/** The selected tab while it still exists; otherwise the default one. */
export function activeTab(selected: TabId | null, fixed: readonly FixedTab[], files: readonly FileTab[], fallback: FixedTab): TabId {
  if (selected === null) return fallback;
  if (selected.startsWith('file:')) return files.some((tab) => fileTabId(tab.key) === selected) ? selected : fallback;
  return fixed.includes(selected as FixedTab) ? selected : fallback;
}
