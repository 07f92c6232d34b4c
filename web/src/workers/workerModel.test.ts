import { describe, expect, test } from 'vitest';
import type { Worker } from '../data/records';
import {
  engineStatusOf,
  accountKey,
  canSignInEngine,
  canUseApiKey,
  keyRelayOf,
  usableEngines,
  workerStatusOf,
  workersForAgent,
} from './workerModel';

const NOW = Date.parse('2026-03-01T12:00:00.000Z');
const ago = (ms: number) => new Date(NOW - ms).toISOString();

function worker(patch: Partial<Worker> = {}): Worker {
  return {
    id: 'w1',
    name: 'bench',
    owner_id: 'u1',
    owner_name: 'Ada',
    status: 'busy',
    last_heartbeat_at: ago(1000),
    engines: ['claude-code', 'codex'],
    engine_status: {},
    capabilities: {},
    current_job_id: null,
    version: '1.0.0',
    ...patch,
  };
}

describe('workerStatusOf', () => {
  test.each([
    ['exactly 90,000 ms old keeps its own status', ago(90_000), 'busy'],
    ['90,001 ms old is offline', ago(90_001), 'offline'],
    ['a heartbeat in the future keeps its status', ago(-5_000), 'busy'],
    ['a Postgres timestamp with microseconds', '2026-03-01T11:59:30.123456+00:00', 'busy'],
    ['no heartbeat is offline', null, 'offline'],
    ['an empty heartbeat is offline', '', 'offline'],
    ['an unparsable heartbeat is offline', 'yesterday-ish', 'offline'],
  ])('%s', (_case, heartbeat, expected) => {
    expect(workerStatusOf(worker({ last_heartbeat_at: heartbeat }), NOW)).toBe(expected);
  });

  test('an idle or draining worker keeps that status while online', () => {
    expect(workerStatusOf(worker({ status: 'draining' }), NOW)).toBe('draining');
    expect(workerStatusOf(worker({ status: 'idle' }), NOW)).toBe('idle');
  });
});

const relay = (suite: unknown, publicKey: unknown) => ({ key_relay: { suite, public_key: publicKey, extra: 1 } });

describe('what a worker offers', () => {
  test.each([
    ['our suite with a key text', relay('hpke-p256-sha256-aes128gcm', 'BPqr'), { suite: 'hpke-p256-sha256-aes128gcm', public_key: 'BPqr' }],
    ['another suite', relay('hpke-x25519-sha256-chacha20', 'BPqr'), null],
    ['a public key that is not a text', relay('hpke-p256-sha256-aes128gcm', 42), null],
    ['a relay that is not an object', { key_relay: 'yes' }, null],
    ['no relay', {}, null],
  ])('keyRelayOf with %s', (_case, capabilities, expected) => {
    expect(keyRelayOf(worker({ capabilities }))).toEqual(expected);
  });

  test('an API key needs the engine in api_key_engines and a usable relay', () => {
    const offers = { api_key_engines: ['codex'], ...relay('hpke-p256-sha256-aes128gcm', 'BPqr') };
    expect(canUseApiKey(worker({ capabilities: offers }), 'codex')).toBe(true);
    expect(canUseApiKey(worker({ capabilities: offers }), 'claude-code')).toBe(false);
    expect(canUseApiKey(worker({ capabilities: { ...offers, ...relay('other', 'BPqr') } }), 'codex')).toBe(false);
    expect(canUseApiKey(worker({ capabilities: { api_key_engines: 'codex', ...relay('hpke-p256-sha256-aes128gcm', 'BPqr') } }), 'codex')).toBe(false);
  });

  test('sign-in and agents are offered only through lists that hold them', () => {
    const w = worker({ capabilities: { login_engines: ['codex'], builtin_agents: ['tavelo'] } });
    const bare = worker({ id: 'w2', capabilities: { login_engines: 'codex', builtin_agents: { tavelo: true } } });
    expect([canSignInEngine(w, 'codex'), canSignInEngine(w, 'claude-code'), canSignInEngine(bare, 'codex')]).toEqual([true, false, false]);
    expect(workersForAgent([w, bare], 'tavelo').map((x) => x.id)).toEqual(['w1']);
    expect(workersForAgent([w, bare], null).map((x) => x.id)).toEqual(['w1', 'w2']);
  });

  test('engines signed out are not usable; the rest keep their order', () => {
    const w = worker({
      engines: ['gemini-cli', 'claude-code', 'codex'],
      engine_status: { 'claude-code': { subscription: { kind: 'none' } }, codex: { subscription: { kind: 'api_key' } } },
    });
    expect(usableEngines(w)).toEqual(['gemini-cli', 'codex']);
  });

  test('accountKey of w1 and codex is w1:codex', () => {
    expect(accountKey('w1', 'codex')).toBe('w1:codex');
  });
});

describe('engineStatusOf', () => {
  // A row's engine_status as the backend hands it over: parsed JSON, members of its own only.
  const reported = worker({ engine_status: JSON.parse('{"codex":{"efforts":["low"]},"__proto__":{"efforts":["high"]}}') });
  test.each([
    ['codex', ['low']],
    ['__proto__', ['high']],
    ['constructor', undefined],
    ['toString', undefined],
    ['claude-code', undefined],
  ])('%s: the efforts of its own entry', (engine, efforts) => {
    expect(engineStatusOf(reported, engine)?.efforts).toEqual(efforts);
  });
});
