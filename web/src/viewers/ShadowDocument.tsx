import { useLayoutEffect, useRef } from 'react';
import type { SanitizedDocument } from './sanitizeHtml';
import { fitZoom, mountShadowDocument, SHADOW_FRAME_CLASS } from './mountShadowDocument';

export interface ShadowDocumentProps {
  doc: SanitizedDocument;
  /** Scale the sheet down to the available width, never up. */
  fit: boolean;
  /** Style text applied after the desk's rules. */
  extraCss?: string;
  /** Called with the desk after every mount. */
  onMount?: (desk: HTMLElement) => void;
}

/** A sanitised document in an open shadow root inside its frame, mounted before paint. */
export function ShadowDocument({ doc, fit, extraCss, onMount }: ShadowDocumentProps) {
  const hostRef = useRef<HTMLDivElement>(null);
  const measureRef = useRef<HTMLDivElement>(null);
  const onMountRef = useRef(onMount);
  onMountRef.current = onMount;

  useLayoutEffect(() => {
    const host = hostRef.current!;
    const desk = mountShadowDocument(host, doc, extraCss);
    onMountRef.current?.(desk);
    if (!fit) return;
    const measure = measureRef.current!;
    const applyZoom = () => desk.style.setProperty('zoom', String(fitZoom(host.clientWidth)));
    applyZoom();
    const observer = new ResizeObserver(applyZoom);
    observer.observe(measure);
    return () => observer.disconnect();
  }, [doc, fit, extraCss]);

  return (
    <>
      {fit && <div ref={measureRef} aria-hidden="true" style={{ height: 0 }} />}
      <div className={SHADOW_FRAME_CLASS}>
        <div ref={hostRef} />
      </div>
    </>
  );
}
