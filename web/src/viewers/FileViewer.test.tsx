import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { storeWrapper } from '../../tests/storeWrapper';
import { translator } from '../i18n/translator';
import { ArchiveError } from '../data/archives';
import { FileViewer, type BytesState } from './FileViewer';
import { ImageViewer } from './ImageViewer';
import { MarkdownFileViewer } from './MarkdownFileViewer';
import { MarkdownView } from './MarkdownView';

// The heavy viewers stand in as markers that show which one a file got, and with what.
vi.mock('./dxf/DxfDrawingViewer', () => ({ DxfDrawingViewer: ({ id, hint }: { id: string; hint?: string }) => <p id={id}>drawing {hint}</p> }));
vi.mock('./step/StepViewer', () => ({ StepViewer: ({ id }: { id: string }) => <p id={id}>model</p> }));

const bytesOf = (text: string): BytesState => ({ status: 'success', data: new TextEncoder().encode(text), error: null });

beforeEach(() => translator.changeLanguage('en'));
afterEach(() => vi.restoreAllMocks());

describe('FileViewer', () => {
  const show = (name: string, bytes: BytesState, hint?: string) => render(<FileViewer name={name} bytes={bytes} id="fv" hint={hint} />, { wrapper: storeWrapper().wrapper });

  test.each([
    ['parts/PART.STP', 'model'],
    ['flat.dxf', 'drawing'],
    // A name of no kind still opens in the drawing viewer, which says what it can read.
    ['manual.bin', 'drawing'],
  ])('%s opens in the %s viewer, loaded on first use', async (name, marker) => {
    show(name, bytesOf('x'));
    expect(await screen.findByText(new RegExp(`^${marker}`))).toBeTruthy();
    expect(document.getElementById('fv')!.textContent).toContain(marker);
  });

  test.each(['price-list.csv', 'notes.TXT'])('%s shows as plain text, line for line, nothing of it run', async (name) => {
    show(name, bytesOf('material,price_per_kg\r\nQ235,6.2\n<img src=x onerror=alert(1)>\n\u202E0001$'));
    await waitFor(() => expect(document.querySelector('#fv .rk-text-row')).toBeTruthy());
    const rows = [...document.querySelectorAll('#fv .rk-text-row')];
    expect(rows.map((row) => row.textContent)).toEqual(['material,price_per_kg', 'Q235,6.2', '<img src=x onerror=alert(1)>', '‹U+202E›0001$']);
    expect(rows.every((row) => row.children.length === 0)).toBe(true);
  });

  // A file too large to show is saved under the name the page gives it, its job's and version's.
  test('a file too large to show offers its download under the name it is saved as', async () => {
    const saveDownload = vi.spyOn(await import('../ui/downloads'), 'saveDownload').mockResolvedValue(null);
    const big: BytesState = { status: 'success', data: new Uint8Array(1024 * 1024 + 1), error: null };
    render(<FileViewer name="docs/quotation.html" bytes={big} id="fv" saveAs="Frame - quotation-R2.html" />, { wrapper: storeWrapper().wrapper });
    fireEvent.click(document.getElementById('fv-download')!);
    await waitFor(() => expect(saveDownload).toHaveBeenCalledWith(expect.any(Blob), 'Frame - quotation-R2.html', expect.anything()));
  });

  test('a long log shows its first rows while the rest are found, then scrolls through all of them', async () => {
    const lines = 12_000;
    show('run.log', bytesOf(Array.from({ length: lines }, (_, n) => `${String(n).padStart(6, '0')} step done, part P-${n % 500} at 1.5 mm\n`).join('')));
    // The first rows are on screen, and the viewer says more are coming.
    await waitFor(() => {
      expect(document.querySelector('#fv .rk-text-row')?.textContent).toBe('000000 step done, part P-0 at 1.5 mm');
      expect(document.querySelector('#fv .rk-text-doc')!.getAttribute('aria-busy')).toBe('true');
    });
    const doc = document.querySelector<HTMLElement>('#fv .rk-text-doc')!;
    expect(Number.parseInt(doc.querySelector<HTMLElement>('.rk-text-doc__area')!.style.height)).toBeLessThan(lines * 20);
    await waitFor(() => expect(doc.getAttribute('aria-busy')).toBe('false'));
    expect(doc.querySelector<HTMLElement>('.rk-text-doc__area')!.style.height).toBe(`${lines * 20}px`);
  });

  test('the toolbar hint reaches the drawing viewer', async () => {
    show('a.dxf', bytesOf('x'), 'Revision 2');
    expect(await screen.findByText('drawing Revision 2')).toBeTruthy();
  });

  test('pending bytes show the download state, failed ones the alarm with the archive text', () => {
    const { rerender } = show('a.png', { status: 'pending', data: undefined, error: null });
    expect(document.getElementById('fv')!.className).toBe('rk-viewer rk-viewer--loading');
    expect(document.getElementById('fv')!.textContent).toBe('Downloading the file…');
    rerender(<FileViewer name="a.png" bytes={{ status: 'error', data: undefined, error: new ArchiveError('tooLarge') }} id="fv" />);
    expect(document.getElementById('fv')!.textContent).toBe('This file cannot be shown: the file is too large to view here; download it instead');
    rerender(<FileViewer name="a.png" bytes={{ status: 'error', data: undefined, error: new Error('Object not found') }} id="fv" />);
    expect(document.getElementById('fv')!.textContent).toBe('This file cannot be shown: Object not found');
  });

  test('Markdown is shown under its last path segment, GBK text read right', async () => {
    show('docs/报告.md', { status: 'success', data: new Uint8Array([0x23, 0x20, 0xb1, 0xa8, 0xbc, 0xdb]), error: null });
    expect((await screen.findByRole('heading', { level: 1 })).textContent).toBe('报价');
    expect(document.getElementById('fv-pdf')).toBeTruthy();
  });

  test('a viewer that throws shows the error screen; Retry, or another file, mounts it again', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    let fail = true;
    const original = URL.createObjectURL;
    URL.createObjectURL = () => {
      if (fail) throw new Error('no object addresses');
      return 'blob:x';
    };
    try {
      const { rerender } = show('a.png', bytesOf('x'));
      const frame = document.getElementById('fv')!;
      expect(frame.className).toBe('rk-viewer rk-viewer--loading');
      expect(frame.textContent).toContain('This file cannot be shown: no object addresses');
      fail = false;
      fireEvent.click(screen.getByText('Retry'));
      expect(document.getElementById('fv')!.className).toBe('rk-viewer');
      expect(document.querySelector('#fv img')).toBeTruthy();
      // Another file in the same place starts without the old error screen.
      fail = true;
      rerender(<FileViewer name="b.png" bytes={bytesOf('y')} id="fv" />);
      expect(document.getElementById('fv')!.textContent).toContain('This file cannot be shown');
      fail = false;
      rerender(<FileViewer name="c.png" bytes={bytesOf('z')} id="fv" />);
      expect(document.querySelector('#fv img')).toBeTruthy();
    } finally {
      URL.createObjectURL = original;
    }
  });
});

describe('ImageViewer', () => {
  const CANVAS = { clientWidth: 800, clientHeight: 600 };

  function mountImage(natural: [number, number]) {
    for (const [key, value] of Object.entries(CANVAS)) vi.spyOn(HTMLElement.prototype, key as 'clientWidth', 'get').mockReturnValue(value);
    URL.createObjectURL = () => 'blob:image';
    URL.revokeObjectURL = () => undefined;
    render(<ImageViewer data={new Uint8Array([1])} id="iv" name="photo.png" />, { wrapper: storeWrapper().wrapper });
    const image = document.querySelector('#iv img') as HTMLImageElement;
    vi.spyOn(image, 'naturalWidth', 'get').mockReturnValue(natural[0]);
    vi.spyOn(image, 'naturalHeight', 'get').mockReturnValue(natural[1]);
    fireEvent.load(image);
    return image;
  }
  const transformOf = (image: HTMLImageElement) => image.style.transform;
  const scaleOf = (image: HTMLImageElement) => Number(/scale\(([^)]+)\)/.exec(transformOf(image))![1]);

  test('a loaded image smaller than its canvas is shown at 1:1, centred', () => {
    const small = mountImage([200, 100]);
    expect(small.hidden).toBe(false);
    expect(small.alt).toBe('photo.png');
    expect(transformOf(small)).toBe('translate(300px, 250px) scale(1)');
  });

  test('a large image is scaled down to fit', () => {
    expect(transformOf(mountImage([1600, 600]))).toBe('translate(0px, 150px) scale(0.5)');
  });

  test('zooming in repeatedly stops at 40, zooming out at 0.02, and Fit comes back', () => {
    const image = mountImage([200, 100]);
    for (let i = 0; i < 30; i++) fireEvent.click(screen.getByText('Zoom in'));
    expect(scaleOf(image)).toBe(40);
    for (let i = 0; i < 60; i++) fireEvent.click(screen.getByText('Zoom out'));
    expect(scaleOf(image)).toBe(0.02);
    fireEvent.click(screen.getByText('Fit'));
    expect(transformOf(image)).toBe('translate(300px, 250px) scale(1)');
  });

  test('dragging pans by the pointer movement; the wheel zooms about the pointer', () => {
    const image = mountImage([200, 100]);
    const canvas = image.parentElement!;
    fireEvent.pointerDown(canvas, { button: 0, clientX: 10, clientY: 10, pointerId: 1 });
    fireEvent.pointerMove(canvas, { clientX: 30, clientY: 5, pointerId: 1 });
    fireEvent.pointerUp(canvas, { clientX: 30, clientY: 5, pointerId: 1 });
    fireEvent.pointerMove(canvas, { clientX: 90, clientY: 90, pointerId: 1 });
    expect(transformOf(image)).toBe('translate(320px, 245px) scale(1)');
    const wheel = new WheelEvent('wheel', { deltaY: -500 * Math.log(2), clientX: 320, clientY: 245, cancelable: true });
    act(() => void canvas.dispatchEvent(wheel));
    expect(wheel.defaultPrevented).toBe(true);
    expect(scaleOf(image)).toBeCloseTo(2);
    expect(transformOf(image)).toMatch(/^translate\(320px, 245px\)/);
  });

  test('an image the platform cannot decode shows the alarm over the canvas and keeps the toolbar', () => {
    const image = mountImage([0, 0]);
    fireEvent.error(image);
    expect(document.querySelector('#iv .rk-viewer__canvas')!.textContent).toBe('This file cannot be shown: The image is damaged or in an unsupported format');
    expect(screen.getByText('Zoom in')).toBeTruthy();
  });
});

describe('MarkdownView', () => {
  const PNG = 'data:image/png;base64,iVBORw0KGgo=';
  const GIF = 'data:image/gif;base64,R0lGODlhAQABAAAAACw=';

  test('links never follow themselves: #/ goes inside the program, the web to the browser, mail nowhere', () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    window.location.hash = '#/dashboard';
    render(<MarkdownView>{'[jobs](#/jobs) [mail](mailto:a@example.org) [web](https://example.org/doc)'}</MarkdownView>);
    const mail = screen.getByText('mail');
    const click = (element: HTMLElement) => {
      const event = new MouseEvent('click', { bubbles: true, cancelable: true });
      element.dispatchEvent(event);
      return event.defaultPrevented;
    };
    expect(click(mail)).toBe(true);
    expect(window.location.hash).toBe('#/dashboard');
    expect(open).not.toHaveBeenCalled();
    expect(click(screen.getByText('jobs'))).toBe(true);
    expect(window.location.hash).toBe('#/jobs');
    expect(click(screen.getByText('web'))).toBe(true);
    expect(open).toHaveBeenCalledWith('https://example.org/doc', '_blank', 'noopener,noreferrer');
  });

  test('a PNG data image shows, a GIF one is filtered, raw HTML is not rendered', () => {
    const { container } = render(<MarkdownView className="extra">{`![png](${PNG}) ![gif](${GIF}) <img src=x onerror=alert(1)>\n\n| a |\n|---|\n| 1 |`}</MarkdownView>);
    expect(container.firstElementChild!.className).toBe('rk-markdown extra');
    const images = [...container.querySelectorAll('img')];
    expect(images.map((image) => [image.alt, image.getAttribute('src')])).toEqual([
      ['png', PNG],
      ['gif', null],
    ]);
    expect(container.querySelector('table')).toBeTruthy();
  });
});

describe('MarkdownFileViewer', () => {
  test('Export PDF prints the report from a print root of its own, removed after printing', async () => {
    let printed: string | undefined;
    vi.spyOn(window, 'print').mockImplementation(() => {
      const root = document.getElementById('rk-print-root')!;
      printed = `${root.className}: ${root.querySelector('.rk-markdown h1')!.textContent}`;
    });
    render(<MarkdownFileViewer data={new TextEncoder().encode('# Cut list')} id="md" name="report.md" />, { wrapper: storeWrapper().wrapper });
    await waitFor(() => expect(document.getElementById('md-pdf')?.hasAttribute('disabled')).toBe(false));
    fireEvent.click(document.getElementById('md-pdf')!);
    await waitFor(() => expect(printed).toBe('rk-print-doc: Cut list'));
    act(() => void window.dispatchEvent(new Event('afterprint')));
    await waitFor(() => expect(document.getElementById('rk-print-root')).toBeNull());
    expect(document.querySelector('#md .rk-md-doc .rk-markdown h1')!.textContent).toBe('Cut list');
  });
});
