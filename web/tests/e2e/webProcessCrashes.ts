// What the end-to-end suite keeps of a crash of WebKit's web process under the window's page: the
// kernel's fault reports of that process only (other programs of a shared machine fault too), and
// its core file with a backtrace. The kernel names a faulting task by its thread's name and id,
// never the process, so the ids of the web process's threads are gathered while it lives.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, readlinkSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

/** The kernel's own name for the web process (its command name, cut to 15 characters). */
const WEB_PROCESS = 'WebKitWebProces';
/** How often the threads of the web process are looked at: most live as long as the page does. */
const LOOK_MS = 250;

/** The kernel's reports of tasks killed by a fault, as its log holds them (none where it cannot be read). */
export function kernelFaultReports(): string[] {
  const log = spawnSync('dmesg', { encoding: 'utf8' });
  if (log.status !== 0) return [];
  return log.stdout.split('\n').filter((line) => /segfault|general protection|trap/.test(line));
}

/** The reports that name one of the given task ids ("WebCore: Worker[4321]: segfault at …", "traps: …[4321] trap …"). */
export function faultsOf(reports: readonly string[], ids: ReadonlySet<number>): string[] {
  return reports.filter((line) => [...line.matchAll(/\[(\d+)\]/g)].some((match) => ids.has(Number(match[1]))));
}

const read = (path: string) => {
  try {
    return readFileSync(path, 'utf8');
  } catch {
    return null; // ended meanwhile
  }
};

/** Every live process below `root`, with its parent's id and its command name. */
function descendantsOf(root: number): number[] {
  const children = new Map<number, number[]>();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const stat = read(`/proc/${name}/stat`);
    if (!stat) continue;
    const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    children.set(ppid, [...(children.get(ppid) ?? []), Number(name)]);
  }
  const found: number[] = [];
  const walk = (pid: number) => {
    for (const child of children.get(pid) ?? []) {
      found.push(child);
      walk(child);
    }
  };
  walk(root);
  return found;
}

/** Gathers, from now on, the process and thread ids and the executable of every web process below `root`. */
export function watchWebProcesses(root: number) {
  const ids = new Set<number>();
  let executable: string | undefined;
  const look = () => {
    for (const pid of descendantsOf(root)) {
      if (read(`/proc/${pid}/comm`)?.trim() !== WEB_PROCESS) continue;
      ids.add(pid);
      try {
        executable ??= readlinkSync(`/proc/${pid}/exe`);
        for (const task of readdirSync(`/proc/${pid}/task`)) ids.add(Number(task));
      } catch {
        // ended meanwhile
      }
    }
  };
  look();
  const timer = setInterval(look, LOOK_MS);
  timer.unref();
  return { ids: ids as ReadonlySet<number>, executable: () => executable, stop: () => clearInterval(timer) };
}

/**
 * Moves the core file a crash left in `folder` (the web process's working folder) into `results`
 * as `<name>.core`, beside a backtrace of every thread (`<name>.backtrace.txt`, from gdb); answers
 * what it kept, for the report.
 */
export function keepCore(folder: string, results: string, name: string, executable: string | undefined): string[] {
  const core = join(folder, 'core');
  if (!existsSync(core)) return [`no core file in ${folder}`];
  mkdirSync(results, { recursive: true });
  const kept = join(results, `${name}.core`);
  renameSync(core, kept);
  const gdb = spawnSync('gdb', ['-batch', '-nx', '-ex', 'thread apply all bt', ...(executable ? [executable] : []), kept], { encoding: 'utf8', timeout: 120_000 });
  const backtrace = join(results, `${name}.backtrace.txt`);
  writeFileSync(backtrace, gdb.error ? `gdb could not run: ${gdb.error.message}\n` : `${gdb.stdout}${gdb.stderr}`);
  return [`core file: ${kept}`, `backtrace: ${backtrace}`];
}
