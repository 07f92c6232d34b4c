// Faults for tests: an error answer on the Nth matching call, or a hook that runs before it
// (to change a row between two calls of the program).

export type Area = 'rest' | 'auth' | 'storage' | 'realtime';

export interface CallMatch {
  area?: Area;
  method?: string;
  /** The path inside the service, e.g. "jobs", "rpc/submit_job", "object/job-artifacts/…", "token". */
  path?: string | RegExp;
}

export interface CallInfo {
  area: Area;
  method: string;
  path: string;
}

interface Rule {
  match: CallMatch;
  nth: number;
  seen: number;
  action: { kind: 'fail'; status: number; body: unknown } | { kind: 'hook'; run: () => void | Promise<void> };
}

function fits(match: CallMatch, call: CallInfo): boolean {
  if (match.area && match.area !== call.area) return false;
  if (match.method && match.method.toUpperCase() !== call.method) return false;
  if (typeof match.path === 'string' && match.path !== call.path) return false;
  if (match.path instanceof RegExp && !match.path.test(call.path)) return false;
  return true;
}

export class Faults {
  private rules: Rule[] = [];

  /** Answers the Nth call that matches (counting from 1) with this status and body, once. */
  failOn(match: CallMatch, answer: { status: number; body: unknown }, nth = 1): void {
    this.rules.push({ match, nth, seen: 0, action: { kind: 'fail', ...answer } });
  }

  /** Runs the hook just before the Nth matching call is served, once. */
  before(match: CallMatch, run: () => void | Promise<void>, nth = 1): void {
    this.rules.push({ match, nth, seen: 0, action: { kind: 'hook', run } });
  }

  clear(): void {
    this.rules = [];
  }

  /** Counts the call against every rule; runs due hooks; returns a due failure, if any. */
  async due(call: CallInfo): Promise<{ status: number; body: unknown } | null> {
    let failure: { status: number; body: unknown } | null = null;
    for (const rule of [...this.rules]) {
      if (!fits(rule.match, call) || ++rule.seen !== rule.nth) continue;
      this.rules.splice(this.rules.indexOf(rule), 1);
      if (rule.action.kind === 'hook') await rule.action.run();
      else failure ??= { status: rule.action.status, body: rule.action.body };
    }
    return failure;
  }
}
