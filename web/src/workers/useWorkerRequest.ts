// Follows a request that a worker carries out (an engine sign-in or a key change): the row is
// read at once and then every 1.5 s until it is final; a request still pending when it is left
// behind (the panel closes, the page is left, another request replaces it) is cancelled, errors
// ignored, since the row may have finished meanwhile.
import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useRef, useState } from 'react';
import { queryKeys } from '../data/queryKeys';
import type { WorkerRequestStatus } from '../data/records';

export const REQUEST_POLL_MS = 1_500;

const FINAL: ReadonlySet<WorkerRequestStatus> = new Set(['succeeded', 'failed', 'cancelled']);

export interface RequestCalls<Row> {
  fetch: (id: string) => Promise<Row | null>;
  cancel: (id: string) => Promise<void>;
  /** The workers list is read again this long after a success, to show what the worker changed. */
  refetchAfterSuccessMs: number;
}

export interface RequestProgress<Row> {
  /** The last row read; null until one arrives (or while the row is missing). */
  row: Row | null;
  /** Requested or running; also while no row has been read. */
  pending: boolean;
  /** The last failed read; polling goes on. */
  readError: unknown;
}

const IDLE = { row: null, pending: false, readError: null };
const STARTED = { row: null, pending: true, readError: null };

export function useWorkerRequest<Row extends { status: WorkerRequestStatus }>(id: string | null, calls: RequestCalls<Row>): RequestProgress<Row> {
  const queryClient = useQueryClient();
  // Tagged with the request it belongs to, so that a new request never shows the last one's row.
  const [progress, setProgress] = useState<RequestProgress<Row> & { of: string | null }>({ ...IDLE, of: null });
  const callsRef = useRef(calls);
  callsRef.current = calls;

  useEffect(() => {
    if (!id) return;
    const { fetch, cancel, refetchAfterSuccessMs } = callsRef.current;
    let pending = true;
    let stopped = false;
    let pollTimer: ReturnType<typeof setTimeout> | undefined;
    setProgress({ ...STARTED, of: id });

    const poll = async () => {
      let row: Row | null;
      try {
        row = await fetch(id);
      } catch (error) {
        if (stopped) return;
        setProgress((old) => ({ ...old, readError: error }));
        pollTimer = setTimeout(() => void poll(), REQUEST_POLL_MS);
        return;
      }
      if (stopped) return;
      pending = !row || !FINAL.has(row.status);
      setProgress((old) => ({ ...old, row, pending, readError: null }));
      if (pending) {
        pollTimer = setTimeout(() => void poll(), REQUEST_POLL_MS);
        return;
      }
      if (row?.status === 'succeeded') {
        setTimeout(() => void queryClient.refetchQueries({ queryKey: queryKeys.workers }), refetchAfterSuccessMs);
      }
    };
    void poll();

    return () => {
      stopped = true;
      clearTimeout(pollTimer);
      if (pending) cancel(id).catch(() => undefined);
    };
  }, [id, queryClient]);

  if (!id) return IDLE;
  if (progress.of !== id) return STARTED;
  const { of: _of, ...shown } = progress;
  return shown;
}
