// The bytes of stored job files, shared through the query cache by the viewers, the archive
// browser and the bundles: a file is downloaded once and its archive entries are read from it.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { useAtomValue } from 'jotai';
import { queryClientAtom } from 'jotai-tanstack-query';
import { extractArchiveEntry, listArchive, type ArchiveEntry } from './archives';
import { backendClient } from './backendClient';
import { queryKeys } from './queryKeys';
import { ARTIFACTS_BUCKET } from './storage';

/** How long stored bytes stay cached after their last user is gone. */
export const ARTIFACT_CACHE_MS = 600_000;

/** Downloads a stored object straight from storage. */
export async function downloadStoredBytes(path: string): Promise<Uint8Array> {
  const { data, error } = await backendClient.storage.from(ARTIFACTS_BUCKET).download(path);
  if (error) throw error;
  return new Uint8Array(await data.arrayBuffer());
}

/** The bytes of a stored object, fetched once and shared by the viewers, archives and bundles. */
export function artifactBytesQuery(path: string) {
  return queryOptions({
    queryKey: queryKeys.artifactBytes(path),
    queryFn: () => downloadStoredBytes(path),
    staleTime: Infinity,
    gcTime: ARTIFACT_CACHE_MS,
  });
}

/**
 * The bytes of a file that a list may not name yet: disabled until it does, and meanwhile under
 * a key of its own (`stand`), so that no two queries of one list share a key.
 */
export function optionalArtifactBytesQuery(path: string | undefined, stand: string) {
  return { ...artifactBytesQuery(path ?? stand), enabled: path !== undefined };
}

export function useArtifactBytes(path: string | null | undefined, enabled = true) {
  const client = useAtomValue(queryClientAtom);
  return useQuery({ ...artifactBytesQuery(path ?? ''), enabled: Boolean(path) && enabled }, client);
}

// An archive error is final: the archive queries are not retried.
const archiveCacheRules = { staleTime: Infinity, gcTime: ARTIFACT_CACHE_MS, retry: false } as const;

/** The regular files of a stored archive, read from the shared bytes of the archive. */
export function useArchiveEntries(path: string | null | undefined) {
  const client = useAtomValue(queryClientAtom);
  return useQuery(
    {
      queryKey: queryKeys.archiveEntries(path ?? ''),
      queryFn: async () => listArchive(await client.fetchQuery(artifactBytesQuery(path!))),
      ...archiveCacheRules,
      enabled: Boolean(path),
    },
    client,
  );
}

/** The bytes of one entry of a stored archive. */
export function useArchiveEntryBytes(path: string | null | undefined, entry: ArchiveEntry | null | undefined) {
  const client = useAtomValue(queryClientAtom);
  return useQuery(
    {
      queryKey: queryKeys.archiveEntryBytes(path ?? '', entry?.index ?? -1),
      queryFn: async () => extractArchiveEntry(await client.fetchQuery(artifactBytesQuery(path!)), entry!),
      ...archiveCacheRules,
      enabled: Boolean(path) && Boolean(entry),
    },
    client,
  );
}
