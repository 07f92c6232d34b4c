// What the workers page works out from the rows: card order and groups, platform names, the
// command lines a user runs on a new worker, and the links and device codes in a sign-in's
// output.
import type { Worker } from '../data/records';
import { BACKEND_PUBLISHABLE_KEY, BACKEND_URL } from '../data/backendSettings';
import { workerStatusOf, type WorkerStatus } from './workerModel';

/** The longest worker name; longer input is cut as typed. */
export const WORKER_NAME_MAX = 100;
/** While a registration waits for its worker, the list is read again this often. */
export const REGISTRATION_POLL_MS = 5_000;
/** The longest code a user pastes into a running sign-in. */
export const LOGIN_CODE_MAX = 4_096;
/** How long "Copied" shows after a copy. */
export const COPIED_MS = 1_500;
export const AGENT_TAGS_SHOWN = 6;

/** What workers report → what people call it. A map: a reported value picks nothing inherited. */
const PLATFORM_NAMES: ReadonlyMap<string, string> = new Map([
  ['macos', 'macOS'],
  ['linux', 'Linux'],
  ['windows', 'Windows'],
  ['aarch64', 'arm64'],
  ['x86_64', 'x64'],
]);

/** Operating system and architecture as people name them, joined; null when neither is reported. */
export function platformText(os: unknown, arch: unknown): string | null {
  const parts = [os, arch].filter((part): part is string => typeof part === 'string');
  if (parts.length === 0) return null;
  return parts.map((part) => PLATFORM_NAMES.get(part) ?? part).join(' · ');
}

const STATUS_RANK: Readonly<Record<WorkerStatus, number>> = { busy: 0, idle: 1, draining: 2, offline: 3 };

/** Busy first, then idle, draining and offline; within a status by name. */
export function sortWorkers(workers: readonly Worker[], now: number = Date.now()): Worker[] {
  return [...workers].sort(
    (a, b) => STATUS_RANK[workerStatusOf(a, now)] - STATUS_RANK[workerStatusOf(b, now)] || a.name.localeCompare(b.name),
  );
}

export type WorkerGroupName = 'mine' | 'others';

export interface WorkerGroup {
  name: WorkerGroupName;
  workers: Worker[];
}

/** The user's own workers, then (for administrators only) everyone else's; empty groups left out. */
export function groupWorkers(workers: readonly Worker[], userId: string | undefined, isAdmin: boolean): WorkerGroup[] {
  const groups: WorkerGroup[] = [
    { name: 'mine', workers: workers.filter((worker) => worker.owner_id === userId) },
    { name: 'others', workers: isAdmin ? workers.filter((worker) => worker.owner_id !== userId) : [] },
  ];
  return groups.filter((group) => group.workers.length > 0);
}

export const registerCommand = (code: string) => `corvane-worker register ${code}`;

/** The register line for a worker that must reach this build's backend rather than its own default. */
export const registerCommandForBackend = (code: string) =>
  `${registerCommand(code)} --supabase-url ${BACKEND_URL} --publishable-key ${BACKEND_PUBLISHABLE_KEY}`;

export const RUN_COMMAND = 'corvane-worker run';

const distinct = (items: Iterable<string>) => [...new Set(items)];

/** The distinct https links in a sign-in's output, in order, without the punctuation that ends a sentence. */
export function findLoginLinks(text: string): string[] {
  return distinct([...text.matchAll(/https:\/\/[^\s"'<>]+/g)].map((match) => match[0].replace(/[).,;:]+$/, '')));
}

/** Device codes such as ABCD-12345, outside links. */
export function findDeviceCodes(text: string): string[] {
  const withoutLinks = text.replace(/https?:\/\/\S*/g, ' ');
  return distinct([...withoutLinks.matchAll(/\b[A-Z0-9]{4,5}-[A-Z0-9]{4,5}\b/g)].map((match) => match[0]));
}
