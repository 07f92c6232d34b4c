import { act, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import type { JobEvent, JsonObject } from '../data/records';
import { translator } from '../i18n/translator';
import { JobTimeline, LIVE_MOTION_MS } from './JobTimeline';

let nextId = 0;
function event(kind: string, message = '', payload: JsonObject | null = null): JobEvent {
  return { id: ++nextId, job_id: 'j', kind: kind as JobEvent['kind'], message, payload, created_at: '2026-01-01T08:09:10Z' };
}

const scrolled = vi.fn();
beforeAll(() => {
  Element.prototype.scrollIntoView = scrolled;
});
beforeEach(async () => {
  scrolled.mockClear();
  await translator.changeLanguage('en');
});

function renderTimeline(events: JobEvent[], live: boolean) {
  const view = render(<JobTimeline events={events} live={live} />, { wrapper: MemoryRouter });
  return { rerender: (next: JobEvent[], nextLive = live) => view.rerender(<JobTimeline events={next} live={nextLive} />) };
}

const rows = () => [...document.querySelectorAll('.rk-tl')];
const button = (name: string) => screen.getByRole('button', { name });

describe('the timeline', () => {
  test('an empty list says there are no events', () => {
    renderTimeline([], true);
    expect(document.body.textContent).toContain('No execution events yet');
  });

  test('a tool call shows its kind, a spinner while live, and its input and output behind closed toggles', () => {
    const call = event('tool_call', '', { tool_call_id: 'c1', tool_kind: 'read', input: { path: 'a.dxf' } });
    const { rerender } = renderTimeline([call], true);
    expect(rows()[0]!.className).toContain('rk-tl--warning');
    expect(rows()[0]!.textContent).toContain('Tool call');
    expect(rows()[0]!.querySelector('.rk-tl__chip')!.textContent).toBe('Read');
    expect(document.querySelector('.rk-tl__busy')).not.toBeNull();
    expect(screen.queryByRole('button', { name: 'Output' })).toBeNull();

    fireEvent.click(button('Input'));
    expect(document.querySelector('.rk-tl__code')!.textContent).toBe('{\n  "path": "a.dxf"\n}');

    // The result arrives later and completes the same row; the open toggle stays open.
    rerender([call, event('tool_result', 'Read a.dxf', { tool_call_id: 'c1', status: 'failed', output: 'no such file' })]);
    expect(rows()).toHaveLength(1);
    expect(rows()[0]!.className).toContain('rk-tl--alarm');
    expect(rows()[0]!.textContent).toContain('Failed');
    expect(document.querySelector('.rk-tl__busy')).toBeNull();
    expect(button('Input').getAttribute('aria-expanded')).toBe('true');
    fireEvent.click(button('Output'));
    expect([...document.querySelectorAll('.rk-tl__code')].map((code) => code.textContent)).toEqual(['{\n  "path": "a.dxf"\n}', 'no such file']);
  });

  test('a long thought is clamped behind a toggle; a short one has none', () => {
    renderTimeline([event('agent_thought', 'x'.repeat(281)), event('agent_thought', 'short')], false);
    expect(screen.getAllByRole('button')).toHaveLength(1);
    const text = rows()[0]!.querySelector('.rk-tl__text')!;
    expect(text.className).toContain('rk-clamp-3');
    fireEvent.click(button('Show more'));
    expect(text.className).not.toContain('rk-clamp-3');
    expect(button('Show less')).toBeTruthy();
  });

  test('block rows show the kind label; an agent message is Markdown without raw HTML, a plan stays text', () => {
    renderTimeline([event('agent_message', '<img src=x onerror="alert(1)"> **done**'), event('plan', '1. **cut**\n2. bend')], false);
    expect(document.querySelector('img')).toBeNull();
    expect(rows()[0]!.querySelector('.rk-markdown strong')?.textContent).toBe('done');
    expect(rows()[0]!.querySelector('.rk-tl__label')!.textContent).toBe('Agent');
    expect(rows()[1]!.querySelector('pre')!.textContent).toBe('1. **cut**\n2. bend');
  });

  test('a suggestion code links to the organization settings; only the first link carries the element id', () => {
    renderTimeline([event('progress', '', { code: 'prices_suggested', count: 4 }), event('progress', '', { code: 'settings_suggested', count: 1 })], false);
    expect(rows()[0]!.textContent).toContain("Suggested 4 price(s) for the organization's price library, waiting for an admin");
    const links = rows().map((row) => row.querySelector('a'));
    expect(links.map((link) => link?.getAttribute('href'))).toEqual(['/organization', '/organization']);
    expect(links.map((link) => link?.id)).toEqual(['tl-review-suggestions', '']);
  });

  test('a live timeline announces itself, pulses its newest row and scrolls to new rows', () => {
    const first = event('status', 'running');
    const { rerender } = renderTimeline([first], true);
    expect(document.querySelector('.rk-timeline')!.getAttribute('aria-live')).toBe('polite');
    expect(scrolled).not.toHaveBeenCalled();
    act(() => rerender([first, event('progress', 'Working')]));
    expect(scrolled).toHaveBeenCalledWith({ behavior: 'smooth', block: 'nearest' });
    expect(rows()[1]!.querySelector('.rk-tl__pulse')).not.toBeNull();
    expect(rows()[0]!.querySelector('.rk-tl__pulse')).toBeNull();
  });

  // Steps arrive every second or so: each new row joins the one motion the timeline started
  // when it was shown live, where it stands, and once that is over rows arrive still.
  test.each([
    { name: 'while the motion plays', after: 2000, pulse: '-2000ms', spinner: '-2000ms', behavior: 'smooth' },
    { name: 'after the motion is over', after: LIVE_MOTION_MS + 1, pulse: null, spinner: 'rest', behavior: 'auto' },
  ])('a row arriving $name joins the timeline’s motion and starts none of its own', ({ after, pulse, spinner, behavior }) => {
    const now = vi.spyOn(performance, 'now').mockReturnValue(10_000);
    try {
      const first = event('status', 'running');
      const { rerender } = renderTimeline([first], true);
      now.mockReturnValue(10_000 + after);
      act(() => rerender([first, event('tool_call', 'Read a.dxf', { tool_call_id: 'c9' })]));
      const node = rows()[1]!.querySelector<HTMLElement>('.rk-tl__pulse');
      expect(node?.style.animationDelay ?? null).toBe(pulse);
      const busy = rows()[1]!.querySelector<HTMLElement>('.rk-tl__busy')!;
      expect(busy.classList.contains('rk-tl__busy--rest') ? 'rest' : busy.style.animationDelay).toBe(spinner);
      expect(scrolled).toHaveBeenCalledWith({ behavior, block: 'nearest' });
    } finally {
      now.mockRestore();
    }
  });

  test('a new step draws only its own row and the row it takes the pulse from', () => {
    const drawn = vi.fn((markdown: string) => <p>{markdown}</p>);
    const events = [event('agent_message', 'one'), event('agent_message', 'two'), event('agent_message', 'three')];
    const view = render(<JobTimeline events={events} live renderMarkdown={drawn} />, { wrapper: MemoryRouter });
    drawn.mockClear();
    act(() => view.rerender(<JobTimeline events={[...events, event('agent_message', 'four')]} live renderMarkdown={drawn} />));
    expect(drawn.mock.calls.map(([markdown]) => markdown)).toEqual(['three', 'four']);
  });

  test('a finished timeline neither scrolls nor pulses', () => {
    const first = event('status', 'succeeded');
    const { rerender } = renderTimeline([first], false);
    act(() => rerender([first, event('log', 'late line')]));
    expect(scrolled).not.toHaveBeenCalled();
    expect(document.querySelector('.rk-tl__pulse')).toBeNull();
    expect(document.querySelector('.rk-timeline')!.getAttribute('aria-live')).toBe('off');
  });
});
