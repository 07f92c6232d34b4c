// The three views of a part (drawing, model, flat pattern) over the file viewers, with their
// placeholders, the comment pins of the review, and the wheel rule of the viewer containers.
import { iconDocumentFail, iconMaximize, iconRestore } from '@siemens/ix-icons/icons';
import { IxButton, IxIcon } from '../ui/kit';
import { useEffect, useRef, type RefObject } from 'react';
import { useTranslation } from 'react-i18next';
import type { JobArtifact } from '../data/records';
import { partAnchor, pinsForView, type ReviewBinding } from '../review';
import { ArtifactViewer, fileKindOf, type Pin, type ViewerReview } from '../viewers';
import type { PackPart } from './packDocument';

export type PartViewName = 'drawing' | 'step' | 'flat';
export const PART_VIEWS: readonly PartViewName[] = ['drawing', 'step', 'flat'];

/** The output name a part gives for one of its views. */
export const fileOfView = (part: PackPart, view: PartViewName): string | undefined =>
  view === 'drawing' ? part.files.drawing : view === 'step' ? part.files.step : part.files.dxf;

/** A plain wheel scrolls the page past the viewer; with Ctrl or ⌘ held it reaches the viewer, which zooms. */
export function useWheelGuard(container: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const element = container.current;
    if (!element) return;
    const guard = (event: WheelEvent) => {
      if (!event.ctrlKey && !event.metaKey) event.stopPropagation();
    };
    element.addEventListener('wheel', guard, { capture: true, passive: true });
    return () => element.removeEventListener('wheel', guard, { capture: true });
  }, [container]);
}

const findingText = (finding: { zh?: string; en?: string }, chinese: boolean) => (chinese ? finding.zh || finding.en : finding.en || finding.zh) ?? '';

export function missingViewText(view: PartViewName, part: PackPart, chinese: boolean, t: (key: string) => string): { title: string; detail?: string } {
  const name = fileOfView(part, view);
  if (name) return { title: t('pack.missing.file'), detail: name };
  if (view === 'step') {
    const failed = part.findings.find((finding) => finding.code === 'step_failed');
    const detail = failed ? findingText(failed, chinese) : '';
    return detail ? { title: t('pack.missing.step'), detail } : { title: t('pack.missing.step') };
  }
  if (view === 'drawing') return { title: t('pack.missing.drawing') };
  return { title: t('pack.missing.file') };
}

export function MissingView({ title, detail, language }: { title: string; detail?: string; language?: string }) {
  return (
    <div className="rk-pack-view__missing">
      <IxIcon name={iconDocumentFail} size="24" />
      <strong>{title}</strong>
      {detail && (
        <span className="rk-pack-view__detail" lang={language}>
          {detail}
        </span>
      )}
    </div>
  );
}

/** The viewer review of one view: pins and comment actions, only where the binding can comment. */
export function viewReview(binding: ReviewBinding | undefined, part: PackPart, view: PartViewName, file: string): ViewerReview | undefined {
  const comment = binding?.comment;
  if (!binding || !comment) return undefined;
  if (view === 'step') return { onComment: (snapshot) => comment(partAnchor({ id: part.id }, '3d', { file }), snapshot) };
  const space = fileKindOf(file) === 'image' ? 'image' : 'dxf';
  const label = partAnchor({ id: part.id }, view).label ?? part.id;
  const pins: Pin[] = pinsForView(binding.drafts, { jobId: binding.jobId, partId: label, view, file, space }).map((pin) => ({ key: pin.id, n: pin.n, point: pin.point }));
  const pending = binding.pending;
  if (pending?.point && pending.label === label && pending.view === view && pending.file === file && pending.space === space) {
    pins.push({ key: 'pending', n: null, point: pending.point });
  }
  return { pins, onPin: (point, snapshot) => comment(partAnchor({ id: part.id }, view, { file, point, space }), snapshot) };
}

export interface PartViewCardProps {
  view: PartViewName;
  part: PackPart;
  byName: ReadonlyMap<string, JobArtifact>;
  wide: PartViewName | null;
  onWiden: (view: PartViewName | null) => void;
  review?: ReviewBinding;
  chinese: boolean;
  locale: string;
}

export function PartViewCard({ view, part, byName, wide, onWiden, review, chinese, locale }: PartViewCardProps) {
  const { t } = useTranslation();
  const body = useRef<HTMLDivElement>(null);
  useWheelGuard(body);
  const isWide = wide === view;
  const name = fileOfView(part, view);
  // A name from pack.json is only ever looked up among the version's own outputs.
  const artifact = name ? byName.get(name) : undefined;
  const missing = artifact ? null : missingViewText(view, part, chinese, t);
  return (
    <section id={`pack-view-${view}`} className={isWide ? 'rk-panel rk-pack-view rk-pack-view--wide' : 'rk-panel rk-pack-view'}>
      <header className="rk-pack-view__head">
        <h3>{t(`pack.view.${view}`)}</h3>
        <IxButton className="rk-pack-view__widen" variant="subtle-primary" icon={isWide ? iconRestore : iconMaximize} onClick={() => onWiden(isWide ? null : view)}>
          {t(isWide ? 'pack.restore' : 'pack.widen')}
        </IxButton>
      </header>
      <div ref={body} className="rk-pack-view__body">
        {artifact ? (
          <ArtifactViewer key={artifact.id} artifact={artifact} id={`pack-${artifact.id}`} hint={t('pack.viewHint')} review={viewReview(review, part, view, artifact.name)} />
        ) : (
          <MissingView title={missing!.title} detail={missing!.detail} language={missing!.detail && name ? undefined : locale} />
        )}
      </div>
    </section>
  );
}
