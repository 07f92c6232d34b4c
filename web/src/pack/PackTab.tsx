// The pack tab of a succeeded pack version: the overview, or one part when the URL key `part`
// names one, with the marks; the pack that cannot be read leads to the result tab instead.
import { iconChevronLeft } from '@siemens/ix-icons/icons';
import { IxButton, IxMessageBar, IxSpinner } from '../ui/kit';
import { useCallback, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useSearchParams } from 'react-router';
import { ErrorBoundary } from '../ui/ErrorBoundary';
import { ReadFailed } from '../ui/ReadFailed';
import { setSearchParam } from '../ui/searchParams';
import { showNoticeToast } from '../ui/toast';
import type { PackPart } from './packDocument';
import type { PackTabProps } from './packTabProps';
import { PackOverview } from './PackOverview';
import { PackPartView, type PartViewName } from './PackPartView';
import { markErrorText } from './packReviews';
import { usePack } from './usePack';
import { usePackMarks, type PackMarks } from './usePackMarks';

export const PART_KEY = 'part';

export function PackUnreadable({ onShowResult }: { onShowResult: () => void }) {
  const { t } = useTranslation();
  return (
    <IxMessageBar id="pack-unreadable" type="warning" persistent>
      <button type="button" className="rk-linklike" onClick={onShowResult}>
        {t('pack.unreadable', { tab: t('job.result') })}
      </button>
    </IxMessageBar>
  );
}

export default function PackTab({ task, versions, job, outputs, loading, failed = null, onOpenFile, onShowResult, review, continueRest }: PackTabProps) {
  const { t } = useTranslation();
  const [params, setParams] = useSearchParams();
  const [wide, setWide] = useState<PartViewName | null>(null);
  const state = usePack(outputs);
  const ready = state.kind === 'ready' ? state : null;
  const raw = usePackMarks({ task, versions, job, pack: ready?.pack ?? null });
  const { set: rawSet } = raw;
  // A failed write has already been put back; the toast says why, and the promise settles quietly.
  const set = useCallback(
    (partId: string, checked: boolean) =>
      rawSet(partId, checked).catch((error: unknown) => {
        showNoticeToast('error', t('common.error'), markErrorText(error, t));
        return undefined;
      }),
    [rawSet, t],
  ) as PackMarks['set'];
  const marks = useMemo(() => ({ ...raw, set }), [raw, set]);

  const key = params.get(PART_KEY);
  // The URL names a part by its id; a pack may hold an id twice, so the position of the part
  // opened by Previous and Next is kept too, while the URL still names that part.
  const [at, setAt] = useState<number | null>(null);
  const openPart = useCallback(
    (id: string | null) => {
      setAt(null);
      setParams((current) => setSearchParam(current, PART_KEY, id));
    },
    [setParams],
  );

  if (failed) return <ReadFailed id="pack-files-failed" read={failed} />;
  if (loading || state.kind === 'loading') {
    return (
      <div id="pack-loading" className="rk-center">
        <IxSpinner size="medium" />
      </div>
    );
  }
  if (state.kind === 'failed') return <ReadFailed id="pack-read-failed" read={state.read} />;
  if (!ready) return <PackUnreadable onShowResult={onShowResult} />;

  const { pack, notes, byName } = ready;
  const index = key === null ? -1 : at !== null && pack.parts[at]?.id === key ? at : pack.parts.findIndex((part) => part.id === key);
  const part = index >= 0 ? pack.parts[index]! : null;
  const navigate = (next: PackPart) => {
    openPart(next.id);
    setAt(pack.parts.indexOf(next));
  };

  return (
    <ErrorBoundary
      key={`${key ?? ''}#${index}`}
      fallback={() => (
        <div className="rk-stack">
          {part && (
            <div>
              <IxButton id="pack-back" variant="subtle-primary" icon={iconChevronLeft} onClick={() => openPart(null)}>
                {t('pack.allParts')}
              </IxButton>
            </div>
          )}
          <PackUnreadable onShowResult={onShowResult} />
        </div>
      )}
    >
      {part ? (
        <PackPartView
          job={job}
          pack={pack}
          part={part}
          byName={byName}
          notes={notes.byPart.get(part.id) ?? []}
          wide={wide}
          onWide={setWide}
          onNavigate={navigate}
          onBack={() => openPart(null)}
          onOpenFile={onOpenFile}
          review={review}
          marks={marks}
        />
      ) : (
        <PackOverview
          job={job}
          pack={pack}
          notes={notes}
          byName={byName}
          outputs={outputs}
          onOpenPart={openPart}
          onOpenFile={onOpenFile}
          review={review}
          continueRest={continueRest}
          marks={marks}
        />
      )}
    </ErrorBoundary>
  );
}
