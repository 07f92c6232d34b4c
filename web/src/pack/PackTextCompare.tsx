// A part's texts compared between two pack versions, line by line: its process card as it
// reads, its summary lines, and its description file.
import { IxCard, IxCardContent, IxMessageBar, IxSpinner } from '../ui/kit';
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { diffLines, versionLabel, type TextDiffPart } from '../compare';
import type { JobArtifact } from '../data/records';
import { useArtifactBytes } from '../data/storedBytes';
import { archiveErrorText, isReadFailure } from '../ui/archiveErrorText';
import { ReadFailed, type FailedRead } from '../ui/ReadFailed';
import { sanitizeHtml } from '../viewers';
import { blockTextLines } from './blockTextLines';
import { packIdsOf, type OtherSide, type SheetSide } from './compareSides';
import type { PackVersionRead } from './packChain';
import { PACK_COMPANIONS } from './packFiles';
import { processCardDocument } from './processCards';

/** A failed text carries its read when the read itself failed, so that it can be asked again. */
export type TextState = { kind: 'none' } | { kind: 'loading' } | { kind: 'failed'; message: string; read?: FailedRead } | { kind: 'ready'; text: string };

export interface TextSide {
  label: string;
  language: string;
  state: TextState;
}

/** A stored text file, decoded as UTF-8 and transformed; a transform's null means there is nothing to show. */
export function useTextFile(artifact: JobArtifact | undefined, transform: (text: string) => string | null): TextState {
  const { t } = useTranslation();
  const bytes = useArtifactBytes(artifact?.storage_path, Boolean(artifact));
  const text = useMemo(() => (bytes.data ? transform(new TextDecoder().decode(bytes.data)) : null), [bytes.data, transform]);
  const { isError, error, data, refetch } = bytes;
  // One state object per outcome, so the diffs over it are computed once. A stored file is
  // written once: text read before stays true when reading it again fails.
  return useMemo((): TextState => {
    if (!artifact) return { kind: 'none' };
    if (isError && !data) return { kind: 'failed', message: t('viewer.failed', { message: archiveErrorText(t, error) }), ...(isReadFailure(error) ? { read: { error, retry: refetch } } : {}) };
    if (!data) return { kind: 'loading' };
    return text === null ? { kind: 'none' } : { kind: 'ready', text };
  }, [artifact, isError, error, data, text, t, refetch]);
}

/** The lines of one part's process card as it reads, or null when the file has no card for it. */
export function processCardText(html: string, partId: string, position: number, packIds: ReadonlySet<string>): string | null {
  const card = processCardDocument(html, partId, position, packIds);
  return card === null ? null : blockTextLines(sanitizeHtml(card).body).join('\n');
}

/** Line runs of one side: removed runs only on the left, added runs only on the right. */
export function DiffText({ parts, side, language }: { parts: readonly TextDiffPart[]; side: 'left' | 'right'; language: string }) {
  return (
    <div className="rk-cmp-text" lang={language}>
      {parts.map((part, i) =>
        part.kind === 'same' ? (
          <span key={i}>{part.text}</span>
        ) : part.kind === 'removed' ? (
          side === 'left' && (
            <del key={i} className="rk-cmp-old">
              {part.text}
            </del>
          )
        ) : (
          side === 'right' && (
            <ins key={i} className="rk-cmp-new">
              {part.text}
            </ins>
          )
        ),
      )}
    </div>
  );
}

export interface TextCompareCardProps {
  id: string;
  title: string;
  missing: string;
  left?: TextSide;
  right?: TextSide;
}

export function TextCompareCard({ id, title, missing, left, right }: TextCompareCardProps) {
  const diff = useMemo(
    () => (left?.state.kind === 'ready' && right?.state.kind === 'ready' ? diffLines(left.state.text, right.state.text) : null),
    [left?.state, right?.state],
  );
  const sides = [
    { side: 'left' as const, text: left },
    { side: 'right' as const, text: right },
  ].filter((entry): entry is { side: 'left' | 'right'; text: TextSide } => entry.text !== undefined);
  return (
    <IxCard id={id} variant="outline" passive className="rk-cmp-text-card">
      <IxCardContent>
        <h3>{title}</h3>
        <div className={sides.length === 1 ? 'rk-sbs__sides rk-cmp-texts__sides rk-sbs__sides--one' : 'rk-sbs__sides rk-cmp-texts__sides'}>
          {sides.map(({ side, text }) => (
            <section key={side} className={`rk-sbs__side rk-sbs__side--${side}`} data-side={side}>
              <span className="rk-sbs__label">{text.label}</span>
              {text.state.kind === 'loading' ? (
                <div className="rk-center rk-cmp-text__wait">
                  <IxSpinner size="small" />
                </div>
              ) : text.state.kind === 'failed' && text.state.read ? (
                <ReadFailed id={`${id}-${side}-failed`} read={text.state.read} />
              ) : text.state.kind === 'failed' ? (
                <IxMessageBar type="alarm" persistent>
                  {text.state.message}
                </IxMessageBar>
              ) : text.state.kind === 'none' ? (
                <p className="rk-pack-missing-line">{missing}</p>
              ) : (
                <DiffText parts={diff ?? [{ kind: 'same', text: text.state.text }]} side={side} language={text.language} />
              )}
            </section>
          ))}
        </div>
      </IxCardContent>
    </IxCard>
  );
}

type Side = { version: PackVersionRead; part?: SheetSide; other?: OtherSide } | null;

const sideOf = (sheet: SheetSide | null, other: OtherSide | null): Side => (sheet ? { version: sheet.version, part: sheet } : other ? { version: other.version, other } : null);

function descriptionFile(side: Side, id: string): JobArtifact | undefined {
  if (!side) return undefined;
  if (side.part) {
    const name = side.part.part.files.description;
    return typeof name === 'string' && name !== '' ? side.version.byName.get(name) : undefined;
  }
  return [`零件描述/${id}.json`, `parts/${id}.json`].map((name) => side.version.byName.get(name)).find(Boolean);
}

const cardsFile = (side: Side) => (side ? PACK_COMPANIONS.processCards.map((name) => side.version.byName.get(name)).find(Boolean) : undefined);
const asIs = (text: string) => text;

function useSideTexts(side: Side, id: string) {
  const version = side?.version;
  const position = side?.part?.index ?? -1;
  const cardOf = useMemo(() => {
    const ids = version ? packIdsOf(version) : new Set<string>();
    return (html: string) => processCardText(html, id, position, ids);
  }, [version, id, position]);
  const card = useTextFile(cardsFile(side), cardOf);
  const description = useTextFile(descriptionFile(side, id), asIs);
  const lines = side?.part?.part.summary;
  const summary = useMemo((): TextState => (lines && lines.length > 0 ? { kind: 'ready', text: lines.join('\n') } : { kind: 'none' }), [lines]);
  return { card, description, summary };
}

export interface PackTextCompareProps {
  id: string;
  left: SheetSide | null;
  right: SheetSide | null;
  others: { left: OtherSide | null; right: OtherSide | null };
}

/** The text compares in their order: the process card, the part's summary, its description file. */
const TEXT_CARDS = [
  { id: 'cmp-text-card', text: 'card', title: 'pack.cardTitle', missing: 'pack.cardMissing' },
  { id: 'cmp-text-summary', text: 'summary', title: 'compare.packField.summary', missing: 'compare.noSummary' },
  { id: 'cmp-text-description', text: 'description', title: 'compare.descriptionFile', missing: 'compare.noDescription' },
] as const;

/** The three text compares of one id between the older (left) and newer (right) version. */
export function PackTextCompare({ id, left, right, others }: PackTextCompareProps) {
  const { t } = useTranslation();
  const sides = { left: sideOf(left, others.left), right: sideOf(right, others.right) };
  const texts = { left: useSideTexts(sides.left, id), right: useSideTexts(sides.right, id) };
  const sideText = (which: 'left' | 'right', key: 'card' | 'description' | 'summary'): TextSide | undefined => {
    const side = sides[which];
    return side ? { label: versionLabel(t, side.version.job), language: side.version.pack.locale, state: texts[which][key] } : undefined;
  };
  return (
    <div className="rk-cmp-texts">
      {TEXT_CARDS.map(({ id: cardId, text, title, missing }) => (
        <TextCompareCard key={cardId} id={cardId} title={t(title)} missing={t(missing)} left={sideText('left', text)} right={sideText('right', text)} />
      ))}
    </div>
  );
}
