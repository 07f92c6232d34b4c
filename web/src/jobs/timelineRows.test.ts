import { describe, expect, test } from 'vitest';
import type { JobEvent, JsonObject } from '../data/records';
import { isLongThought, pairToolEvents, rowLook } from './timelineRows';

let nextId = 0;
function event(kind: string, payload: JsonObject | null = null, message = ''): JobEvent {
  return { id: ++nextId, job_id: 'j', kind: kind as JobEvent['kind'], message, payload, created_at: '2026-01-01T00:00:00Z' };
}
const call = (id: string) => event('tool_call', { tool_call_id: id, input: { path: 'a' } });
const result = (id: string, payload: JsonObject = {}) => event('tool_result', { tool_call_id: id, ...payload });
const shape = (events: JobEvent[]) => pairToolEvents(events).map((row) => [row.event.id, row.result?.id ?? null]);

describe('pairing tool events', () => {
  test('a call followed by two results of its id is one row with the second result', () => {
    const events = [call('c1'), result('c1', { output: 'first' }), result('c1', { output: 'second' })];
    const rows = pairToolEvents(events);
    expect(rows).toHaveLength(1);
    expect(rows[0]!.result).toBe(events[2]);
  });

  test('a result before its call keeps its own row and also completes the call', () => {
    const events = [result('c1'), event('progress'), call('c1')];
    expect(shape(events)).toEqual([
      [events[0]!.id, null],
      [events[1]!.id, null],
      [events[2]!.id, events[0]!.id],
    ]);
  });

  test('calls without results, results without ids and other kinds stay rows of their own, in order', () => {
    const events = [call('c1'), event('tool_result'), call('c2'), result('c2'), event('log')];
    expect(shape(events)).toEqual([
      [events[0]!.id, null],
      [events[1]!.id, null],
      [events[2]!.id, events[3]!.id],
      [events[4]!.id, null],
    ]);
  });
});

describe('row looks', () => {
  test.each([
    ['a call still waiting', { event: call('a') }, 'warning'],
    ['a call with its result', { event: call('a'), result: result('a') }, 'success'],
    ['a call whose result failed', { event: call('a'), result: result('a', { status: 'failed' }) }, 'alarm'],
    ['a result on its own', { event: result('a') }, 'success'],
    ['a failed result on its own', { event: result('a', { status: 'failed' }) }, 'alarm'],
    ['a thought', { event: event('agent_thought') }, 'thought'],
    ['an error', { event: event('error') }, 'alarm'],
    ['an unknown kind', { event: event('heartbeat') }, 'neutral'],
    ['a kind named like an object member', { event: event('constructor') }, 'neutral'],
    ['a failed status', { event: event('status', null, 'failed') }, 'alarm'],
    ['an unknown status looks like draft', { event: event('status', null, 'paused') }, 'neutral'],
    ['a status named like an object member looks like draft', { event: event('status', null, 'toString') }, 'neutral'],
  ])('%s', (_name, row, tone) => {
    expect(rowLook(row).tone).toBe(tone);
  });

  test('layouts: messages, thoughts, plans and errors are blocks; the rest are lines', () => {
    const layout = (kind: string) => rowLook({ event: event(kind) }).layout;
    expect(['agent_message', 'agent_thought', 'plan', 'error'].map(layout)).toEqual(['block', 'block', 'block', 'block']);
    expect(['status', 'progress', 'tool_call', 'log', 'heartbeat'].map(layout)).toEqual(['line', 'line', 'line', 'line', 'line']);
  });
});

describe('long thoughts', () => {
  test.each([
    ['281 characters on one line', 'x'.repeat(281), true],
    ['280 characters on 3 lines', `${'x'.repeat(139)}\n${'x'.repeat(139)}\n`, false],
    ['4 short lines', 'a\nb\nc\nd', true],
    ['280 characters outside the basic plane', '𝔵'.repeat(280), false],
  ])('%s → %s', (_name, text, long) => {
    expect(isLongThought(text)).toBe(long);
  });
});
