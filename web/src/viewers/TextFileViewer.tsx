import { IxMessageBar } from '../ui/kit';
import { useLayoutEffect, useMemo, useRef, useState, type CSSProperties } from 'react';
import { useTranslation } from 'react-i18next';
import type { TextIndex } from '../../web-workers/textIndex';
import { markBidiControls } from '../ui/outsideText';
import { textDecoderOf } from './decodeText';
import { useTextRows } from './textWorker';
import { ViewerLoading } from './ViewerLoading';

export interface TextFileViewerProps {
  data: Uint8Array;
  id: string;
}

/** The height of a row, in CSS pixels (the stylesheet's `--rk-text-row`). */
export const TEXT_ROW_PX = 20;
/**
 * The tallest the scrolled area is made: browsers lay out no box much taller than 2^25 px. A
 * text of more rows scrolls the same area, each pixel moving proportionally more rows.
 */
const MAX_SCROLL_PX = 8_000_000;
/** Rows drawn beyond the view on either side, so a short scroll shows no gap. */
const OVERSCAN = 10;

/** The rows in view of a scroll position: the first one, and where the drawn rows are placed. */
export function rowsInView(rows: number, scrollTop: number, viewHeight: number): { first: number; count: number; top: number } {
  const shown = Math.ceil(viewHeight / TEXT_ROW_PX) + 1;
  const full = rows * TEXT_ROW_PX;
  if (full <= MAX_SCROLL_PX) {
    const first = Math.max(0, Math.floor(scrollTop / TEXT_ROW_PX) - OVERSCAN);
    return { first, count: Math.min(rows - first, shown + 2 * OVERSCAN), top: first * TEXT_ROW_PX };
  }
  const range = Math.max(1, MAX_SCROLL_PX - viewHeight);
  const first = Math.min(rows - shown, Math.floor((Math.min(scrollTop, range) / range) * (rows - shown)));
  return { first: Math.max(0, first), count: Math.min(rows, shown), top: scrollTop };
}

function Rows({ data, index, whole }: { data: Uint8Array; index: TextIndex; whole: boolean }) {
  const scroller = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ scrollTop: 0, height: 0 });
  const decoder = useMemo(() => textDecoderOf(index.encoding), [index]);
  const rows = index.starts.length;

  useLayoutEffect(() => {
    const element = scroller.current!;
    const measure = () => setView({ scrollTop: element.scrollTop, height: element.clientHeight });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  const { first, count, top } = rowsInView(rows, view.scrollTop, view.height || 800);
  const shown = [];
  for (let row = first; row < first + count; row++) {
    const start = index.starts[row]!;
    const end = row + 1 < rows ? index.starts[row + 1]! : data.length;
    const text = decoder.decode(data.subarray(start, end)).replace(/\r?\n$/, '');
    const continued = index.continued[row] === 1;
    shown.push(
      <div key={row} className={continued ? 'rk-text-row rk-text-row--continued' : 'rk-text-row'}>
        {markBidiControls(text) || ' '}
      </div>,
    );
  }
  return (
    <div ref={scroller} className="rk-text-doc" dir="ltr" aria-busy={!whole} style={{ '--rk-text-rows': Math.min(rows, 100) } as CSSProperties} onScroll={(event) => setView({ scrollTop: event.currentTarget.scrollTop, height: event.currentTarget.clientHeight })}>
      <div className="rk-text-doc__area" style={{ height: Math.min(rows * TEXT_ROW_PX, MAX_SCROLL_PX) }}>
        <div className="rk-text-doc__rows" style={{ top }}>
          {shown}
        </div>
      </div>
    </div>
  );
}

/**
 * A plain text file (a price list as CSV, a log) as it is written, line for line. Its rows are
 * found in the text worker, the first screens' first, and only the rows in view are drawn; a line
 * longer than a piece goes on in the rows below it, marked as going on.
 */
export function TextFileViewer({ data, id }: TextFileViewerProps) {
  const { t } = useTranslation();
  const reading = useTextRows(data);
  if (reading.state === 'reading') return <ViewerLoading id={id} text={t('viewer.readingText')} />;
  if (reading.state === 'failed') {
    return (
      <IxMessageBar id={id} type="alarm" persistent>
        {t('viewer.failed', { message: reading.error.message })}
      </IxMessageBar>
    );
  }
  return (
    <div id={id} className="rk-viewer">
      <Rows data={data} index={reading.value} whole={reading.whole} />
    </div>
  );
}
