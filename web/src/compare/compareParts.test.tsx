import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, test, vi } from 'vitest';
import { jobRow } from '../../tests/jobFixtures';
import type { Job } from '../data/records';
import { translator } from '../i18n/translator';
import { ChangeList, type ChangeEntry } from './ChangeList';
import { CompareBar } from './CompareBar';
import { versionLabel } from './versionLabel';
import { VersionBar } from './VersionBar';

const root = jobRow('root', { status: 'succeeded' });
const version = (n: number, fields: Partial<Job> = {}) =>
  jobRow(`v${n}`, { revision_of: 'root', revision_no: n, revision_kind: 'agent', status: 'succeeded', ...fields });

describe('versionLabel', () => {
  test.each<[string, Job, string]>([
    ['the root', root, 'R0 original'],
    ['an agent revision', version(2), 'R2 revised'],
    ['a manual revision', version(3, { revision_kind: 'manual' }), 'R3 edited'],
    ['an unsubmitted version', version(4, { status: 'draft', revision_kind: 'manual' }), 'R4 not submitted'],
  ])('%s', async (_, row, label) => {
    await translator.changeLanguage('en');
    expect(versionLabel(translator.t.bind(translator), row)).toBe(label);
  });
});

describe('VersionBar', () => {
  const versions = [version(1, { status: 'failed' }), version(2), version(3, { status: 'running', waiting_until: '2026-01-01T01:00:00Z' })];

  test('chips: dimmed failed versions with their pill, the current marker, no pill on a succeeded one', async () => {
    await translator.changeLanguage('en');
    render(<VersionBar task={root} versions={versions} current={versions[1]!} shown={root} onShow={() => undefined} />);
    expect(screen.getByRole('group', { name: 'Versions' })).toBeTruthy();
    const chip = (n: number) => document.getElementById(`version-chip-${n}`)!;
    expect([0, 1, 2, 3].map((n) => chip(n).textContent!.replace(/\s+/g, ' ').trim())).toEqual([
      'R0 original',
      expect.stringMatching(/^R1 revised/),
      'R2 revised · current',
      expect.stringMatching(/^R3 revised/),
    ]);
    expect(chip(1).className).toContain('rk-version-chip--dim');
    expect(chip(1).querySelector('.rk-status--failed')).not.toBeNull();
    expect(chip(2).querySelector('.rk-status-pill')).toBeNull();
    expect(chip(3).querySelector('.rk-status--waiting')).not.toBeNull();
    expect(chip(0).getAttribute('aria-pressed')).toBe('true');
    expect(document.querySelector('.rk-version-bar__actions')).toBeNull();
  });

  test('a click shows a version unless it is already pressed; during a compare every chip answers', () => {
    const onShow = vi.fn();
    const { rerender } = render(<VersionBar task={root} versions={versions} current={root} shown={versions[1]!} onShow={onShow} />);
    fireEvent.click(document.getElementById('version-chip-2')!);
    fireEvent.click(document.getElementById('version-chip-1')!);
    expect(onShow.mock.calls).toEqual([[1]]);

    rerender(
      <VersionBar task={root} versions={versions} current={root} shown={versions[1]!} compared={{ shown: 'v2', against: 'root' }} onShow={onShow}>
        <button type="button">act</button>
      </VersionBar>,
    );
    const shownChip = document.getElementById('version-chip-2')!;
    expect(shownChip.className).toContain('rk-version-chip--shown');
    expect(document.getElementById('version-chip-0')!.className).toContain('rk-version-chip--against');
    expect(shownChip.getAttribute('aria-pressed')).toBe('true');
    expect(shownChip.querySelector('.rk-sr-only')).not.toBeNull();
    fireEvent.click(shownChip);
    expect(onShow.mock.calls).toEqual([[1], [2]]);
    expect(document.querySelector('.rk-version-bar__actions')!.textContent).toBe('act');
  });

  test('an unsubmitted version is marked as a draft', () => {
    render(<VersionBar task={root} versions={[version(1, { status: 'draft' })]} current={root} shown={root} onShow={() => undefined} />);
    expect(document.getElementById('version-chip-1')!.className).toContain('rk-version-chip--draft');
  });
});

describe('CompareBar', () => {
  const options = [root, version(1), version(2)];
  const renderBar = (props: Partial<Parameters<typeof CompareBar>[0]> = {}) => {
    const calls = { pick: vi.fn(), swap: vi.fn(), only: vi.fn() };
    render(
      <CompareBar
        options={options}
        first={options[2]!}
        second={options[0]!}
        showing={options[2]!}
        onPick={calls.pick}
        onSwap={calls.swap}
        only={false}
        onOnly={calls.only}
        {...props}
      />,
    );
    return calls;
  };
  const choose = (side: string, value: string) =>
    act(() => void document.getElementById(`compare-${side}`)!.dispatchEvent(new CustomEvent('valueChange', { detail: value })));

  test('picking another version answers its side and number; the version already shown or nothing does nothing', async () => {
    await translator.changeLanguage('en');
    const calls = renderBar();
    choose('first', '2');
    choose('second', '');
    choose('second', '1');
    expect(calls.pick.mock.calls).toEqual([['second', 1]]);
    expect(document.getElementById('compare-showing')!.textContent).toBe('Showing R2 revised');
    fireEvent.click(document.getElementById('compare-swap')!);
    expect(calls.swap).toHaveBeenCalledTimes(1);
  });

  test('a blocked changes-only toggle is disabled and says why', () => {
    renderBar({ onlyBlocked: 'not yet', only: true });
    expect(document.getElementById('compare-only-why')!.getAttribute('title')).toBe('not yet');
    const toggle = document.getElementById('compare-only') as HTMLElement & { disabled: boolean; pressed: boolean };
    expect(toggle.disabled).toBe(true);
    expect(toggle.pressed).toBe(true);
  });
});

describe('ChangeList', () => {
  const entries: ChangeEntry[] = [
    {
      title: 'Panel',
      tag: 'changed',
      madeBy: 'R2 revised',
      lines: [
        { kind: 'value', label: 'Qty', before: '', after: '4' },
        { kind: 'value', label: 'Note', before: 'a b', after: 'a c', words: [{ kind: 'same', text: 'a ' }, { kind: 'removed', text: 'b' }, { kind: 'added', text: 'c' }] },
        { kind: 'changed', label: 'Logo' },
        { kind: 'added', text: 'Bend' },
        { kind: 'removed', text: 'Weld' },
        { kind: 'more', count: 3 },
        { kind: 'text', text: 'free line' },
      ],
    },
    { title: 'Door', tag: 'added', lines: [] },
  ];

  test('entries show their tag, maker and lines, and picking one answers its index', async () => {
    await translator.changeLanguage('en');
    const onPick = vi.fn();
    render(<ChangeList entries={entries} from="R1" to="R2" onPick={onPick} more="loading" />);
    expect(screen.getByRole('complementary', { name: 'Changes' }).textContent).toContain('R1 → R2');
    const first = document.getElementById('compare-entry-0')!;
    expect([...first.querySelectorAll('.rk-cmp-line')].map((line) => line.textContent)).toEqual([
      'Qty (empty) → 4',
      'Note a bc',
      'Logo Changed',
      '+ Bend',
      '\u2212 Weld',
      '3 more',
      'free line',
    ]);
    expect(first.querySelector('del.rk-cmp-old')!.textContent).toBe('b');
    expect(first.querySelector('ins.rk-cmp-new')!.textContent).toBe('c');
    expect(first.querySelector('.rk-cmp-entry__tag--changed')!.textContent).toBe('Changed');
    expect(first.querySelector('.rk-cmp-entry__by')!.textContent).toBe('R2 revised');
    fireEvent.click(document.getElementById('compare-entry-1')!);
    expect(onPick).toHaveBeenCalledWith(1);
    expect(document.getElementById('compare-list-more')!.textContent).toBe('loading');
  });

  test.each([
    [undefined, 'The two versions quote the same.'],
    ['No part changed.', 'No part changed.'],
  ])('an empty list says %s', async (same, text) => {
    await translator.changeLanguage('en');
    render(<ChangeList entries={[]} from="R1" to="R2" same={same} more="never shown" onPick={() => undefined} />);
    expect(document.querySelector('.rk-cmp-list__same')!.textContent).toBe(text);
    expect(document.getElementById('compare-list-more')).toBeNull();
  });
});
