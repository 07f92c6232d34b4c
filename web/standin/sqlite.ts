// Node's own SQLite (node:sqlite), loaded without the ExperimentalWarning Node 22 prints when it
// is first loaded: that one warning is dropped, by its name and subject, while the module loads;
// every other warning still shows.
import type * as Sqlite from 'node:sqlite';

type Emit = typeof process.emitWarning;

function isSqliteNotice(warning: string | Error, type: unknown): boolean {
  const name = typeof warning === 'string' ? (typeof type === 'string' ? type : (type as { type?: unknown } | undefined)?.type) : warning.name;
  const text = typeof warning === 'string' ? warning : warning.message;
  return name === 'ExperimentalWarning' && text.startsWith('SQLite ');
}

export function loadSqlite(): typeof Sqlite {
  const emit = process.emitWarning;
  process.emitWarning = function (this: NodeJS.Process, warning: string | Error, ...rest: unknown[]) {
    if (!isSqliteNotice(warning, rest[0])) Reflect.apply(emit, this, [warning, ...rest]);
  } as Emit;
  try {
    return process.getBuiltinModule('node:sqlite');
  } finally {
    process.emitWarning = emit;
  }
}
