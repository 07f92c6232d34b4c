import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, test, vi } from 'vitest';
import { storeWrapper } from '../../tests/storeWrapper';
import { queryKeys } from '../data/queryKeys';
import type { EngineStatus, Worker } from '../data/records';
import { EngineUsage, type EngineUsageProps } from './EngineUsage';

const HOUR = 3_600_000;

function worker(engineStatus: Record<string, EngineStatus | undefined>, engines = Object.keys(engineStatus)): Worker {
  return {
    id: 'w1',
    name: 'bench',
    owner_id: 'u1',
    owner_name: '',
    status: 'idle',
    last_heartbeat_at: new Date().toISOString(),
    engines,
    engine_status: engineStatus,
    capabilities: {},
    current_job_id: null,
    version: null,
  };
}

function renderUsage(props: EngineUsageProps) {
  const { wrapper: Wrapper, queryClient } = storeWrapper();
  queryClient.setQueryData(queryKeys.workerAccounts, { 'w1:codex': { worker_id: 'w1', engine: 'codex', email: 'ada@example.test', organization: 'Works' } });
  render(
    <Wrapper>
      <EngineUsage {...props} />
    </Wrapper>,
  );
}

type Bar = HTMLElement & { value: number; status: string };
const usage = (engine: string) => document.getElementById(`worker-usage-w1-${engine}`)!;
const bars = (engine: string) => [...usage(engine).querySelectorAll<Bar>('ix-progress-indicator')];

const plan = (label: string): EngineStatus['subscription'] => ({ kind: 'pro', label });
const checked = new Date(Date.now() - 2 * 60_000).toISOString();

describe('EngineUsage cards', () => {
  test('each limit shows its rounded share in its tone, the bar holding at most 100', () => {
    const limits = [
      { id: 'five_hour', used_percent: 79.6, resets_at: new Date(Date.now() + 2 * HOUR).toISOString() },
      { id: 'weekly', used_percent: 80 },
      { id: 'weekly_model', model: 'opus', used_percent: 120 },
    ];
    renderUsage({ worker: worker({ codex: { subscription: plan('Pro'), limits, checked_at: checked } }) });
    const texts = [...usage('codex').querySelectorAll('.rk-usage__limit')].map((limit) => limit.querySelector('.rk-usage__limit-head')!.textContent);
    expect(texts).toEqual(['5 小时限额80%', '每周限额80%', '每周限额（opus）120%']);
    expect(bars('codex').map((bar) => [bar.value, bar.status])).toEqual([
      [79.6, 'default'],
      [80, 'warning'],
      [100, 'error'],
    ]);
    expect(usage('codex').querySelector('.rk-usage__resets')?.textContent).toBe('2小时后重置');
    expect(usage('codex').querySelector('.rk-usage__account')?.textContent).toBe('ada@example.test · Works');
    expect(usage('codex').querySelector('.rk-usage__checked')?.textContent).toBe('2分钟前更新');
  });

  test.each([
    ['an API key with an empty limits list', { subscription: { kind: 'api_key', label: 'API' }, limits: [] }, '按用量计费（API 密钥）'],
    ['a plan without limits', { subscription: plan('Max') }, '节点未上报用量限额'],
    ['no status at all', undefined, '尚无用量信息'],
    ['signed out', { subscription: { kind: 'none' }, limits: [{ id: 'weekly', used_percent: 5 }] }, '该引擎未登录，不会接收任务。在节点上登录后自动恢复。'],
  ])('%s', (_name, status, text) => {
    renderUsage({ worker: worker({ codex: status as EngineStatus | undefined }, ['codex']) });
    expect(usage('codex').querySelector('.rk-usage__empty')?.textContent).toBe(text);
    expect(bars('codex')).toHaveLength(0);
  });

  test('a signed-out engine is listed after the others, with a warning badge', () => {
    renderUsage({ worker: worker({ claude: { subscription: { kind: 'none' } }, codex: { subscription: plan('Plus') } }) });
    const order = [...document.querySelectorAll('.rk-usage')].map((element) => element.id);
    expect(order).toEqual(['worker-usage-w1-codex', 'worker-usage-w1-claude']);
    const badge = usage('claude').querySelector<HTMLElement & { variant: string; outline: boolean }>('.rk-usage__plan')!;
    expect([badge.textContent, badge.variant, badge.outline]).toEqual(['未登录', 'warning', true]);
    expect(usage('codex').querySelector('.rk-usage__plan')?.textContent).toBe('Plus');
  });
});

describe('EngineUsage rows', () => {
  const limits = [
    { id: 'five_hour', used_percent: 30 },
    { id: 'weekly', used_percent: 91.4 },
  ];

  test('closed, a row shows its most used limit; opened, the details', () => {
    renderUsage({ worker: worker({ codex: { subscription: plan('Pro'), limits }, gemini: {} }), rows: true });
    expect(document.getElementById('worker-usage-w1-codex-details')).toBeNull();
    expect(usage('codex').querySelector('.rk-usage__summary-text')?.textContent).toBe('每周限额 已用 91%');
    expect(bars('codex').map((bar) => bar.status)).toEqual(['warning']);
    fireEvent.click(usage('codex').querySelector('.rk-usage__toggle')!);
    expect(document.getElementById('worker-usage-w1-codex-details')).not.toBeNull();
    expect(bars('codex')).toHaveLength(2);
  });

  test('a worker with one engine starts open', () => {
    renderUsage({ worker: worker({ codex: { subscription: plan('Pro'), limits } }), rows: true });
    expect(document.getElementById('worker-usage-w1-codex-details')).not.toBeNull();
  });

  test('actions show only when given and allowed; a signed-out engine asks to sign in', () => {
    const start = vi.fn();
    renderUsage({
      worker: worker({ codex: { subscription: { kind: 'none' } }, claude: { subscription: plan('Max') }, gemini: {} }),
      rows: true,
      onSignIn: { can: (engine) => engine !== 'gemini', start },
      onApiKey: { can: (engine) => engine === 'codex', start },
    });
    const signIn = (engine: string) => document.getElementById(`worker-usage-w1-${engine}-sign-in`) as (HTMLElement & { variant: string }) | null;
    expect([signIn('codex')?.textContent, signIn('codex')?.variant]).toEqual(['登录', 'primary']);
    expect([signIn('claude')?.textContent, signIn('claude')?.variant]).toEqual(['重新登录', 'tertiary']);
    expect(signIn('gemini')).toBeNull();
    expect(document.getElementById('worker-usage-w1-claude-api-key')).toBeNull();
    fireEvent.click(document.getElementById('worker-usage-w1-codex-api-key')!);
    expect(start).toHaveBeenCalledWith('codex');
  });
});
