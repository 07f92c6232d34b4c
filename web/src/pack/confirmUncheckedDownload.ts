// Before a download that matters for cutting: ask while parts are unchecked, or while it is not
// known which are.
import { translator } from '../i18n/translator';
import { confirmDialog } from '../ui/confirmDialog';
import type { PackMarks } from './usePackMarks';

export async function confirmUncheckedDownload(marks: PackMarks | undefined): Promise<boolean> {
  if (!marks || marks.total === 0) return true;
  const t = translator.t.bind(translator);
  const ask = (title: string, message: string) => confirmDialog(title, message, t('pack.mark.downloadAnyway'), t('common.cancel'));
  if (marks.failed) return ask(t('pack.mark.readFailed'), t('pack.mark.unreadHelp'));
  if (marks.pending) return ask(t('pack.mark.reading'), t('pack.mark.readingHelp'));
  const unchecked = marks.total - marks.checked;
  return unchecked === 0 ? true : ask(t('pack.mark.unchecked', { count: unchecked }), t('pack.mark.uncheckedHelp'));
}
