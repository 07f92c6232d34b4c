// The drawing viewer writes a refusal from the string tables, in the interface's language, with
// the values the worker sent; while the drawing is read it shows the time against its limit and Stop.
import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, expect, test, vi } from 'vitest';
import type { DrawingRefusal } from '../../../web-workers/drawingRefusal';
import { translator } from '../../i18n/translator';
import type { LoadWatch } from './drawingWorker';
import { DxfDrawingViewer } from './DxfDrawingViewer';
import type { DxfLoad } from './dxfSession';

interface FakeView {
  watch: LoadWatch;
  finish(load: DxfLoad): void;
  stopped: boolean;
}
const views: FakeView[] = [];
// The WebGL view stands in as a load the test ends by hand.
vi.mock('./dxfView', () => ({
  DxfView: class {
    loaded: Promise<DxfLoad>;
    stopped = false;
    finish!: (load: DxfLoad) => void;
    constructor(_host: unknown, _root: unknown, _data: unknown, _onView: unknown, readonly watch: LoadWatch) {
      this.loaded = new Promise((resolve) => (this.finish = resolve));
      views.push(this as unknown as FakeView);
    }
    stop() {
      this.stopped = true;
    }
    close() {}
  },
}));

const ARC: DrawingRefusal = { reason: 'valueBeyond', type: 'ARC', line: 16, group: 51, value: '1e308' };
const BIG: DrawingRefusal = { reason: 'tooLarge', entities: 1, characters: 52_428_800, knots: 0, limit: 1024 };
const UNDRAWN: DrawingRefusal = { reason: 'undrawn', types: ['MULTILEADER (3)', '3DSOLID (1)'] };

beforeEach(() => {
  views.length = 0;
});

test.each<[string, DrawingRefusal, string]>([
  ['en', ARC, 'This file cannot be shown: The ARC on line 16 holds 1e308 in group 51, beyond what any drawing holds.'],
  ['zh-CN', ARC, '无法显示该文件：第 16 行的 ARC 在组码 51 中为 1e308，超出任何图纸的范围。'],
  // What the file holds, in numbers as the language writes them, and the kinds by name.
  ['en', BIG, 'This file cannot be shown: It holds 1 entities with 52,428,800 characters of text and 0 spline knots and points: reading that much takes more memory than a drawing may use (1024 MiB).'],
  ['zh-CN', BIG, '无法显示该文件：它含有 1 个图元、52,428,800 个文字字符和 0 个样条节点与控制点，读取这么多内容所需的内存超过一张图纸可用的 1024 MiB。'],
  ['en', UNDRAWN, 'This file cannot be shown: It holds only entities this viewer does not draw: MULTILEADER (3) and 3DSOLID (1).'],
  ['zh-CN', UNDRAWN, '无法显示该文件：图纸中只有本查看器不绘制的图元：MULTILEADER (3)和3DSOLID (1)。'],
])('a refusal is written in %s with what the file holds as it holds it', async (language, refusal, text) => {
  await translator.changeLanguage(language);
  render(<DxfDrawingViewer id="plan" data={new Uint8Array([48])} />);
  await act(async () => views[0]!.finish({ ok: false, refusal }));
  expect(screen.getByText(text)).toBeTruthy();
});

test('while the worker reads, the time against the limit it named, and Stop', async () => {
  await translator.changeLanguage('en');
  render(<DxfDrawingViewer id="plan" data={new Uint8Array([48])} />);
  expect(screen.queryByText(/at most/)).toBeNull(); // waiting its turn
  act(() => views[0]!.watch.onStart!(performance.now(), 30_000));
  expect(screen.getByText('0 s, at most 30 s')).toBeTruthy();
  act(() => views[0]!.watch.onLimit!(75_000));
  expect(screen.getByText('0 s, at most 75 s')).toBeTruthy();
  fireEvent.click(screen.getByText('Stop'));
  expect(views[0]!.stopped).toBe(true);
  await act(async () => views[0]!.finish({ ok: false, refusal: { reason: 'stopped' } }));
  expect(screen.getByText('This file cannot be shown: Reading was stopped.')).toBeTruthy();
});
