// A remote procedure of the stand-in: its argument names (as the gateway matches them) and
// its body over the database. Bodies run as the backend's security-definer functions do: they
// see every row and check the caller themselves.
import type { Database } from '../db';
import { gatewayError } from '../errors';
import type { Caller } from '../tables';

export interface ProcedureContext {
  db: Database;
  caller: Caller;
}

export interface Procedure {
  name: string;
  /** Argument names the call must give. */
  args: readonly string[];
  /** Argument names the call may leave out. */
  optional?: readonly string[];
  /** The result; `undefined` answers "no content" as a void function does. */
  run(args: Record<string, unknown>, ctx: ProcedureContext): unknown;
}

export function defineProcedure(procedure: Procedure): Procedure {
  return procedure;
}

/** `raise exception` in a procedure body: the gateway answers 400 with the code. */
export function raise(code: string, message: string, status = 400): never {
  throw gatewayError(status, code, message);
}

/** The caller's user id; a visitor without a session is refused as the security rules do. */
export function requireUser(ctx: ProcedureContext): string {
  if (!ctx.caller.userId) raise('42501', 'not signed in', 401);
  return ctx.caller.userId;
}
