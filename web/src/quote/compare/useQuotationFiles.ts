// The quotation files of the versions a compare needs: every chain version's data, and the client
// and internal documents of the two compared versions, read through the shared query cache.
import { useQueries } from '@tanstack/react-query';
import { useAtomValue } from 'jotai';
import { queryClientAtom } from 'jotai-tanstack-query';
import { artifactBytesQuery } from '../../data/storedBytes';
import type { Job, JobArtifact } from '../../data/records';
import { jobArtifactsQuery } from '../../jobs';
import { refetchFailed, staleRead } from '../../ui/ReadFailed';
import { sanitizeHtml, type SanitizedDocument } from '../../viewers/sanitizeHtml';
import { findQuotationOutputs } from '../files';

/** A file of a version: undefined while unknown or loading, null when the version has none. */
export type Loading<T> = T | null | undefined;

export interface QuotationFiles {
  data: Loading<Uint8Array>;
  client: Loading<SanitizedDocument>;
  internal: Loading<SanitizedDocument>;
}

const documents = new WeakMap<Uint8Array, SanitizedDocument>();

/** The sanitised document of a byte buffer, made once per buffer. */
export function documentOf(bytes: Uint8Array): SanitizedDocument {
  let doc = documents.get(bytes);
  if (!doc) {
    doc = sanitizeHtml(new TextDecoder('utf-8').decode(bytes));
    documents.set(bytes, doc);
  }
  return doc;
}

type Sheet = 'client' | 'internal';

export function useQuotationFiles(chain: readonly Pick<Job, 'id'>[], pair: readonly Pick<Job, 'id'>[]) {
  const client = useAtomValue(queryClientAtom);
  const lists = useQueries({ queries: chain.map((version) => jobArtifactsQuery(version.id)) }, client);
  const outputs = lists.map((list) => (list.data ? findQuotationOutputs(list.data.filter((file) => file.kind === 'output')) : undefined));

  const wanted: { version: number; file: 'data' | Sheet; artifact: JobArtifact }[] = [];
  chain.forEach((version, i) => {
    const found = outputs[i];
    if (!found) return;
    if (found.data) wanted.push({ version: i, file: 'data', artifact: found.data });
    if (!pair.some((row) => row.id === version.id)) return;
    if (found.page) wanted.push({ version: i, file: 'client', artifact: found.page });
    if (found.internal) wanted.push({ version: i, file: 'internal', artifact: found.internal });
  });
  const bytes = useQueries({ queries: wanted.map((want) => artifactBytesQuery(want.artifact.storage_path)) }, client);

  const files = new Map<string, QuotationFiles>();
  const errors = new Map<string, unknown>();
  chain.forEach((version, i) => {
    const found = outputs[i];
    const known = (artifact: JobArtifact | undefined) => (found ? (artifact ? undefined : null) : undefined);
    const entry: QuotationFiles = { data: known(found?.data), client: known(found?.page), internal: known(found?.internal) };
    // A list or file read before stays in use when reading it again fails (told as stale).
    let error: unknown = lists[i]!.data === undefined ? (lists[i]!.error ?? undefined) : undefined;
    wanted.forEach((want, k) => {
      if (want.version !== i) return;
      const query = bytes[k]!;
      if (query.error && !query.data && error === undefined) error = query.error;
      if (!query.data) return;
      if (want.file === 'data') entry.data = query.data;
      else entry[want.file] = documentOf(query.data);
    });
    files.set(version.id, entry);
    if (error !== undefined && error !== null) errors.set(version.id, error);
  });
  // Asks again every read that failed: the lists, and the files they named.
  const retry = () => refetchFailed([...lists, ...bytes]);
  return { files, errors, retry, stale: staleRead(...lists, ...bytes) };
}
