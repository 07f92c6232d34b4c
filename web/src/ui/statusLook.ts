// How job and worker statuses and the built-in agents look in the UI kit.
import {
  iconCalculator,
  iconCancel,
  iconClock,
  iconDatabaseArrowLeft,
  iconDocument,
  iconError,
  iconPlay,
  iconProduct,
  iconRefresh,
  iconShapes,
  iconSuccess,
} from '@siemens/ix-icons/icons';
import type { JobStatus, WorkerState } from '../data/records';

export type PillVariant = 'primary' | 'alarm' | 'critical' | 'warning' | 'info' | 'neutral' | 'success';

export interface StatusLook {
  variant: PillVariant;
  icon: string;
}

export const JOB_STATUS_LOOK: Readonly<Record<JobStatus, StatusLook>> = {
  draft: { variant: 'neutral', icon: iconDocument },
  queued: { variant: 'warning', icon: iconClock },
  claimed: { variant: 'info', icon: iconRefresh },
  running: { variant: 'primary', icon: iconPlay },
  succeeded: { variant: 'success', icon: iconSuccess },
  failed: { variant: 'alarm', icon: iconError },
  cancelled: { variant: 'neutral', icon: iconCancel },
};

/** A worker's effective status: its own state, or offline when its heartbeat is old. */
export type EffectiveWorkerStatus = WorkerState | 'offline';

export const WORKER_STATUS_LOOK: Readonly<Record<EffectiveWorkerStatus, StatusLook>> = {
  offline: { variant: 'neutral', icon: iconCancel },
  idle: { variant: 'success', icon: iconSuccess },
  busy: { variant: 'primary', icon: iconPlay },
  draining: { variant: 'warning', icon: iconClock },
};

/** A built-in agent's icon. A map: an agent id from a row picks nothing inherited. */
const AGENT_ICONS: ReadonlyMap<string, string> = new Map([
  ['fennick', iconProduct],
  ['tavelo', iconCalculator],
  ['data-import', iconDatabaseArrowLeft],
]);

export function agentIcon(agentId: string | null | undefined): string {
  return (agentId && AGENT_ICONS.get(agentId)) || iconShapes;
}
