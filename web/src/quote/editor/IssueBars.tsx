import { IxMessageBar } from '../../ui/kit';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { issueText } from '../files';
import type { PreviewIssue } from '../records';

export interface IssueBarsProps {
  errors: readonly PreviewIssue[];
  warnings: readonly PreviewIssue[];
  onJump: (issue: PreviewIssue) => void;
}

/** How many issues a bar shows before it folds the rest into a count. */
export const ISSUES_SHOWN = 3;

interface IssueListProps {
  issues: readonly PreviewIssue[];
  onJump: (issue: PreviewIssue) => void;
}

/**
 * A bar's issues: the first few and how many more, or all of them in a list of bounded height,
 * so a long list never pushes the document out of view. An issue that has a place is a button
 * that shows it.
 */
function IssueList({ issues, onJump }: IssueListProps) {
  const { t, i18n } = useTranslation();
  const [all, setAll] = useState(false);
  const folds = issues.length > ISSUES_SHOWN;
  const shown = folds && !all ? issues.slice(0, ISSUES_SHOWN) : issues;
  return (
    <>
      <ul className={folds && all ? 'rk-qe-issues rk-qe-issues--all' : 'rk-qe-issues'}>
        {shown.map((issue, i) => {
          const text = issueText(issue, i18n.language);
          return (
            <li key={i} className="rk-qe-issue">
              {issue.path || issue.item !== null ? (
                <button type="button" className="rk-link-button" onClick={() => onJump(issue)}>
                  {text}
                </button>
              ) : (
                text
              )}
            </li>
          );
        })}
      </ul>
      {folds && (
        <button type="button" className="rk-link-button rk-qe-issues__more" aria-expanded={all} onClick={() => setAll((open) => !open)}>
          {all ? t('quoteEditor.issuesFewer') : t('quoteEditor.issuesMore', { count: issues.length - ISSUES_SHOWN })}
        </button>
      )}
    </>
  );
}

/** The preview's errors and warnings. */
export function IssueBars({ errors, warnings, onJump }: IssueBarsProps) {
  const { t } = useTranslation();
  return (
    <>
      {errors.length > 0 && (
        <IxMessageBar id="quote-editor-errors" type="alarm" persistent>
          <div>{t('quoteEditor.errors')}</div>
          <IssueList issues={errors} onJump={onJump} />
        </IxMessageBar>
      )}
      {warnings.length > 0 && (
        <IxMessageBar id="quote-editor-warnings" type="warning" persistent>
          <div>{t('quoteEditor.warnings')}</div>
          <IssueList issues={warnings} onJump={onJump} />
        </IxMessageBar>
      )}
    </>
  );
}
