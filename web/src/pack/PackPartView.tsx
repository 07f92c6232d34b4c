// One part of the pack on one page: the head to move between parts, check it off and comment
// on it; its facts; its three views; its description, sources and findings; its process card.
import { iconChevronLeft, iconChevronRight, iconCommentAlt } from '@siemens/ix-icons/icons';
import { IxButton, IxPill } from '../ui/kit';
import { useEffect, useRef, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { Job, JobArtifact } from '../data/records';
import { partAnchor, type ReviewBinding } from '../review';
import { translator } from '../i18n/translator';
import { DrawingCheckCard } from './DrawingCheckCard';
import { PartMarkControls } from './MarkControls';
import { PackStatusPill } from './PackCells';
import type { PackDocument, PackNote, PackPart } from './packDocument';
import { fixedText, packNumber, pairText } from './packNumbers';
import { factSources, type FactDerivation } from './packParts';
import { isChineseLocale, isInformational, levelLabel, PACK_LEVELS } from './packVocabulary';
import { PART_VIEWS, PartViewCard, type PartViewName } from './partViews';
import { ProcessCardView } from './ProcessCardView';
import type { PackMarks } from './usePackMarks';
import { markBidiControls, OutsideText } from '../ui/outsideText';

export type { PartViewName } from './partViews';

export interface PackPartViewProps {
  job: Job;
  pack: PackDocument;
  part: PackPart;
  byName: ReadonlyMap<string, JobArtifact>;
  notes: readonly PackNote[];
  wide: PartViewName | null;
  onWide: (view: PartViewName | null) => void;
  /** Opens another part of `pack.parts`: the object itself, so that of two parts of one id the right one opens. */
  onNavigate: (part: PackPart) => void;
  onBack: () => void;
  onOpenFile: (artifact: JobArtifact) => void;
  review?: ReviewBinding;
  marks?: PackMarks;
  /** In a compare of two versions: the part's tags, and its views and texts compared in place of its own. */
  compare?: { tags: ReactNode; views: ReactNode; texts: ReactNode };
}

type Quote = ((quote: string) => void) | undefined;

export function DerivedFlag({ derivation, field, children }: { derivation?: FactDerivation; field?: string; children: ReactNode }) {
  const { t } = useTranslation();
  return (
    <span data-field={field} className={derivation ? 'rk-pack-flag' : undefined} title={derivation ? t(`pack.why.${derivation}`) : undefined}>
      {children}
    </span>
  );
}

export function QuotableText({ text, quote, onQuote }: { text: string; quote: string; onQuote: Quote }) {
  const { t } = useTranslation();
  if (!onQuote) return <>{text}</>;
  return (
    <button type="button" className="rk-commentable" aria-label={t('review.commentOn', { quote })} onClick={() => onQuote(quote)}>
      {text}
    </button>
  );
}

export function PartFacts({ part, onQuote }: { part: PackPart; onQuote: Quote }) {
  const { t } = useTranslation();
  const derived = factSources(part);
  const thickness = `${packNumber(part.thickness, 'a thickness')} mm`;
  const size = pairText(part.flat.size, 'a flat size');
  const mass = part.flat.mass_kg === undefined ? null : fixedText(part.flat.mass_kg, 2, 'a flat mass');
  const facts: { field?: string; text: string; label: string; value: string }[] = [
    { field: 'material', text: part.material, label: t('pack.field.material'), value: part.material },
    { field: 'thickness', text: thickness, label: t('pack.field.thickness'), value: thickness },
    { field: 'finish', text: part.finish, label: t('pack.field.finish'), value: part.finish },
    { field: 'quantity', text: `×${packNumber(part.quantity, 'a quantity')}`, label: t('pack.field.quantity'), value: String(part.quantity) },
    { text: t('pack.factFlat', { size }), label: t('pack.factLabel.flat'), value: size },
    ...(mass === null ? [] : [{ text: t('pack.factMass', { mass }), label: t('pack.factLabel.mass'), value: `${mass} kg` }]),
  ].filter((fact) => fact.text !== '');
  return (
    <p id="pack-facts" className="rk-pack-facts">
      {facts.map((fact, i) => (
        <span key={i}>
          {i > 0 && (
            <span className="rk-pack-facts__sep" aria-hidden="true">
              ·
            </span>
          )}
          <DerivedFlag field={fact.field} derivation={fact.field ? derived.get(fact.field) : undefined}>
            <QuotableText text={fact.text} quote={`${fact.label}: ${fact.value}`} onQuote={onQuote} />
          </DerivedFlag>
        </span>
      ))}
    </p>
  );
}

const KNOWN_FIELDS = ['material', 'thickness', 'finish', 'quantity'];
const KNOWN_SOURCES = ['drawing', 'dxf', 'list', 'notes', 'answer', 'model', 'mass', 'assumed'];

export function SourcesCard({ part, onQuote }: { part: PackPart; onQuote: Quote }) {
  const { t } = useTranslation();
  const derived = factSources(part);
  return (
    <section id="pack-sources" className="rk-panel">
      <h3>{t('pack.section.sources')}</h3>
      {part.sources.length === 0 ? (
        <span className="rk-muted">—</span>
      ) : (
        <dl className="rk-pack-sources">
          {part.sources.map((source, i) => {
            const known = KNOWN_FIELDS.includes(source.field);
            const term = known ? t(`pack.field.${source.field}`) : source.field;
            return [
              <dt key={`t${i}`}>{term}</dt>,
              <dd key={`d${i}`}>
                <DerivedFlag field={known ? source.field : undefined} derivation={derived.get(source.field)}>
                  <QuotableText text={source.value} quote={`${term}: ${source.value}`} onQuote={onQuote} />
                </DerivedFlag>{' '}
                <span className="rk-pack-source">{KNOWN_SOURCES.includes(source.source) ? t(`pack.source.${source.source}`) : source.source}</span>
              </dd>,
            ];
          })}
        </dl>
      )}
    </section>
  );
}

export function FindingsCard({ part, notes, locale }: { part: PackPart; notes: readonly PackNote[]; locale: string }) {
  const { t } = useTranslation();
  const chinese = isChineseLocale(translator.language || 'zh-CN');
  const levels = [...new Set<string>([...PACK_LEVELS, ...part.findings.map((f) => f.level), ...notes.map((n) => n.level)])];
  const groups = levels
    .map((level) => ({ level, findings: part.findings.filter((f) => f.level === level), notes: notes.filter((n) => n.level === level) }))
    .filter((group) => group.findings.length + group.notes.length > 0);
  return (
    <section id="pack-findings" className="rk-panel rk-pack-findings">
      <h3>{t('pack.section.findings')}</h3>
      {groups.length === 0 && <span className="rk-muted">—</span>}
      {groups.map(({ level, findings, notes: levelNotes }) => {
        const items = (
          <ul className="rk-pack-findings__list">
            {findings.map((finding, i) => (
              <li key={`f${i}`}>
                {finding.face && <span className="rk-pack-face">{finding.face}</span>} {(chinese ? finding.zh || finding.en : finding.en || finding.zh) ?? ''}
                {isInformational(finding.code) && (
                  <IxPill variant="neutral" outline={false}>
                    {t('pack.informational')}
                  </IxPill>
                )}
              </li>
            ))}
            {levelNotes.map((note, i) => (
              <li key={`n${i}`}>
                <IxPill variant="neutral" outline>
                  {t('pack.note')}
                </IxPill>{' '}
                <span lang={locale}>{note.text}</span>
              </li>
            ))}
          </ul>
        );
        return level === 'auto' ? (
          <details key={level} className="rk-pack-findings__group" data-level={level}>
            <summary>
              {levelLabel(t, level)} <span className="rk-muted">{findings.length + levelNotes.length}</span>
            </summary>
            {items}
          </details>
        ) : (
          <section key={level} className="rk-pack-findings__group" data-level={level}>
            <h4>{levelLabel(t, level)}</h4>
            {items}
          </section>
        );
      })}
    </section>
  );
}

export function PackPartView({ pack, part, byName, notes, wide, onWide, onNavigate, onBack, onOpenFile, review, marks, compare }: PackPartViewProps) {
  const { t } = useTranslation();
  const top = useRef<HTMLDivElement>(null);
  const index = pack.parts.indexOf(part);
  const previous = index > 0 ? pack.parts[index - 1]! : null;
  const next = pack.parts[index + 1] ?? null;
  const chinese = isChineseLocale(translator.language || 'zh-CN');
  const comment = review?.comment;
  const onQuote: Quote = comment ? (quote) => comment(partAnchor({ id: part.id }, 'facts', { file: 'pack.json', quote })) : undefined;
  const cards = ['工艺卡.html', 'process-cards.html'].map((name) => byName.get(name)).find(Boolean);

  useEffect(() => {
    top.current?.scrollIntoView?.({ block: 'nearest' });
  }, [part.id]);

  return (
    <div id="pack-part" className="rk-pack-part">
      <div ref={top} className="rk-pack-part__top">
        <div className="rk-panel">
          <div className="rk-pack-part__head">
            <IxButton id="pack-back" variant="subtle-primary" icon={iconChevronLeft} onClick={onBack}>
              {t('pack.allParts')}
            </IxButton>
            <h2 className="rk-pack-part__title">
              {markBidiControls(part.id)}
              {part.name && (
                <span className="rk-pack-part__name">
                  {' '}
                  <OutsideText text={part.name} />
                </span>
              )}
            </h2>
            <span className="rk-pack-status">
              <PackStatusPill status={part.status} />
              {part.flags.includes('scan') && (
                <IxPill variant="info" outline>
                  {t('pack.scan')}
                </IxPill>
              )}
              {compare?.tags}
            </span>
            <span className="rk-pack-part__nav">
              <IxButton id="pack-prev" variant="subtle-primary" icon={iconChevronLeft} disabled={!previous} onClick={() => previous && onNavigate(previous)}>
                {t('pack.prev')}
              </IxButton>
              <span className="rk-pack-part__position">{t('pack.position', { index: index + 1, count: pack.parts.length })}</span>
              <IxButton id="pack-next" variant="subtle-primary" iconRight={iconChevronRight} disabled={!next} onClick={() => next && onNavigate(next)}>
                {t('pack.next')}
              </IxButton>
            </span>
            <span id="pack-part-actions" className="rk-pack-part__actions">
              {marks && <PartMarkControls part={part} next={next} marks={marks} onNavigate={onNavigate} />}
              {comment && (
                <IxButton id="pack-comment" variant="secondary" icon={iconCommentAlt} title={t('review.commentPart')} onClick={() => comment(partAnchor({ id: part.id }, 'header'))}>
                  {t('review.comment')}
                </IxButton>
              )}
            </span>
          </div>
          <PartFacts part={part} onQuote={onQuote} />
        </div>
      </div>
      {compare ? (
        <>
          {compare.views}
          {compare.texts}
          <div className="rk-pack-part__below">
            <div className="rk-stack">
              <SourcesCard part={part} onQuote={undefined} />
              <DrawingCheckCard part={part} />
            </div>
            <FindingsCard part={part} notes={notes} locale={pack.locale} />
          </div>
        </>
      ) : (
        <>
          <div className={wide ? 'rk-pack-views rk-pack-views--wide' : 'rk-pack-views'}>
            {PART_VIEWS.map((view) => (
              <PartViewCard key={view} view={view} part={part} byName={byName} wide={wide} onWiden={onWide} review={review} chinese={chinese} locale={pack.locale} />
            ))}
          </div>
          <div className="rk-pack-part__below">
            <div className="rk-stack">
              <section id="pack-description" className="rk-panel">
                <h3>{t('pack.section.description')}</h3>
                <ul className="rk-pack-description" lang={pack.locale}>
                  {part.summary.map((line, i) => (
                    <li key={i}>{line}</li>
                  ))}
                </ul>
              </section>
              <SourcesCard part={part} onQuote={onQuote} />
              <FindingsCard part={part} notes={notes} locale={pack.locale} />
              <DrawingCheckCard part={part} />
            </div>
            <ProcessCardView
              cards={cards}
              partId={part.id}
              position={index}
              packIds={new Set([...pack.parts.map((p) => p.id), ...pack.others.map((o) => o.id)])}
              onOpenFile={onOpenFile}
              onQuote={comment && cards ? (quote) => comment(partAnchor({ id: part.id }, 'card', { file: cards.name, quote })) : undefined}
            />
          </div>
        </>
      )}
    </div>
  );
}
