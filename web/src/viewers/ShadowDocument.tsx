import { useLayoutEffect, useRef } from 'react';
import type { SanitizedDocument } from './sanitizeHtml';
import { fitZoom, mountShadowDocument, mountShadowDocumentInPieces, SHADOW_FRAME_CLASS } from './mountShadowDocument';

export interface ShadowDocumentProps {
  doc: SanitizedDocument;
  /** Scale the sheet down to the available width, never up. */
  fit: boolean;
  /** Style text applied after the desk's rules. */
  extraCss?: string;
  /** Called with the desk after every mount, once the whole document is in it. */
  onMount?: (desk: HTMLElement) => void;
  /** Mount a long document in pieces, its first screen before paint and the rest after. */
  inPieces?: boolean;
}

/** A sanitised document in an open shadow root inside its frame, mounted (or begun) before paint. */
export function ShadowDocument({ doc, fit, extraCss, onMount, inPieces = false }: ShadowDocumentProps) {
  const hostRef = useRef<HTMLDivElement>(null);
  const measureRef = useRef<HTMLDivElement>(null);
  const onMountRef = useRef(onMount);
  onMountRef.current = onMount;

  useLayoutEffect(() => {
    const host = hostRef.current!;
    const abort = new AbortController();
    let desk: HTMLElement;
    if (inPieces) {
      const mount = mountShadowDocumentInPieces(host, doc, abort.signal, extraCss);
      desk = mount.desk;
      // Busy until the whole document is in, so that assistive tools wait for it.
      const frame = host.parentElement!;
      frame.setAttribute('aria-busy', 'true');
      abort.signal.addEventListener('abort', () => frame.removeAttribute('aria-busy'));
      mount.done.then(
        (whole) => {
          frame.removeAttribute('aria-busy');
          onMountRef.current?.(whole);
        },
        () => undefined,
      );
    } else {
      desk = mountShadowDocument(host, doc, extraCss);
      onMountRef.current?.(desk);
    }
    if (!fit) return () => abort.abort();
    const measure = measureRef.current!;
    const applyZoom = () => desk.style.setProperty('zoom', String(fitZoom(host.clientWidth)));
    applyZoom();
    const observer = new ResizeObserver(applyZoom);
    observer.observe(measure);
    return () => {
      abort.abort();
      observer.disconnect();
    };
  }, [doc, fit, extraCss, inPieces]);

  return (
    <>
      {fit && <div ref={measureRef} aria-hidden="true" style={{ height: 0 }} />}
      <div className={SHADOW_FRAME_CLASS}>
        <div ref={hostRef} />
      </div>
    </>
  );
}
