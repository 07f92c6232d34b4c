// A part's drawing, model and flat pattern compared side by side between two pack versions;
// a side that lacks the file, or holds the id as an other, says why in its place.
import { IxMessageBar } from '../ui/kit';
import { Suspense, useRef, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { versionLabel } from '../compare';
import { useArtifactBytes } from '../data/storedBytes';
import { translator } from '../i18n/translator';
import { archiveErrorText, isReadFailure } from '../ui/archiveErrorText';
import { failedRead, ReadFailed } from '../ui/ReadFailed';
import { DrawingCompareView, StepCompareView, ViewerLoading, type DrawingSide } from '../viewers';
import type { OtherSide, SheetSide } from './compareSides';
import { fileOfView, MissingView, missingViewText, PART_VIEWS, useWheelGuard, type PartViewName } from './partViews';
import { isChineseLocale, statusLabel } from './packVocabulary';

export const COMPARE_VIEWS = PART_VIEWS;

export interface CompareOthers {
  left: OtherSide | null;
  right: OtherSide | null;
}

type SideName = 'left' | 'right';

interface ViewCompareProps {
  kind: PartViewName;
  left: SheetSide | null;
  right: SheetSide | null;
  others: CompareOthers;
}

function CompareOf({ kind, left, right, oneSided }: { kind: PartViewName; left?: DrawingSide; right?: DrawingSide; oneSided?: boolean }) {
  const { t } = useTranslation();
  const id = `cmp-${kind}`;
  return (
    <Suspense fallback={<ViewerLoading id={`${id}-loading`} text={t('compare.loading')} />}>
      {kind === 'step' ? (
        <StepCompareView left={left} right={right} id={id} hint={t('pack.viewHint')} untagged={oneSided} />
      ) : (
        <DrawingCompareView kind={kind} left={left} right={right} id={id} hint={t('pack.viewHint')} />
      )}
    </Suspense>
  );
}

/** One view of a part compared between the older (left) and the newer (right) version. */
export function PackViewCompare({ kind, left, right, others }: ViewCompareProps) {
  const { t } = useTranslation();
  const chinese = isChineseLocale(translator.language || 'zh-CN');
  const artifactOf = (side: SheetSide | null) => {
    const name = side && fileOfView(side.part, kind);
    return name ? side.version.byName.get(name) : undefined;
  };
  const artifacts = { left: artifactOf(left), right: artifactOf(right) };
  const bytes = { left: useArtifactBytes(artifacts.left?.storage_path), right: useArtifactBytes(artifacts.right?.storage_path) };

  // Stored files are written once: a side read before stays true when reading it again fails.
  const failed = failedRead(...(artifacts.left ? [bytes.left] : []), ...(artifacts.right ? [bytes.right] : []));
  if (failed && isReadFailure(failed.error)) return <ReadFailed id={`cmp-${kind}-failed`} read={failed} />;
  if (failed) {
    return (
      <IxMessageBar type="alarm" persistent>
        {t('viewer.failed', { message: archiveErrorText(t, failed.error) })}
      </IxMessageBar>
    );
  }
  if ((artifacts.left && !bytes.left.data) || (artifacts.right && !bytes.right.data)) return <ViewerLoading id={`cmp-${kind}-loading`} text={t('compare.loading')} />;

  const sheets = { left, right };
  const dataOf = (side: SideName): DrawingSide | undefined => {
    const sheet = sheets[side];
    const artifact = artifacts[side];
    const data = bytes[side].data;
    return sheet && artifact && data ? { data, name: artifact.name, label: versionLabel(t, sheet.version.job) } : undefined;
  };
  const data = { left: dataOf('left'), right: dataOf('right') };

  const missingOf = (side: SideName): ReactNode => {
    const sheet = sheets[side];
    if (sheet) {
      const missing = missingViewText(kind, sheet.part, chinese, t);
      const named = Boolean(fileOfView(sheet.part, kind));
      return <MissingView title={missing.title} detail={missing.detail} language={missing.detail && !named ? sheet.version.pack.locale : undefined} />;
    }
    const other = others[side];
    return other ? <MissingView title={t('compare.notSheet', { kind: statusLabel(t, other.other.kind) })} detail={other.other.reason} language={other.version.pack.locale} /> : null;
  };
  const placeholderOf = (side: SideName): ReactNode => {
    const sheet = sheets[side];
    if ((sheet && data[side]) || (!sheet && !others[side])) return null;
    const version = (sheet ?? others[side])!.version;
    return (
      <section key={side} className={`rk-sbs__side rk-sbs__side--${side}`} data-side={side} data-missing="">
        <span className="rk-sbs__label">{versionLabel(t, version.job)}</span>
        {missingOf(side)}
      </section>
    );
  };
  const placeholders = { left: placeholderOf('left'), right: placeholderOf('right') };

  if (!data.left && !data.right) {
    if (placeholders.left && placeholders.right) return <div className="rk-sbs__sides">{[placeholders.left, placeholders.right]}</div>;
    return missingOf(left ? 'left' : right ? 'right' : others.left ? 'left' : 'right');
  }
  const placeholderSide: SideName | null = !data.left && placeholders.left ? 'left' : !data.right && placeholders.right ? 'right' : null;
  if (placeholderSide) {
    const dataSide = placeholderSide === 'left' ? 'right' : 'left';
    const compare = (
      <div key={dataSide} className="rk-cmp-views__side">
        <CompareOf kind={kind} {...{ [dataSide]: data[dataSide] }} oneSided />
      </div>
    );
    return <div className="rk-sbs__sides">{placeholderSide === 'left' ? [placeholders.left, compare] : [compare, placeholders.right]}</div>;
  }
  return <CompareOf kind={kind} left={data.left} right={data.right} oneSided={!data.left || !data.right} />;
}

export interface PackCompareViewsProps extends Omit<ViewCompareProps, 'kind'> {
  view: PartViewName;
  onView: (view: PartViewName) => void;
}

/** The card of the part's views compared, one view at a time. */
export function PackCompareViews({ left, right, others, view, onView }: PackCompareViewsProps) {
  const { t } = useTranslation();
  const body = useRef<HTMLDivElement>(null);
  useWheelGuard(body);
  return (
    <section id="cmp-views" className="rk-panel rk-pack-view rk-pack-cmp-views">
      <div className="rk-tabs" role="tablist">
        {COMPARE_VIEWS.map((name) => (
          <button key={name} type="button" role="tab" id={`cmp-view-tab-${name}`} className="rk-view-tab" aria-selected={view === name} onClick={() => onView(name)}>
            {t(`pack.view.${name}`)}
          </button>
        ))}
      </div>
      <div ref={body} className="rk-pack-view__body">
        <PackViewCompare key={view} kind={view} left={left} right={right} others={others} />
      </div>
    </section>
  );
}
