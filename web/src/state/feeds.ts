// The change feeds: one channel per signed-in user (jobs and workers) and one per open job page
// (the job's events, files and question rounds). Their rows go through the cache merges.
import type { QueryClient, QueryKey } from '@tanstack/react-query';
import type { RealtimeChannel } from '@supabase/supabase-js';
import { useAtomValue } from 'jotai';
import { queryClientAtom } from 'jotai-tanstack-query';
import { useEffect } from 'react';
import { backendClient } from '../data/backendClient';
import { queryKeys } from '../data/queryKeys';
import { onJobArtifact, onJobEvent, onJobQuestion, onUserJobChange, onWorkerChange, type RowChange } from './jobFeedChanges';
import { userIdAtom } from './session';

type ChangeHandler = (change: RowChange<never>) => void;

interface Feed {
  table: string;
  event: '*' | 'INSERT';
  filter?: string;
  handle: ChangeHandler;
}

/**
 * Channels being closed, by name. The library hands out the channel it still holds under a
 * name until the backend has confirmed the leave, so a channel reopened at once (a page that
 * mounts twice, a job page shown again) waits for the old one to be gone.
 */
const closing = new Map<string, Promise<unknown>>();

/** Which cached reads a channel keeps current, and so must bring up to date when it (re)joins. */
interface Kept {
  /** Read again at once, also when no screen shows them: the lists every page counts from. */
  lists: (key: QueryKey) => boolean;
  /** Read again when a screen shows them, else marked stale, so the next screen that shows one reads it. */
  entries?: (key: QueryKey) => boolean;
}

/**
 * Opens a channel with its feeds and returns the function that closes it. Each time the channel
 * reports it is subscribed (first, and again after every reconnect) what it keeps is brought up
 * to date: rows written before the subscription, or while the connection was down, never come
 * through the feed, and a later merge into such an entry would otherwise pass it off as current.
 * The lists are read again; of the single entries only those on screen are (a long session
 * holds hundreds, and an entry the feed alone made has no read of its own to run).
 */
function openChannel(name: string, feeds: Feed[], client: QueryClient, kept: Kept): () => void {
  let channel: RealtimeChannel | null = null;
  let closed = false;
  void (closing.get(name) ?? Promise.resolve()).then(() => {
    if (closed) return;
    let opened = backendClient.channel(name);
    for (const feed of feeds) {
      // Both event kinds take the same callback; the library's overloads only differ in the payload type.
      const event = feed.event as '*';
      opened = opened.on('postgres_changes', { event, schema: 'public', table: feed.table, filter: feed.filter }, (change) =>
        feed.handle(change as unknown as RowChange<never>),
      );
    }
    let down = false;
    channel = opened.subscribe((status) => {
      if (status === 'CHANNEL_ERROR' || status === 'TIMED_OUT') {
        // The connection is lost: what is on screen is read again, so that a backend that
        // cannot be reached says so there, instead of the screen passing off its last read
        // as live. Once per loss; the library keeps trying to join meanwhile.
        if (down) return;
        down = true;
        void client.invalidateQueries({ predicate: (query) => kept.lists(query.queryKey) || Boolean(kept.entries?.(query.queryKey)), refetchType: 'active' });
        return;
      }
      if (status !== 'SUBSCRIBED') return;
      down = false;
      void client.invalidateQueries({ predicate: (query) => kept.lists(query.queryKey), refetchType: 'all' });
      const { entries } = kept;
      if (entries) void client.invalidateQueries({ predicate: (query) => entries(query.queryKey), refetchType: 'active' });
    });
  });
  return () => {
    closed = true;
    if (!channel) return;
    const done = backendClient.removeChannel(channel).finally(() => {
      if (closing.get(name) === done) closing.delete(name);
    });
    closing.set(name, done);
  };
}

const sameKey = (key: QueryKey, other: QueryKey) => key.length === other.length && key.every((part, at) => part === other[at]);

/** A cached job row or task: the user's job feed merges into both (`applyJobRow`). */
const isJobOrTaskKey = (key: QueryKey) => key.length === 2 && (key[0] === queryKeys.job('')[0] || key[0] === queryKeys.task('')[0]);

/** The signed-in user's channel: open while a user is signed in. */
export function useUserChannel(): void {
  const userId = useAtomValue(userIdAtom);
  const client = useAtomValue(queryClientAtom);
  useEffect(() => {
    if (!userId) return;
    return openChannel(
      `corvane:user:${userId}`,
      [
        { table: 'jobs', event: '*', filter: `owner_id=eq.${userId}`, handle: (change) => onUserJobChange(client, userId, change) },
        { table: 'workers', event: '*', handle: (change) => onWorkerChange(client, change) },
      ],
      client,
      { lists: (key) => sameKey(key, queryKeys.jobs(userId)) || sameKey(key, queryKeys.workers), entries: isJobOrTaskKey },
    );
  }, [userId, client]);
}

/** The channel of one job page: open while the id is not empty. */
export function useJobChannel(jobId: string | null | undefined): void {
  const client = useAtomValue(queryClientAtom);
  useEffect(() => {
    if (!jobId) return;
    const filter = `job_id=eq.${jobId}`;
    return openChannel(
      `corvane:job:${jobId}`,
      [
        { table: 'job_events', event: 'INSERT', filter, handle: (change) => onJobEvent(client, change) },
        { table: 'job_artifacts', event: 'INSERT', filter, handle: (change) => onJobArtifact(client, change) },
        { table: 'job_questions', event: '*', filter, handle: (change) => onJobQuestion(client, change) },
      ],
      client,
      { lists: (key) => [queryKeys.jobEvents(jobId), queryKeys.jobArtifacts(jobId), queryKeys.jobQuestions(jobId)].some((kept) => sameKey(key, kept)) },
    );
  }, [jobId, client]);
}
