import { afterEach, describe, expect, test, vi } from 'vitest';
import { activeGuard, askGuard, isPageChange, registerGuard, resetGuards, runGuarded, type UnsavedGuard } from './unsavedGuard';

afterEach(resetGuards);

function guard(pending: boolean, answer: boolean | (() => Promise<boolean>) = true): UnsavedGuard & { ask: ReturnType<typeof vi.fn> } {
  return {
    pending: () => pending,
    ask: vi.fn(typeof answer === 'function' ? answer : () => Promise.resolve(answer)),
  };
}

const at = (path: string) => {
  const [pathname, search = ''] = path.split('?');
  return { pathname, search: search ? `?${search}` : '' };
};

describe('isPageChange', () => {
  test.each([
    ['/jobs/1', '/jobs/1', false],
    ['/jobs/1', '/jobs/2', true],
    ['/jobs/1', '/jobs/1?part=P-2', false],
    ['/jobs/1?part=P-1', '/jobs/1?part=P-2', false],
    ['/jobs/1?v=1&tab=pack', '/jobs/1?tab=pack&v=1', false],
    ['/jobs/1?v=1&part=A', '/jobs/1?part=B&v=1', false],
    ['/jobs/1?v=1', '/jobs/1?v=2', true],
    ['/jobs/1', '/jobs/1?v=2', true],
    ['/jobs/1?tab=pack', '/jobs/1?tab=files', true],
    ['/jobs/1?part=A', '/settings?part=A', true],
  ])('%s → %s: %s', (from, to, change) => {
    expect(isPageChange(at(from), at(to))).toBe(change);
  });
});

describe('guard registry', () => {
  test('the newest guard is the active one; when it goes, none is active', () => {
    const older = guard(true);
    const newer = guard(true);
    registerGuard(older);
    const dropNewer = registerGuard(newer);
    expect(activeGuard()).toBe(newer);
    dropNewer();
    expect(activeGuard()).toBeNull();
  });

  test('removing an older guard leaves the newer one active', () => {
    const dropOlder = registerGuard(guard(true));
    const newer = guard(true);
    registerGuard(newer);
    dropOlder();
    expect(activeGuard()).toBe(newer);
  });

  test('one open ask answers every caller with one dialog', async () => {
    let answer!: (goOn: boolean) => void;
    const g = guard(true, () => new Promise((resolve) => (answer = resolve)));
    const first = askGuard(g);
    const second = askGuard(g);
    await Promise.resolve();
    answer(false);
    expect(await Promise.all([first, second])).toEqual([false, false]);
    expect(g.ask).toHaveBeenCalledTimes(1);
    // Once answered, a new ask shows a new dialog.
    void askGuard(g);
    await Promise.resolve();
    expect(g.ask).toHaveBeenCalledTimes(2);
  });
});

describe('runGuarded', () => {
  test('a refusal runs nothing and keeps the guard', async () => {
    const g = guard(true, false);
    registerGuard(g);
    const action = vi.fn();
    expect(await runGuarded(action)).toBe(false);
    expect(action).not.toHaveBeenCalled();
    expect(activeGuard()).toBe(g);
  });

  test('without pending input the action runs without asking, and the guard is consumed', async () => {
    const g = guard(false);
    registerGuard(g);
    const action = vi.fn();
    expect(await runGuarded(action)).toBe(true);
    expect(g.ask).not.toHaveBeenCalled();
    expect(action).toHaveBeenCalledOnce();
    expect(activeGuard()).toBeNull();
  });

  test('with no guard at all the action simply runs', async () => {
    const action = vi.fn();
    expect(await runGuarded(action)).toBe(true);
    expect(action).toHaveBeenCalledOnce();
  });

  test('a failing action gives the guard back its place and passes the error on', async () => {
    const g = guard(true, true);
    registerGuard(g);
    await expect(runGuarded(() => Promise.reject(new Error('sign-out failed')))).rejects.toThrow('sign-out failed');
    expect(activeGuard()).toBe(g);
  });

  test('a failing action does not restore a guard that has gone, nor push aside a newer one', async () => {
    const g = guard(true, true);
    const drop = registerGuard(g);
    await expect(runGuarded(() => Promise.reject(drop()))).rejects.toBeUndefined();
    expect(activeGuard()).toBeNull();

    const older = guard(true, true);
    registerGuard(older);
    const newer = guard(true);
    await expect(
      runGuarded(() => {
        registerGuard(newer);
        throw new Error('restart failed');
      }),
    ).rejects.toThrow('restart failed');
    expect(activeGuard()).toBe(newer);
  });

  test('an ask that rejects fails the run and nothing runs', async () => {
    registerGuard(guard(true, () => Promise.reject(new Error('dialog broke'))));
    const action = vi.fn();
    await expect(runGuarded(action)).rejects.toThrow('dialog broke');
    expect(action).not.toHaveBeenCalled();
  });
});
