// The execution timeline of a version: one row per event, tool calls with their results, live
// while the version runs.
import { IxIcon } from '../ui/kit';
import { iconChevronDownSmall, iconChevronRightSmall } from '@siemens/ix-icons/icons';
import { memo, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Link } from 'react-router';
import type { Json, JobEvent } from '../data/records';
import { formatClockTime } from '../ui/format';
import { MarkdownView } from '../viewers';
import { eventText, kindLabel, knownCode, toolKindLabel, type EventTranslate } from './eventText';
import { detailText, isLongThought, isToolEvent, pairToolEvents, rowLook, toolState, type TimelineRow } from './timelineRows';

/** Renders an agent's Markdown message; the viewers' Markdown view unless a caller passes another. */
export type RenderMarkdown = (markdown: string) => ReactNode;

const markdownMessage: RenderMarkdown = (markdown) => <MarkdownView className="rk-tl__message">{markdown}</MarkdownView>;

const SUGGESTION_CODES: ReadonlySet<string> = new Set(['settings_suggested', 'prices_suggested']);

function useEventTranslation(): { translate: EventTranslate } {
  const { t } = useTranslation();
  return useMemo(() => ({ translate: (key, options) => String(t(key, options as never)) }), [t]);
}

export interface JobTimelineProps {
  /** The shown version's events in id order. */
  events: readonly JobEvent[];
  /** True while the version is active. */
  live: boolean;
  /**
   * While live, the page follows each new row down (unless held: an open question round above
   * the timeline, whose answer the page must not move out from under the user's pointer).
   */
  follow?: boolean;
  renderMarkdown?: RenderMarkdown;
}

/** The element id of the review link; only the first row that has the link carries it. */
const REVIEW_LINK_ID = 'tl-review-suggestions';

/**
 * How long a live timeline moves after it is shown live: the three rounds of its node's 1.8 s
 * pulse (`--rk-pulse-count` in status.css). A window drawn in software spends a whole core on
 * any motion, so the pulse, the spinners of pending tool calls and the smooth scroll to new rows
 * share this one clock: a row that arrives later joins the motion where it stands rather than
 * starting its own, and once it is over new rows arrive still.
 */
export const LIVE_MOTION_MS = 3 * 1800;

/** The moment the timeline was first shown live, until it is no longer live. */
function useLiveSince(live: boolean): number | null {
  const since = useRef<number | null>(null);
  if (!live) since.current = null;
  else since.current ??= performance.now();
  return since.current;
}

/** The animation delay that puts a newly drawn animation where the timeline's motion stands; null once it is over. */
function motionDelay(since: number | null): number | null {
  if (since === null) return null;
  const elapsed = performance.now() - since;
  return elapsed < LIVE_MOTION_MS ? -elapsed : null;
}

export function JobTimeline({ events, live, follow = true, renderMarkdown = markdownMessage }: JobTimelineProps) {
  const { t } = useTranslation();
  const rows = useMemo(() => pairToolEvents(events), [events]);
  const firstReviewLink = rows.find((row) => linksToReview(row.event))?.event.id;
  const listRef = useRef<HTMLOListElement>(null);
  const shownCount = useRef(rows.length);
  const liveSince = useLiveSince(live);
  const delay = motionDelay(liveSince);

  useEffect(() => {
    if (shownCount.current === rows.length) return;
    shownCount.current = rows.length;
    if (!live || !follow) return;
    const behavior = motionDelay(liveSince) === null ? 'auto' : 'smooth';
    listRef.current?.lastElementChild?.scrollIntoView({ behavior, block: 'nearest' });
  }, [rows.length, live, follow, liveSince]);

  if (rows.length === 0) return <p className="rk-empty">{t('job.noEvents')}</p>;
  return (
    <div className="rk-timeline-root">
      <ol ref={listRef} className="rk-timeline" aria-live={live ? 'polite' : 'off'}>
        {rows.map((row, index) => {
          const active = live && index === rows.length - 1;
          const moving = active || (live && isToolEvent(row.event) && !toolState(row).done);
          return (
            <TimelineRowView
              key={row.event.id}
              row={row}
              active={active}
              live={live}
              motionDelay={moving ? delay : null}
              renderMarkdown={renderMarkdown}
              reviewLinkId={row.event.id === firstReviewLink ? REVIEW_LINK_ID : undefined}
            />
          );
        })}
      </ol>
    </div>
  );
}

export interface TimelineRowViewProps {
  row: TimelineRow;
  /** The last row of a live timeline. */
  active: boolean;
  live: boolean;
  /**
   * Where the timeline's motion stands, as an animation delay in ms, for the row's pulse and
   * spinner; null or absent: the motion is over and they rest.
   */
  motionDelay?: number | null;
  renderMarkdown?: RenderMarkdown;
  /** The element id of the row's link to the review of suggestions, if it has one. */
  reviewLinkId?: string;
}

/** A row draws again only when its own event, result or place changes, not for every new step. */
function sameRowProps(a: TimelineRowViewProps, b: TimelineRowViewProps): boolean {
  return (
    a.row.event === b.row.event &&
    a.row.result === b.row.result &&
    a.active === b.active &&
    a.live === b.live &&
    a.motionDelay === b.motionDelay &&
    a.renderMarkdown === b.renderMarkdown &&
    a.reviewLinkId === b.reviewLinkId
  );
}

export const TimelineRowView = memo(function TimelineRowView({
  row,
  active,
  live,
  motionDelay = null,
  renderMarkdown = markdownMessage,
  reviewLinkId,
}: TimelineRowViewProps) {
  const { translate } = useEventTranslation();
  const { event } = row;
  const look = rowLook(row);
  const label = kindLabel(event.kind, translate);
  const text = eventText(event, translate);
  const time = <time className="rk-tl__time" dateTime={event.created_at}>{formatClockTime(event.created_at)}</time>;

  let body: ReactNode;
  if (isToolEvent(event)) body = <ToolRow row={row} text={text} live={live} motionDelay={motionDelay} time={time} />;
  else if (look.layout === 'line') {
    body = (
      <div className="rk-tl__line">
        <span className="rk-tl__text">
          <EventContent event={event} text={text} translate={translate} linkId={reviewLinkId} />
        </span>
        {time}
      </div>
    );
  } else {
    body = (
      <>
        <div className="rk-tl__line">
          <span className="rk-tl__label">{label}</span>
          {time}
        </div>
        <div className="rk-tl__block">
          {event.kind === 'agent_message' ? (
            renderMarkdown(text)
          ) : event.kind === 'agent_thought' ? (
            <AgentThought text={text} />
          ) : event.kind === 'plan' ? (
            <pre className="rk-pre rk-tl__plan">{text}</pre>
          ) : (
            <EventContent event={event} text={text} translate={translate} linkId={reviewLinkId} />
          )}
        </div>
      </>
    );
  }

  const tone = look.tone === 'neutral' ? '' : ` rk-tl--${look.tone}`;
  return (
    <li className={`rk-tl${tone}${look.layout === 'line' ? ' rk-tl--compact' : ''}`} data-kind={event.kind}>
      <div className="rk-tl__rail">
        <span className="rk-tl__node" title={label}>
          <IxIcon name={look.icon} size="12" />
          {active && motionDelay !== null && <span className="rk-tl__pulse" style={{ animationDelay: `${motionDelay}ms` }} />}
        </span>
      </div>
      <div className="rk-tl__content">{body}</div>
    </li>
  );
}, sameRowProps);

/** A pending tool call's spinner: it turns while the timeline's motion plays, then rests as a still ring. */
function Busy({ motionDelay }: { motionDelay: number | null }) {
  if (motionDelay === null) return <span className="rk-tl__busy rk-tl__busy--rest" />;
  return <span className="rk-tl__busy" style={{ animationDelay: `${motionDelay}ms` }} />;
}

function linksToReview(event: JobEvent): boolean {
  const code = knownCode(event);
  return code !== null && SUGGESTION_CODES.has(code);
}

interface EventContentProps {
  event: JobEvent;
  text: string;
  translate: EventTranslate;
  linkId: string | undefined;
}

/** An event's text; a suggestion code adds the way to the organisation's review. */
function EventContent({ event, text, translate, linkId }: EventContentProps) {
  if (!linksToReview(event)) return <>{text}</>;
  return (
    <>
      {text}{' '}
      <Link id={linkId} className="rk-linklike" to="/organization">
        {translate('event.reviewSuggestions')}
      </Link>
    </>
  );
}

function present(value: Json | undefined): value is Json {
  return value !== undefined && value !== null;
}

interface ToolRowProps {
  row: TimelineRow;
  text: string;
  live: boolean;
  motionDelay: number | null;
  time: ReactNode;
}

function ToolRow({ row, text, live, motionDelay, time }: ToolRowProps) {
  const { t } = useTranslation();
  const { event, result } = row;
  const { failed, done } = toolState(row);
  const toolKind = event.payload?.tool_kind;
  const input = event.kind === 'tool_call' ? event.payload?.input : undefined;
  const output = (result ?? (event.kind === 'tool_result' ? event : undefined))?.payload?.output;
  return (
    <>
      <div className="rk-tl__line">
        <span className="rk-tl__text">{text || t('event.tool_call')}</span>
        {typeof toolKind === 'string' && toolKind !== '' && (
          <span className="rk-tl__chip" data-kind={toolKind}>
            {toolKindLabel(toolKind, (key) => t(key as never))}
          </span>
        )}
        {!done && live && <Busy motionDelay={motionDelay} />}
        {failed && <span className="rk-tl__chip rk-tl__chip--alarm">{t('event.toolFailed')}</span>}
        {time}
      </div>
      {(present(input) || present(output)) && (
        <div className="rk-tl__tool">
          {present(input) && <ToggleDetails label={t('event.input')} text={detailText(input)} />}
          {present(output) && <ToggleDetails label={t('event.output')} text={detailText(output)} />}
        </div>
      )}
    </>
  );
}

/** A label button with a chevron that shows or hides a preformatted block; starts closed. */
export function ToggleDetails({ label, text }: { label: string; text: string }) {
  const [open, setOpen] = useState(false);
  return (
    <div className="rk-tl__details">
      <button type="button" className="rk-tl__toggle" aria-expanded={open} onClick={() => setOpen(!open)}>
        <IxIcon name={open ? iconChevronDownSmall : iconChevronRightSmall} size="12" />
        {label}
      </button>
      {open && <pre className="rk-pre rk-tl__code">{text}</pre>}
    </div>
  );
}

/** A thought, clamped to three lines behind a toggle when it is long. */
export function AgentThought({ text }: { text: string }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const long = isLongThought(text);
  return (
    <div className="rk-tl__thought">
      <div className={long && !open ? 'rk-tl__text rk-clamp-3' : 'rk-tl__text'}>{text}</div>
      {long && (
        <button type="button" className="rk-linklike rk-tl__toggle" aria-expanded={open} onClick={() => setOpen(!open)}>
          {open ? t('event.showLess') : t('event.showMore')}
        </button>
      )}
    </div>
  );
}
