// Two versions of a pack task compared: the compare bar, the overview of the version looked at
// with each part tagged and rows for the ids it lacks, a warning for flats that changed unnamed,
// the change list beside it, and a part's views and texts side by side when one is opened.
import { iconChevronLeft } from '@siemens/ix-icons/icons';
import { IxButton, IxMessageBar, IxSpinner } from '../ui/kit';
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Link, useSearchParams } from 'react-router';
import { ChangeList, CompareBar, compareCandidates, versionLabel, type VersionCompareProps } from '../compare';
import { revisionNo } from '../data/jobModel';
import type { Job } from '../data/records';
import { FLASH_MS, flashClass } from '../quote/compare/flash';
import { ErrorBoundary } from '../ui/ErrorBoundary';
import { failureText } from '../ui/format';
import { ReadFailed, ReadStale } from '../ui/ReadFailed';
import { setSearchParam } from '../ui/searchParams';
import { otherSideOf, sheetSideOf } from './compareSides';
import { compareTag, CompareTags } from './CompareTags';
import { PackCompareViews } from './PackCompareViews';
import { changeEntryOf } from './packChangeEntries';
import type { PackVersionRead } from './packChain';
import type { PackChanges, PackIdState } from './packDiff';
import { packObjectMap } from './packDiff';
import { PackOverview, type GoneRowData, type OverviewCompare } from './PackOverview';
import { PackPartView, type PartViewName } from './PackPartView';
import { PART_KEY, PackUnreadable } from './PackTab';
import { PackTextCompare } from './PackTextCompare';
import { usePackComparison } from './usePackComparison';

const COMPARE_KEY = 'compare';
const LANDED_CLASS = 'rk-pack-row--landed';
const noop = () => {};
const shortLabel = (job: Job) => `R${revisionNo(job)}`;

interface Seen {
  shown: PackVersionRead;
  other: PackVersionRead;
  showingOlder: boolean;
  labels: { older: string; newer: string };
}

/** The overview's compare of the version looked at against the other, from the direct changes. */
function overviewCompare(t: (key: string, values?: Record<string, unknown>) => string, direct: PackChanges, seen: Seen, only: boolean, onOpen: (id: string) => void): OverviewCompare {
  const { shown, other, showingOlder, labels } = seen;
  // The side of the compare only the other version holds.
  const lacking: PackIdState = showingOlder ? 'added' : 'removed';
  const otherObjects = packObjectMap(other.pack);
  const gone: GoneRowData[] = [];
  let after: string | null = null;
  for (const [id, state] of direct.parts) {
    if (state !== lacking) {
      after = id;
      continue;
    }
    const name = otherObjects.get(id)?.name;
    const text = typeof name === 'string' && name !== '' ? `${id} ${name}` : id;
    const isPart = other.pack.parts.some((part) => part.id === id);
    gone.push({
      id,
      after,
      text: t('compare.gone', { other: versionLabel(t, other.job), shown: versionLabel(t, shown.job), text }),
      ...(isPart ? { onOpen: () => onOpen(id) } : {}),
    });
  }
  return {
    state: (id) => {
      const state = direct.parts.get(id);
      if (state === undefined || state === lacking) return undefined;
      // What only the shown version holds reads as added there, whichever way the compare runs.
      return state === 'added' || state === 'removed' ? 'added' : state;
    },
    tags: (id) => <CompareTags tag={compareTag(t, direct.parts.get(id), showingOlder, labels)} redone={direct.redone.has(id)} />,
    only,
    gone,
  };
}

export default function PackCompareView({ task, versions, first, second, showing, onPick, onSwap }: VersionCompareProps) {
  const { t } = useTranslation();
  const [params, setParams] = useSearchParams();
  const [only, setOnly] = useState(false);
  const [view, setView] = useState<PartViewName>('flat');
  const [landOn, setLandOn] = useState<string | null>(null);
  const landing = useRef<HTMLDivElement>(null);
  const [older, newer] = revisionNo(first) <= revisionNo(second) ? [first, second] : [second, first];
  const showingOlder = showing === 'older';
  const shownJob = showingOlder ? older : newer;
  const labels = useMemo(() => ({ older: shortLabel(older), newer: shortLabel(newer) }), [older, newer]);
  const { comparison, retry, stale } = usePackComparison({ task, versions, older, newer });
  const ready = comparison.kind === 'ready' ? comparison : null;

  const partKey = params.get(PART_KEY);
  const openPart = useCallback((id: string | null) => setParams((current) => setSearchParam(current, PART_KEY, id)), [setParams]);
  const leaveCompare = () => setParams((current) => setSearchParam(setSearchParam(current, PART_KEY, null), COMPARE_KEY, null));
  const openId = ready && partKey !== null && (sheetSideOf(ready.a, partKey) || sheetSideOf(ready.b, partKey)) ? partKey : null;

  const land = useCallback((id: string) => {
    const row = [...(landing.current?.querySelectorAll('tr[data-part]') ?? [])].find((candidate) => candidate.getAttribute('data-part') === id);
    if (!row) return;
    row.scrollIntoView?.({ block: 'center', inline: 'nearest' });
    flashClass(row, LANDED_CLASS, FLASH_MS);
  }, []);
  const pick = (id: string) => {
    if (openId !== null) {
      setLandOn(id);
      openPart(null);
    } else land(id);
  };
  useEffect(() => {
    if (landOn === null || openId !== null || !ready) return;
    land(landOn);
    setLandOn(null);
  }, [landOn, openId, ready, land]);

  const blocked =
    comparison.kind === 'failed'
      ? t('compare.failed', { message: failureText(comparison.error) })
      : comparison.kind === 'noData'
        ? t('compare.packNoData', { version: versionLabel(t, comparison.missing[0]!) })
        : undefined;

  let message: ReactNode = null;
  if (comparison.kind === 'failed') {
    message = <ReadFailed id="compare-failed" read={{ error: comparison.error, retry }} />;
  } else if (stale) {
    message = <ReadStale id="compare-stale" read={stale} />;
  } else if (comparison.kind === 'noData') {
    message = (
      <IxMessageBar id="compare-no-data" type="warning" persistent>
        {comparison.missing.map((job) => (
          <div key={job.id}>{t('compare.packNoData', { version: versionLabel(t, job) })}</div>
        ))}
      </IxMessageBar>
    );
  } else if (ready && openId === null && (ready.unnamed === null || ready.unnamed.length > 0)) {
    message = (
      <IxMessageBar id="compare-unnamed" type={ready.unnamed === null ? 'info' : 'warning'} persistent>
        <span className="rk-cmp-unnamed">
          <strong>{t('compare.unnamedFlat')}</strong>{' '}
          {ready.unnamed === null
            ? t('compare.unnamedComparing')
            : ready.unnamed.map((id) => (
                <Link key={id} to={{ search: `?${setSearchParam(params, PART_KEY, id).toString()}` }} data-part={id}>
                  {id}
                </Link>
              ))}
        </span>
      </IxMessageBar>
    );
  }

  let content: ReactNode = null;
  if (comparison.kind === 'loading') {
    content = (
      <div className="rk-center rk-cmp-doc__wait">
        <IxSpinner size="medium" />
        <span>{t('compare.loading')}</span>
      </div>
    );
  } else if (ready) {
    const [shown, other] = showingOlder ? [ready.a, ready.b] : [ready.b, ready.a];
    if (openId !== null) {
      const left = sheetSideOf(ready.a, openId);
      const right = sheetSideOf(ready.b, openId);
      const others = { left: otherSideOf(ready.a, openId), right: otherSideOf(ready.b, openId) };
      const side = sheetSideOf(shown, openId) ?? sheetSideOf(other, openId)!;
      const { version, part } = side;
      content = (
        <PackPartView
          key={openId}
          job={version.job}
          pack={version.pack}
          part={part}
          byName={version.byName}
          notes={version.notes.byPart.get(openId) ?? []}
          wide={null}
          onWide={noop}
          onNavigate={(next) => openPart(next.id)}
          onBack={() => openPart(null)}
          onOpenFile={noop}
          compare={{
            tags: <CompareTags tag={compareTag(t, ready.direct.parts.get(openId), showingOlder, labels)} redone={ready.direct.redone.has(openId)} />,
            views: <PackCompareViews left={left} right={right} others={others} view={view} onView={setView} />,
            texts: <PackTextCompare id={openId} left={left} right={right} others={others} />,
          }}
        />
      );
    } else {
      content = (
        <div ref={landing}>
          <PackOverview
            job={shown.job}
            pack={shown.pack}
            notes={shown.notes}
            byName={shown.byName}
            onOpenPart={openPart}
            onOpenFile={noop}
            compare={overviewCompare(t, ready.direct, { shown, other, showingOlder, labels }, only, openPart)}
          />
        </div>
      );
    }
  }

  const jobsById = new Map([task, ...versions].map((job) => [job.id, job]));
  const madeByLabel = (id: string) => {
    const job = jobsById.get(id);
    return job && versionLabel(t, job);
  };
  const entries = ready ? ready.entries.map((entry) => changeEntryOf(t, entry, ready.a, ready.b, madeByLabel)) : [];

  return (
    <div id="compare" className="rk-cmp">
      <CompareBar
        options={compareCandidates(task, versions)}
        first={first}
        second={second}
        showing={shownJob}
        onPick={onPick}
        onSwap={onSwap}
        only={only}
        onOnly={setOnly}
        onlyBlocked={blocked}
        summary={ready?.complete ? t('compare.count', { count: ready.entries.length }) : undefined}
      />
      <div className="rk-cmp__grid">
        <div className="rk-cmp__main">
          {message}
          <ErrorBoundary
            key={shownJob.id}
            resetOn={openId}
            fallback={() => (
              <div className="rk-stack">
                {openId !== null && (
                  <div>
                    <IxButton id="pack-back" variant="subtle-primary" icon={iconChevronLeft} onClick={() => openPart(null)}>
                      {t('pack.allParts')}
                    </IxButton>
                  </div>
                )}
                <PackUnreadable onShowResult={leaveCompare} />
              </div>
            )}
          >
            {content}
          </ErrorBoundary>
        </div>
        {ready && (
          <ChangeList
            entries={entries}
            from={labels.older}
            to={labels.newer}
            same={ready.complete ? t('compare.packSame') : t('compare.loading')}
            more={ready.complete ? undefined : t('compare.loading')}
            onPick={(index) => pick(ready.entries[index]!.id)}
          />
        )}
      </div>
    </div>
  );
}
