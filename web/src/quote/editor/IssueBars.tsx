import { IxMessageBar } from '../../ui/kit';
import { useTranslation } from 'react-i18next';
import { issueText } from '../files';
import type { PreviewIssue } from '../records';

export interface IssueBarsProps {
  errors: readonly PreviewIssue[];
  warnings: readonly PreviewIssue[];
  onJump: (issue: PreviewIssue) => void;
}

/** The preview's errors and warnings; an issue that has a place is a button that shows it. */
export function IssueBars({ errors, warnings, onJump }: IssueBarsProps) {
  const { t, i18n } = useTranslation();
  const list = (issues: readonly PreviewIssue[]) => (
    <ul className="rk-qe-issues">
      {issues.map((issue, i) => {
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
  );
  return (
    <>
      {errors.length > 0 && (
        <IxMessageBar id="quote-editor-errors" type="alarm" persistent>
          <div>{t('quoteEditor.errors')}</div>
          {list(errors)}
        </IxMessageBar>
      )}
      {warnings.length > 0 && (
        <IxMessageBar id="quote-editor-warnings" type="warning" persistent>
          <div>{t('quoteEditor.warnings')}</div>
          {list(warnings)}
        </IxMessageBar>
      )}
    </>
  );
}
