// The rows of a job's timeline and how each looks: tool calls joined with their results, and
// an icon, a tone and a layout per event kind.
import {
  iconBulb,
  iconCheck,
  iconClock,
  iconClose,
  iconCommentAlt,
  iconConfigure,
  iconDocument,
  iconError,
  iconList,
  iconPlay,
} from '@siemens/ix-icons/icons';
import type { Json, JobEvent } from '../data/records';

export interface TimelineRow {
  event: JobEvent;
  /** For a tool call, the result that answers it. */
  result?: JobEvent;
}

function toolCallId(event: JobEvent): string | null {
  const id = event.payload?.tool_call_id;
  return typeof id === 'string' && id !== '' ? id : null;
}

/**
 * Joins every tool call with its result (the last result of its id). A result whose call was
 * already walked is folded into that call's row; one that comes before its call keeps a row of
 * its own and still completes the call's row once the call arrives.
 */
export function pairToolEvents(events: readonly JobEvent[]): TimelineRow[] {
  const results = new Map<string, JobEvent>();
  for (const event of events) {
    const id = event.kind === 'tool_result' ? toolCallId(event) : null;
    if (id !== null) results.set(id, event);
  }
  const paired = new Set<string>();
  const rows: TimelineRow[] = [];
  for (const event of events) {
    const id = toolCallId(event);
    if (event.kind === 'tool_call') {
      const result = id === null ? undefined : results.get(id);
      if (id !== null && result) paired.add(id);
      rows.push(result ? { event, result } : { event });
    } else if (event.kind === 'tool_result' && id !== null && paired.has(id)) {
      continue;
    } else {
      rows.push({ event });
    }
  }
  return rows;
}

export type Tone = 'primary' | 'success' | 'warning' | 'alarm' | 'thought' | 'neutral';
export type Layout = 'line' | 'block';

export interface EventLook {
  icon: string;
  tone: Tone;
  layout: Layout;
}

const STATUS_LOOKS: Readonly<Record<string, Omit<EventLook, 'layout'>>> = {
  draft: { icon: iconDocument, tone: 'neutral' },
  queued: { icon: iconClock, tone: 'warning' },
  claimed: { icon: iconPlay, tone: 'primary' },
  running: { icon: iconPlay, tone: 'primary' },
  succeeded: { icon: iconCheck, tone: 'success' },
  failed: { icon: iconClose, tone: 'alarm' },
  cancelled: { icon: iconClose, tone: 'neutral' },
};

const KIND_LOOKS: Readonly<Record<string, EventLook>> = {
  progress: { icon: iconConfigure, tone: 'primary', layout: 'line' },
  agent_message: { icon: iconCommentAlt, tone: 'primary', layout: 'block' },
  agent_thought: { icon: iconBulb, tone: 'thought', layout: 'block' },
  plan: { icon: iconList, tone: 'primary', layout: 'block' },
  error: { icon: iconError, tone: 'alarm', layout: 'block' },
};

const GENERIC_LOOK: EventLook = { icon: iconDocument, tone: 'neutral', layout: 'line' };

export function isToolEvent(event: Pick<JobEvent, 'kind'>): boolean {
  return event.kind === 'tool_call' || event.kind === 'tool_result';
}

export interface ToolState {
  failed: boolean;
  done: boolean;
}

export function toolState({ event, result }: TimelineRow): ToolState {
  return {
    failed: (result ?? event).payload?.status === 'failed',
    done: result !== undefined || event.kind === 'tool_result',
  };
}

/** A table's entry for a name a worker wrote; never one of the object's inherited members. */
function entry<T>(table: Readonly<Record<string, T>>, name: string): T | undefined {
  return Object.hasOwn(table, name) ? table[name] : undefined;
}

export function rowLook(row: TimelineRow): EventLook {
  const { event } = row;
  if (event.kind === 'status') return { ...(entry(STATUS_LOOKS, event.message) ?? STATUS_LOOKS.draft!), layout: 'line' };
  if (isToolEvent(event)) {
    const { failed, done } = toolState(row);
    return { icon: iconConfigure, tone: failed ? 'alarm' : done ? 'success' : 'warning', layout: 'line' };
  }
  return entry(KIND_LOOKS, event.kind) ?? GENERIC_LOOK;
}

/** A tool's input or output as shown: a text unchanged, any other value as indented JSON. */
export function detailText(value: Json): string {
  return typeof value === 'string' ? value : JSON.stringify(value, null, 2);
}

const THOUGHT_MAX_CHARS = 280;
const THOUGHT_MAX_LINES = 3;

/** Whether a thought is long enough to be clamped behind a toggle. */
export function isLongThought(text: string): boolean {
  return Array.from(text).length > THOUGHT_MAX_CHARS || text.split('\n').length > THOUGHT_MAX_LINES;
}
