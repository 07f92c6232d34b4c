// The execution timeline of a version: one row per event, tool calls with their results, live
// while the version runs.
import { IxIcon, IxSpinner } from '../ui/kit';
import { iconChevronDownSmall, iconChevronRightSmall } from '@siemens/ix-icons/icons';
import { useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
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
  renderMarkdown?: RenderMarkdown;
}

/** The element id of the review link; only the first row that has the link carries it. */
const REVIEW_LINK_ID = 'tl-review-suggestions';

export function JobTimeline({ events, live, renderMarkdown = markdownMessage }: JobTimelineProps) {
  const { t } = useTranslation();
  const rows = useMemo(() => pairToolEvents(events), [events]);
  const firstReviewLink = rows.find((row) => linksToReview(row.event))?.event.id;
  const listRef = useRef<HTMLOListElement>(null);
  const shownCount = useRef(rows.length);

  useEffect(() => {
    if (shownCount.current === rows.length) return;
    shownCount.current = rows.length;
    if (live) listRef.current?.lastElementChild?.scrollIntoView({ behavior: 'smooth', block: 'nearest' });
  }, [rows.length, live]);

  if (rows.length === 0) return <p className="rk-empty">{t('job.noEvents')}</p>;
  return (
    <div className="rk-timeline-root">
      <ol ref={listRef} className="rk-timeline" aria-live={live ? 'polite' : 'off'}>
        {rows.map((row, index) => (
          <TimelineRowView
            key={row.event.id}
            row={row}
            active={live && index === rows.length - 1}
            live={live}
            renderMarkdown={renderMarkdown}
            reviewLinkId={row.event.id === firstReviewLink ? REVIEW_LINK_ID : undefined}
          />
        ))}
      </ol>
    </div>
  );
}

export interface TimelineRowViewProps {
  row: TimelineRow;
  /** The last row of a live timeline. */
  active: boolean;
  live: boolean;
  renderMarkdown?: RenderMarkdown;
  /** The element id of the row's link to the review of suggestions, if it has one. */
  reviewLinkId?: string;
}

export function TimelineRowView({ row, active, live, renderMarkdown = markdownMessage, reviewLinkId }: TimelineRowViewProps) {
  const { translate } = useEventTranslation();
  const { event } = row;
  const look = rowLook(row);
  const label = kindLabel(event.kind, translate);
  const text = eventText(event, translate);
  const time = <time className="rk-tl__time" dateTime={event.created_at}>{formatClockTime(event.created_at)}</time>;

  let body: ReactNode;
  if (isToolEvent(event)) body = <ToolRow row={row} text={text} live={live} time={time} />;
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
          {active && <span className="rk-tl__pulse" />}
        </span>
      </div>
      <div className="rk-tl__content">{body}</div>
    </li>
  );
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

function ToolRow({ row, text, live, time }: { row: TimelineRow; text: string; live: boolean; time: ReactNode }) {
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
        {!done && live && <IxSpinner size="xx-small" />}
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
