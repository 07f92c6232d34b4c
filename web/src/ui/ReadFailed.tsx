import { useTranslation } from 'react-i18next';
import { errorText, isUnreachable } from './format';
import { IxEmptyState } from './kit';

/**
 * In place of what a read would have shown: a backend that could not be reached says so (it
 * is not the data that is missing), any other failure gives its reason; both with a retry.
 */
export function ReadFailed({ id, error, onRetry }: { id?: string; error: unknown; onRetry: () => void }) {
  const { t } = useTranslation();
  const unreachable = isUnreachable(error);
  return (
    <IxEmptyState
      id={id}
      className="rk-empty"
      header={unreachable ? t('network.unreachable') : t('common.error')}
      subHeader={unreachable ? t('network.unreachableHint') : errorText(error)}
      action={t('common.retry')}
      onActionClick={onRetry}
    />
  );
}
