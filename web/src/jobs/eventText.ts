// The text of a timeline event in the UI language. Workers put a machine code with named
// parameters into the payload; the code's text is used when the tables have one, the worker's
// own message otherwise.
import type { JobEvent, JsonObject } from '../data/records';
import { outsideTextKey } from '../i18n/outsideText';
import { markBidiControls } from '../ui/outsideText';

/**
 * The translator as the timeline uses it. Parameters always travel under `replace`, so that
 * payload keys written by a worker (`lng`, `context`, `interpolation`, …) stay parameters and
 * never become options of the lookup.
 */
export type EventTranslate = (key: string, options?: { replace: Record<string, unknown> }) => string;

/** The payload values that have texts of their own, by code (null: every code). */
const TRANSLATED_VALUES: readonly { code: string | null; name: string; prefix: string }[] = [
  { code: 'permission', name: 'outcome', prefix: 'event.permission' },
  { code: 'pack_partial', name: 'reason', prefix: 'event.packStopped' },
  { code: null, name: 'effort', prefix: 'effort' },
];

const KIND_LABELS: ReadonlySet<string> = new Set([
  'status',
  'log',
  'agent_message',
  'agent_thought',
  'tool_call',
  'tool_result',
  'progress',
  'plan',
  'error',
]);

/** The label of an event kind: its text when the tables have one, else the kind itself. */
export function kindLabel(kind: string, translate: EventTranslate): string {
  return KIND_LABELS.has(kind) ? translate(`event.${kind}`) : kind;
}

/** The kinds of tool an agent reports with a call, each with a text of its own. */
export const TOOL_KINDS: ReadonlySet<string> = new Set(['read', 'edit', 'delete', 'move', 'search', 'execute', 'think', 'fetch', 'switch_mode', 'other']);

/** The label of a tool kind: its text when it is one of the known kinds, else the kind as the worker wrote it. */
export function toolKindLabel(kind: string, translate: EventTranslate): string {
  return TOOL_KINDS.has(kind) ? translate(`event.toolKind.${kind}`) : kind;
}

/** The event's code when it is one the tables know. */
export function knownCode(event: Pick<JobEvent, 'payload'>): string | null {
  const code = event.payload?.code;
  return outsideTextKey('event.codes', code) !== null ? (code as string) : null;
}

function translatedParameters(code: string, payload: JsonObject, translate: EventTranslate): Record<string, unknown> {
  // A worker's values (file names among them) show their bidirectional controls.
  const shown = (value: unknown): unknown => (typeof value === 'string' ? markBidiControls(value) : Array.isArray(value) ? value.map(shown) : value);
  const params: Record<string, unknown> = Object.fromEntries(Object.entries(payload).map(([key, value]) => [key, shown(value)]));
  for (const { code: only, name, prefix } of TRANSLATED_VALUES) {
    const key = only === null || only === code ? outsideTextKey(prefix, params[name]) : null;
    if (key !== null) params[name] = translate(key);
  }
  return params;
}

export function eventText(event: Pick<JobEvent, 'kind' | 'message' | 'payload'>, translate: EventTranslate): string {
  if (event.kind === 'status') {
    const statusKey = outsideTextKey('status', event.message);
    const status = statusKey !== null ? translate(statusKey) : event.message;
    return translate('event.statusChanged', { replace: { status } });
  }
  const code = knownCode(event);
  if (code !== null) return translate(`event.codes.${code}`, { replace: translatedParameters(code, event.payload!, translate) });
  return event.message ?? '';
}
