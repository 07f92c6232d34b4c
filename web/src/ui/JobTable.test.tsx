import { act, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { createMemoryRouter, RouterProvider, useParams } from 'react-router';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { listItem } from '../../tests/jobFixtures';
import { storeWrapper } from '../../tests/storeWrapper';
import { queryKeys } from '../data/queryKeys';
import type { AuthSession, BuiltinAgent, JobListItem } from '../data/records';
import { sessionAtom } from '../state/session';
import { JobTable, type JobSelection } from './JobTable';
import { setSearchParam } from './searchParams';

function Opened() {
  return <p data-testid="opened">{useParams().id}</p>;
}

/** The table inside a router, with a selection kept in state when asked for. */
function renderTable(jobs: JobListItem[], { selectable = false, initial = [] as string[], agents = [] as BuiltinAgent[] } = {}) {
  const changes: [string[], boolean][] = [];
  function Table() {
    const [selected, setSelected] = useState<ReadonlySet<string>>(new Set(initial));
    const selection: JobSelection = {
      selected,
      onChange: (ids, checked) => {
        changes.push([ids, checked]);
        setSelected((old) => {
          const next = new Set(old);
          for (const id of ids) (checked ? next.add(id) : next.delete(id));
          return next;
        });
      },
    };
    return <JobTable jobs={jobs} selection={selectable ? selection : undefined} />;
  }
  const router = createMemoryRouter(
    [
      { path: '/', element: <Table /> },
      { path: '/jobs/:id', element: <Opened /> },
    ],
    { initialEntries: ['/'] },
  );
  const { wrapper: Wrapper, store, queryClient } = storeWrapper();
  if (agents.length) {
    // A signed-in user with the agents already loaded: the table reads them from the cache.
    store.set(sessionAtom, { access_token: 't', refresh_token: 'r', user: { id: 'u1', app_metadata: {}, user_metadata: {} } } as AuthSession);
    queryClient.setQueryData(queryKeys.builtinAgents, agents);
  }
  render(
    <Wrapper>
      <RouterProvider router={router} />
    </Wrapper>,
  );
  return { changes, opened: () => screen.queryByTestId('opened')?.textContent ?? null };
}

const row = (id: string) => document.getElementById(`job-row-${id}`)!;
const checkbox = (id: string) => document.getElementById(id) as HTMLElement & { checked: boolean; indeterminate: boolean };
/** The kit's checkbox reports a change of its own state this way. */
const kitCheck = (id: string, checked: boolean) =>
  act(() => void checkbox(id).dispatchEvent(new CustomEvent('checkedChange', { detail: checked, bubbles: true })));

const JOBS = [listItem('a'), listItem('b'), listItem('c')];

describe('JobTable keys and clicks', () => {
  test.each([
    ['Enter without a selection opens', false, 'Enter', 'a', []],
    ['Enter with a selection opens', true, 'Enter', 'a', []],
    ['Space without a selection opens', false, ' ', 'a', []],
    ['Space with a selection toggles and stays', true, ' ', null, [[['a'], true]]],
  ] as const)('%s', (_name, selectable, key, opened, changes) => {
    const table = renderTable(JOBS, { selectable });
    fireEvent.keyDown(row('a'), { key });
    expect(table.opened()).toBe(opened);
    expect(table.changes).toEqual(changes);
  });

  test('a key pressed inside the row (on its checkbox) is not the row’s', () => {
    const table = renderTable(JOBS, { selectable: true });
    fireEvent.keyDown(checkbox('job-select-a'), { key: 'Enter' });
    expect(table.opened()).toBeNull();
    expect(table.changes).toEqual([]);
  });

  test('a click on the row opens it', () => {
    const table = renderTable(JOBS);
    fireEvent.click(row('b'));
    expect(table.opened()).toBe('b');
  });

  test('clicks in the selection cell never open; outside the checkbox they toggle', () => {
    const table = renderTable(JOBS, { selectable: true });
    const cell = checkbox('job-select-a').closest('td')!;
    fireEvent.click(cell);
    expect(table.changes).toEqual([[['a'], true]]);
    expect(row('a').getAttribute('aria-selected')).toBe('true');
    expect(row('a').classList.contains('rk-table__row--selected')).toBe(true);
    fireEvent.click(checkbox('job-select-a'));
    kitCheck('job-select-a', false);
    expect(table.changes).toEqual([
      [['a'], true],
      [['a'], false],
    ]);
    expect(table.opened()).toBeNull();
  });
});

describe('JobTable select-all', () => {
  test('mixed: indeterminate, and a change selects every shown job', () => {
    const table = renderTable(JOBS, { selectable: true, initial: ['b'] });
    expect(checkbox('jobs-select-all').indeterminate).toBe(true);
    expect(checkbox('jobs-select-all').checked).toBe(false);
    kitCheck('jobs-select-all', true);
    expect(table.changes).toEqual([[['a', 'b', 'c'], true]]);
    expect(checkbox('jobs-select-all').checked).toBe(true);
    expect(checkbox('jobs-select-all').indeterminate).toBe(false);
  });

  test('all selected: a change clears every shown job', () => {
    const table = renderTable(JOBS, { selectable: true, initial: ['a', 'b', 'c', 'hidden'] });
    expect(checkbox('jobs-select-all').checked).toBe(true);
    kitCheck('jobs-select-all', false);
    expect(table.changes).toEqual([[['a', 'b', 'c'], false]]);
  });

  test('an empty list is not all selected', () => {
    renderTable([], { selectable: true });
    expect(checkbox('jobs-select-all').checked).toBe(false);
    expect(checkbox('jobs-select-all').indeterminate).toBe(false);
  });
});

describe('JobTable cells', () => {
  test('the current version beside the title, the open version below the status', () => {
    const current = listItem('r2', { title: 'Bracket' }, ['succeeded', 'succeeded']);
    const unsubmitted = listItem('r3', { title: 'Cover' }, ['succeeded', 'failed', 'draft']);
    const working = listItem('w', { title: 'Panel' }, ['running']);
    renderTable([current, unsubmitted, working]);
    expect(row('r2').querySelector('.rk-version-no')?.textContent).toBe('R2');
    expect(row('r3').querySelector('.rk-open-revision')?.textContent).toBe('R3 未提交');
    expect(row('w').querySelector('.rk-open-revision')?.textContent).toContain('正在做 R1');
    expect(row('w').querySelectorAll('.rk-status-pill')).toHaveLength(2);
  });

  test('a built-in agent shows its localized name and summary; an unknown one its id', () => {
    const tavelo: BuiltinAgent = {
      id: 'tavelo',
      name: { 'zh-CN': '报价助手', en: 'Quoting' },
      summary: { 'zh-CN': '按价目表报价' },
      enabled: true,
      sort_order: 1,
      default_effort: null,
      efforts: [],
      input_extensions: [],
      inputs_optional: false,
    };
    renderTable([listItem('q', { builtin_agent: 'tavelo' }), listItem('z', { builtin_agent: 'zephyr' })], { agents: [tavelo] });
    expect(row('q').querySelector('.rk-col-agent')?.textContent).toBe('报价助手');
    expect(row('q').querySelector('.rk-table__sub')?.textContent).toBe('按价目表报价');
    expect(row('z').querySelector('.rk-col-agent')?.textContent).toBe('zephyr');
  });

  test('a custom task shows its label and an excerpt of its instructions', () => {
    renderTable([listItem('x', { instructions: '## Goal\n- **cut** the plates' })]);
    expect(row('x').textContent).toContain('自定义任务');
    expect(row('x').querySelector('.rk-table__sub')?.textContent).toBe('Goal cut the plates');
  });
});

describe('JobTable rows in view', () => {
  /** The observers of the held space below the drawn rows; `scrolledNear` tells them it came near the view. */
  let observers: { callback: IntersectionObserverCallback; target?: Element }[] = [];
  beforeEach(() => {
    observers = [];
    vi.stubGlobal(
      'IntersectionObserver',
      class {
        entry: { callback: IntersectionObserverCallback; target?: Element };
        constructor(callback: IntersectionObserverCallback) {
          this.entry = { callback };
          observers.push(this.entry);
        }
        observe(target: Element) {
          this.entry.target = target;
        }
        disconnect() {
          observers = observers.filter((observer) => observer !== this.entry);
        }
        unobserve() {}
        takeRecords() {
          return [];
        }
      },
    );
  });
  afterEach(() => vi.unstubAllGlobals());
  const scrolledNear = () =>
    act(() => {
      for (const observer of [...observers]) observer.callback([{ isIntersecting: true, target: observer.target } as IntersectionObserverEntry], observer as never);
    });

  /** The table over a list the test replaces, as a filter or the change feed does. */
  function renderList(first: JobListItem[]) {
    let replace: (jobs: JobListItem[]) => void = () => undefined;
    function List() {
      const [jobs, setJobs] = useState(first);
      replace = setJobs;
      return <JobTable jobs={jobs} />;
    }
    const router = createMemoryRouter([{ path: '/', element: <List /> }], { initialEntries: ['/'] });
    const { wrapper: Wrapper } = storeWrapper();
    render(
      <Wrapper>
        <RouterProvider router={router} />
      </Wrapper>,
    );
    return (jobs: JobListItem[]) => act(() => replace(jobs));
  }
  const drawnRows = () => [...document.querySelectorAll('tbody tr[id^="job-row-"]')];
  const rowCount = () => document.querySelector('table')?.getAttribute('aria-rowcount');

  test('a filter after a long scroll draws the first screenful again; a changed row keeps what is drawn; the table tells the whole count', async () => {
    const jobs = Array.from({ length: 200 }, (_, index) => listItem(`j${index}`));
    const replace = renderList(jobs);
    expect(drawnRows()).toHaveLength(40);
    expect(rowCount()).toBe('201');
    for (let step = 0; step < 2; step += 1) await scrolledNear();
    expect(drawnRows()).toHaveLength(200);
    expect(drawnRows().at(-1)?.getAttribute('aria-rowindex')).toBe('201');

    const odd = jobs.filter((_, index) => index % 2 === 1);
    await replace(odd);
    expect(drawnRows()).toHaveLength(40);
    expect(rowCount()).toBe('101');
    expect(drawnRows().map((tr) => tr.getAttribute('aria-rowindex')).slice(0, 2)).toEqual(['2', '3']);

    await scrolledNear();
    expect(drawnRows()).toHaveLength(100);
    await replace(odd.map((job) => ({ ...job, status: 'running' })));
    expect(drawnRows()).toHaveLength(100);
  }, 30_000);
});

describe('setSearchParam', () => {
  test('sets or removes one key and leaves the given parameters alone', () => {
    const params = new URLSearchParams('v=2&part=P1');
    expect(setSearchParam(params, 'compare', '1').toString()).toBe('v=2&part=P1&compare=1');
    expect(setSearchParam(params, 'part', null).toString()).toBe('v=2');
    expect(setSearchParam(params, 'v', '3').toString()).toBe('v=3&part=P1');
    expect(params.toString()).toBe('v=2&part=P1');
  });
});
