// A version's revision report, read through the query cache: its first output named
// `revision.json`, or word that it has none.
import { queryOptions, useQueries, useQuery } from '@tanstack/react-query';
import { useAtomValue } from 'jotai';
import { queryClientAtom } from 'jotai-tanstack-query';
import { backendClient } from '../data/backendClient';
import { queryKeys } from '../data/queryKeys';
import type { JobArtifact } from '../data/records';
import { downloadStoredBytes } from '../data/storedBytes';
import { failedRead, type FailedRead } from '../ui/ReadFailed';
import { parseRevisionReport, type RevisionReport } from './revisionReport';

export const REVISION_REPORT_NAME = 'revision.json';

export interface RevisionReportRead {
  found: boolean;
  report: RevisionReport | null;
}

async function fetchRevisionReport(versionId: string): Promise<RevisionReportRead> {
  const { data, error } = await backendClient
    .from('job_artifacts')
    .select('*')
    .eq('job_id', versionId)
    .eq('kind', 'output')
    .eq('name', REVISION_REPORT_NAME)
    .order('created_at')
    .order('id')
    .limit(1);
  if (error) throw error;
  const artifact = (data as JobArtifact[])[0];
  if (!artifact) return { found: false, report: null };
  const bytes = await downloadStoredBytes(artifact.storage_path);
  return { found: true, report: parseRevisionReport(new TextDecoder().decode(bytes)) };
}

export function revisionReportQuery(versionId: string) {
  return queryOptions({ queryKey: queryKeys.revisionReport(versionId), queryFn: () => fetchRevisionReport(versionId) });
}

export function useRevisionReport(versionId: string | null | undefined) {
  const client = useAtomValue(queryClientAtom);
  return useQuery({ ...revisionReportQuery(versionId ?? ''), enabled: Boolean(versionId) }, client);
}

/**
 * The found and readable reports of the versions, by version id, and the reads that failed: a
 * reply missing for a failed read is not a reply that was never written.
 */
export function useRevisionReports(versionIds: readonly string[]): { reports: ReadonlyMap<string, RevisionReport>; failed: FailedRead | null } {
  const client = useAtomValue(queryClientAtom);
  return useQueries(
    {
      queries: versionIds.map((id) => revisionReportQuery(id)),
      combine: (results) => {
        const reports = new Map<string, RevisionReport>();
        results.forEach((result, i) => {
          const report = result.data?.report;
          if (report) reports.set(versionIds[i]!, report);
        });
        return { reports, failed: failedRead(...results) };
      },
    },
    client,
  );
}
