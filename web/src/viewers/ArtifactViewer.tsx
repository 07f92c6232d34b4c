import type { JobArtifact } from '../data/records';
import { useArchiveEntryBytes, useArtifactBytes } from '../data/storedBytes';
import type { ArchiveEntry } from '../data/archives';
import { FileViewer } from './FileViewer';
import type { ViewerReview } from './viewerReview';

export interface ArtifactViewerProps {
  artifact: JobArtifact;
  id: string;
  hint?: string;
  review?: ViewerReview;
  /** See `FileViewerProps.saveAs`. */
  saveAs?: string;
}

/** A stored job file in its viewer. */
export function ArtifactViewer({ artifact, id, hint, review, saveAs }: ArtifactViewerProps) {
  const bytes = useArtifactBytes(artifact.storage_path);
  return <FileViewer name={artifact.name} bytes={bytes} id={id} hint={hint} review={review} saveAs={saveAs} />;
}

export interface ArchiveEntryViewerProps {
  /** The stored archive. */
  artifact: JobArtifact;
  entry: ArchiveEntry;
  id: string;
  /** See `FileViewerProps.saveAs`. */
  saveAs?: string;
}

/** One file inside a stored archive in its viewer, read without unpacking the archive to disk. */
export function ArchiveEntryViewer({ artifact, entry, id, saveAs }: ArchiveEntryViewerProps) {
  const bytes = useArchiveEntryBytes(artifact.storage_path, entry);
  return <FileViewer name={entry.path} bytes={bytes} id={id} saveAs={saveAs} />;
}
