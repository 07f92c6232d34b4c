import { act, fireEvent, render, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { installFakeHost } from '../../tests/fakeHost';

const showToast = vi.fn();
vi.mock('@siemens/ix-react', async (original) => ({ ...(await original<object>()), showToast }));

let exportAnswer: unknown = 'printDialog';
const host = installFakeHost(window, {
  answers: {
    'export_pdf': () => {
      if (exportAnswer instanceof Error) throw exportAnswer.message;
      return exportAnswer;
    },
  },
});
const { translator } = await import('../i18n/translator');
const { HtmlFileViewer } = await import('./HtmlFileViewer');
const { ShadowDocument } = await import('./ShadowDocument');
const { sanitizeHtml } = await import('./sanitizeHtml');
const { PIECE_NODES } = await import('./mountShadowDocument');

const HTML = '<html><head><title>Q</title><style>.pq{color:red}</style></head><body><article class="pq"><p onclick="x()">Hello</p><script>bad()</script></article></body></html>';
const bytes = new TextEncoder().encode(HTML);

type KitButton = HTMLElement & { disabled: boolean; loading: boolean };
const button = (suffix: string) => document.getElementById(`doc-${suffix}`) as KitButton;
const printRoot = () => document.getElementById('rk-print-root');
/** The shadow hosts of the documents shown within an element. */
const shadowHosts = (scope: Element) => [...scope.querySelectorAll('div')].filter((element) => element.shadowRoot);

beforeEach(async () => {
  vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue('Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)');
  await translator.changeLanguage('en');
  showToast.mockClear();
  exportAnswer = 'printDialog';
  host.calls.length = 0;
});
afterEach(() => vi.restoreAllMocks());

describe('ShadowDocument', () => {
  test('mounts the document in an open shadow root, once per change, and clones it for every mount', () => {
    const doc = sanitizeHtml(HTML);
    const mounted: HTMLElement[] = [];
    const { container, rerender } = render(
      <>
        <ShadowDocument doc={doc} fit={false} onMount={(desk) => mounted.push(desk)} />
        <ShadowDocument doc={doc} fit={false} extraCss=".pq{margin:0}" />
      </>,
    );
    const hosts = shadowHosts(container);
    expect(hosts).toHaveLength(2);
    for (const shown of hosts) expect(shown.shadowRoot!.querySelector('.rk-desk > .pq > p')!.outerHTML).toBe('<p>Hello</p>');
    expect(hosts[1]!.shadowRoot!.textContent).toContain('.pq{margin:0}');
    expect(doc.body.childNodes).toHaveLength(1);
    rerender(
      <>
        <ShadowDocument doc={doc} fit={false} onMount={(desk) => mounted.push(desk)} />
        <ShadowDocument doc={doc} fit={false} extraCss=".pq{margin:0}" />
      </>,
    );
    expect(mounted).toHaveLength(1);
    rerender(<ShadowDocument doc={sanitizeHtml('<body></body>')} fit={false} onMount={(desk) => mounted.push(desk)} />);
    expect(mounted).toHaveLength(2);
    expect(mounted[1]!.className).toBe('rk-desk rk-desk--flow');
    expect(mounted[1]!.childNodes).toHaveLength(0);
  });
});

describe('HtmlFileViewer', () => {
  // The document is sanitised in slices: it shows once the last slice is copied.
  const showViewer = async (data: Uint8Array, name: string) => {
    render(<HtmlFileViewer data={data} id="doc" name={name} />);
    await waitFor(() => expect(document.querySelector('#doc .rk-html-doc')).not.toBeNull());
  };

  test('prints with a print root in the page’s body until printing ends; both buttons wait meanwhile', async () => {
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue('Mozilla/5.0 (Windows NT 10.0)');
    await showViewer(bytes, 'quote.html');
    fireEvent.click(button('print'));
    expect(button('print').loading).toBe(true);
    expect(button('pdf').disabled).toBe(true);
    await waitFor(() => expect(host.commands()).toContain('export_pdf'));
    const root = printRoot()!;
    expect(root.parentElement).toBe(document.body);
    expect(root.className).toBe('rk-print-html');
    expect(shadowHosts(root)[0]!.shadowRoot!.querySelector('.rk-desk p')!.textContent).toBe('Hello');
    await waitFor(() => expect(button('pdf').disabled).toBe(false));
    act(() => void window.dispatchEvent(new Event('afterprint')));
    expect(printRoot()).toBeNull();
  });

  test('Export PDF under macOS prints through the dialog: the host writes no file at a path', async () => {
    await showViewer(bytes, 'quote.html');
    fireEvent.click(button('pdf'));
    await waitFor(() => expect(button('pdf').disabled).toBe(false));
    // The dialog's "Print to File" is offered the document's own name (in the Downloads folder).
    expect(host.calls.map((call) => [call.command, call.args])).toEqual([['export_pdf', { path: null, name: 'quote.pdf' }]]);
    expect(printRoot()).not.toBeNull();
    act(() => void window.dispatchEvent(new Event('afterprint')));
    expect(printRoot()).toBeNull();
    expect(showToast).not.toHaveBeenCalled();
  });

  test('a long report goes in a piece at a time: its first screen with the viewer, then no task adds more than a piece, and the frame is busy until all of it is in', async () => {
    const report = `<h1>Cut list</h1><table>${Array.from({ length: 1400 }, (_, n) => `<tr><td>P-${n}</td><td>零件 ${n}</td></tr>`).join('\n')}</table><p>End of the list</p>`;
    const nodes = (root: Node) => {
      let count = 0;
      for (const walker = document.createTreeWalker(root, NodeFilter.SHOW_ALL); walker.nextNode(); ) count++;
      return count;
    };
    const total = nodes(sanitizeHtml(report).body);
    expect(total).toBeGreaterThan(2 * PIECE_NODES);
    render(<HtmlFileViewer data={new TextEncoder().encode(report)} id="doc" name="cut-list.html" />);
    const root = shadowHosts(document.querySelector('#doc .rk-html-doc')!)[0]!.shadowRoot!;
    const desk = root.querySelector('.rk-desk')!;
    const frame = root.host.parentElement!;
    expect(desk.querySelector('h1')!.textContent).toBe('Cut list');
    let shown = nodes(desk);
    expect(shown).toBeLessThanOrEqual(PIECE_NODES);
    for (let tasks = 0; frame.hasAttribute('aria-busy') && tasks < 10_000; tasks++) {
      expect(frame.getAttribute('aria-busy')).toBe('true');
      await new Promise((resolve) => setTimeout(resolve, 0));
      const now = nodes(desk);
      expect(now - shown).toBeLessThanOrEqual(PIECE_NODES);
      shown = now;
    }
    expect(frame.hasAttribute('aria-busy')).toBe(false);
    expect(shown).toBe(total);
    expect(desk.lastElementChild!.textContent).toBe('End of the list');
  });

  test('an HTML output in GBK is read as GBK', async () => {
    // "<p>报价单</p>" with the characters in GBK, which is not valid UTF-8.
    const gbk = new Uint8Array([...new TextEncoder().encode('<p>'), 0xb1, 0xa8, 0xbc, 0xdb, 0xb5, 0xa5, ...new TextEncoder().encode('</p>')]);
    await showViewer(gbk, 'card.html');
    const shown = shadowHosts(document.querySelector('#doc .rk-html-doc')!)[0]!.shadowRoot!;
    expect(shown.querySelector('.rk-desk p')!.textContent).toBe('报价单');
  });

  test('a failing export shows the error, and print mode and the busy state end', async () => {
    exportAnswer = new Error('current webview is not a WebviewWindow');
    await showViewer(bytes, 'quote.html');
    fireEvent.click(button('pdf'));
    await waitFor(() => expect(showToast).toHaveBeenCalled());
    expect(showToast.mock.calls[0]![0]).toEqual({ type: 'error', title: 'Something went wrong', message: 'current webview is not a WebviewWindow' });
    // The toast and the end of print mode come from one turn of the code; React draws the
    // latter when it next renders.
    await waitFor(() => expect(printRoot()).toBeNull());
    await waitFor(() => expect(button('pdf').loading).toBe(false));
    expect(button('print').disabled).toBe(false);
  });
});
