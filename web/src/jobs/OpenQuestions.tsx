// The agent's questions: the open round of a running job as a form with its countdown, and the
// closed rounds with the answers given.
import { IxButton, IxIcon, IxInput, showToast } from '../ui/kit';
import { iconQuestion } from '@siemens/ix-icons/icons';
import { useAtomValue } from 'jotai';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { fieldValue } from '../ui/fieldValue';
import type { Job, JobQuestion } from '../data/records';
import { failedRead, ReadFailed, ReadStale, staleRead } from '../ui/ReadFailed';
import { showErrorToast } from '../ui/toast';
import { answerQuestionsAtom } from './jobActions';
import { useJobQuestions } from './jobQueries';
import {
  answersOf,
  answerText,
  formatCountdown,
  initialAnswer,
  questionsOf,
  toQuestionAnswer,
  type AgentQuestion,
  type AnswerChoice,
} from './questions';
import { useCountdown } from './useCountdown';

type JobRef = Pick<Job, 'id' | 'status'>;

/** The first open round of the job while it runs. */
export function useOpenRound(job: JobRef): JobQuestion | undefined {
  const { data: rounds } = useJobQuestions(job.id);
  return job.status === 'running' ? rounds?.find((round) => round.status === 'open') : undefined;
}

/**
 * The first open round of the job while it runs; nothing otherwise. While it runs, rounds that
 * could not be read are told, never taken for no question: the agent may be waiting, and what
 * is not answered in time counts as unknown. A failed refresh keeps the form and its answers.
 */
export function OpenQuestions({ job }: { job: JobRef }) {
  const { t } = useTranslation();
  const rounds = useJobQuestions(job.id);
  if (job.status !== 'running') return null;
  const unread = failedRead(rounds);
  if (unread) {
    return (
      <section id="job-questions-unread" className="rk-panel">
        <h2 className="rk-panel__title">{t('questions.unread')}</h2>
        <ReadFailed id="job-questions-failed" read={unread} />
      </section>
    );
  }
  const stale = staleRead(rounds);
  const open = rounds.data?.find((round) => round.status === 'open');
  return (
    <>
      {stale && <ReadStale id="job-questions-stale" read={stale} />}
      {open && <QuestionsForm key={open.id} round={open} />}
    </>
  );
}

const UNKNOWN: AnswerChoice = { kind: 'unknown' };

/** One open round; keyed by the round's id, so a new round starts a fresh form. */
export function QuestionsForm({ round }: { round: JobQuestion }) {
  const { t } = useTranslation();
  const { mutateAsync } = useAtomValue(answerQuestionsAtom);
  const questions = useMemo(() => questionsOf(round), [round]);
  const [choices, setChoices] = useState<AnswerChoice[]>(() => questions.map(initialAnswer));
  // What was typed for "other" stays while another choice is picked, and comes back with "other".
  const [typed, setTyped] = useState<string[]>(() => questions.map(() => ''));
  const [sending, setSending] = useState(false);
  const left = useCountdown(round.expires_at);

  const choose = (index: number, choice: AnswerChoice) => setChoices((old) => old.map((c, i) => (i === index ? choice : c)));
  const type = (index: number, text: string) => {
    setTyped((old) => old.map((c, i) => (i === index ? text : c)));
    choose(index, { kind: 'other', text });
  };

  const send = async (answered: readonly AnswerChoice[]) => {
    if (sending) return;
    setSending(true);
    try {
      await mutateAsync({ id: round.id, answers: questions.map((question, i) => toQuestionAnswer(question, answered[i] ?? UNKNOWN)) });
      void showToast({ type: 'success', message: t('questions.sent') });
    } catch (error) {
      showErrorToast(t('common.error'), error);
    } finally {
      setSending(false);
    }
  };

  return (
    <section id="job-questions" className="rk-panel rk-questions">
      <h3 className="rk-panel__title rk-row">
        <IxIcon name={iconQuestion} size="16" />
        {t('questions.title')}
      </h3>
      <div className="rk-questions__lead">
        <p>{t('questions.lead', { count: questions.length })}</p>
        <p id="job-questions-remaining" className="rk-muted rk-num">
          {t('questions.remaining', { time: formatCountdown(left) })}
        </p>
      </div>
      <ol className="rk-questions__list">
        {questions.map((question, index) => (
          <QuestionItem
            key={`${index}-${question.key}`}
            question={question}
            choice={choices[index] ?? UNKNOWN}
            typed={typed[index] ?? ''}
            onChoose={(choice) => choose(index, choice)}
            onType={(text) => type(index, text)}
            onSubmit={() => void send(choices)}
          />
        ))}
      </ol>
      <div className="rk-row rk-row--between">
        <IxButton id="job-questions-skip" variant="secondary" disabled={sending} onClick={() => void send(questions.map(() => UNKNOWN))}>
          {t('questions.skip')}
        </IxButton>
        <IxButton id="job-questions-submit" variant="primary" loading={sending} onClick={() => void send(choices)}>
          {t('questions.submit')}
        </IxButton>
      </div>
    </section>
  );
}

interface QuestionItemProps {
  question: AgentQuestion;
  choice: AnswerChoice;
  typed: string;
  onChoose: (choice: AnswerChoice) => void;
  onType: (text: string) => void;
  /** Enter in the one-line answer field: the round's answers go as the submit button sends them. */
  onSubmit: () => void;
}

function QuestionItem({ question, choice, typed, onChoose, onType, onSubmit }: QuestionItemProps) {
  const { t } = useTranslation();
  const id = `job-question-${question.key}`;
  const hasOptions = question.options.length > 0;
  const field = choice.kind === 'other' && (
    <IxInput
      id={`${id}-text`}
      className="rk-question__input"
      placeholder={t('questions.otherPlaceholder')}
      value={typed}
      onValueChange={(event) => onType(fieldValue(event))}
      onKeyDown={(event) => {
        if (event.key !== 'Enter' || event.nativeEvent.isComposing) return;
        event.preventDefault();
        onSubmit();
      }}
    />
  );
  return (
    <li id={id} className="rk-question">
      <p id={`${id}-label`} className="rk-question__text">
        {question.question}
      </p>
      {question.context && <p className="rk-question__context">{question.context}</p>}
      <div className="rk-question__choices" role="radiogroup" aria-labelledby={`${id}-label`}>
        {question.options.map((option, index) => (
          <button
            key={index}
            id={`${id}-option-${index}`}
            type="button"
            role="radio"
            aria-checked={choice.kind === 'option' && choice.index === index}
            className="rk-choice"
            onClick={() => onChoose({ kind: 'option', index })}
          >
            <span className="rk-choice__label">
              {option.label}
              {question.recommended === index && <span className="rk-choice__badge">{t('questions.recommended')}</span>}
            </span>
            {option.detail && <span className="rk-choice__detail">{option.detail}</span>}
          </button>
        ))}
        {hasOptions && (
          <button
            id={`${id}-other`}
            type="button"
            role="radio"
            aria-checked={choice.kind === 'other'}
            className="rk-choice"
            onClick={() => onChoose({ kind: 'other', text: typed })}
          >
            <span className="rk-choice__label">{t('questions.other')}</span>
          </button>
        )}
        {!hasOptions && field}
        {/* A free-text question set to unknown gets its field back through this choice. */}
        {!hasOptions && choice.kind === 'unknown' && (
          <button id={`${id}-other`} type="button" role="radio" aria-checked={false} className="rk-choice" onClick={() => onChoose({ kind: 'other', text: typed })}>
            <span className="rk-choice__label">{t('questions.otherPlaceholder')}</span>
          </button>
        )}
        <button
          id={`${id}-unknown`}
          type="button"
          role="radio"
          aria-checked={choice.kind === 'unknown'}
          className="rk-choice rk-choice--quiet"
          onClick={() => onChoose(UNKNOWN)}
        >
          <span className="rk-choice__label">{t('questions.unknown')}</span>
        </button>
      </div>
      {hasOptions && field}
      {question.if_unknown && <p className="rk-question__fallback">{t('questions.ifUnknown', { text: question.if_unknown })}</p>}
    </li>
  );
}

/**
 * Every closed round with its answers, rounds in ascending order; nothing while there is none.
 * Rounds that could not be read are told here once the job no longer runs (while it runs, the
 * open round's place tells it).
 */
export function QuestionHistory({ job }: { job: JobRef }) {
  const { t } = useTranslation();
  const read = useJobQuestions(job.id);
  const rounds = read.data;
  const unread = job.status === 'running' ? null : failedRead(read);
  const stale = job.status === 'running' ? null : staleRead(read);
  if (unread) {
    return (
      <section id="job-questions-history" className="rk-panel">
        <h3 className="rk-panel__title">{t('questions.history')}</h3>
        <ReadFailed id="job-questions-history-failed" read={unread} />
      </section>
    );
  }
  const closed = (rounds ?? []).filter((round) => round.status !== 'open').sort((a, b) => a.round - b.round);
  if (closed.length === 0) return stale && <ReadStale id="job-questions-history-stale" read={stale} />;
  return (
    <section id="job-questions-history" className="rk-panel">
      <h3 className="rk-panel__title">{t('questions.history')}</h3>
      {stale && <ReadStale id="job-questions-history-stale" read={stale} />}
      <dl className="rk-answers">
        {closed.flatMap((round) => {
          const answers = answersOf(round);
          const fallback = round.status === 'expired' ? t('questions.expired') : t('questions.unknown');
          return questionsOf(round).map((question, index) => (
            <div key={`${round.id}-${index}`}>
              <dt>{question.question}</dt>
              <dd>{round.status === 'cancelled' ? t('questions.cancelled') : answerText(question, answers.get(question.key), fallback)}</dd>
            </div>
          ));
        })}
      </dl>
    </section>
  );
}
