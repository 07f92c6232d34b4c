import { IxButton, IxIconButton, IxInput, IxMessageBar, IxSpinner, IxTypography } from '../ui/kit';
import { iconClose, iconOpenExternal } from '@siemens/ix-icons/icons';
import { useQueryClient } from '@tanstack/react-query';
import { useAtomValue } from 'jotai';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { fieldValue } from '../ui/fieldValue';
import { openExternal } from '../platform/desktop';
import { queryKeys } from '../data/queryKeys';
import type { WorkerRegistration } from '../data/records';
import { userIdAtom } from '../state/session';
import { failureText, formatDateTime } from '../ui/format';
import { CommandLine } from './CommandLine';
import { createWorkerRegistration } from './workerCalls';
import { fetchWorkers, workersAtom } from './workersAtoms';
import { REGISTRATION_POLL_MS, RUN_COMMAND, WORKER_NAME_MAX, registerCommand, registerCommandForBackend } from './workersPageModel';

/** The maker's download page for the worker program; a build setting, absent in local builds. */
const MAKER_URL: string = import.meta.env.VITE_MAKER_URL ?? '';
const WORKER_DOWNLOAD_URL = MAKER_URL ? `${MAKER_URL.replace(/#.*$/, '')}#download-worker` : '';

/** A one-time registration code and the command lines that register and run a new worker. */
export function AddWorkerPanel({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const userId = useAtomValue(userIdAtom);
  const workers = useAtomValue(workersAtom).data;
  const [name, setName] = useState('');
  const [creating, setCreating] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [registration, setRegistration] = useState<WorkerRegistration | null>(null);
  const [known, setKnown] = useState<ReadonlySet<string>>(new Set());

  const connected = registration ? workers?.find((worker) => worker.owner_id === userId && !known.has(worker.id)) : undefined;
  const waiting = registration !== null && !connected;

  useEffect(() => {
    if (!waiting) return;
    const timer = setInterval(() => void queryClient.refetchQueries({ queryKey: queryKeys.workers }), REGISTRATION_POLL_MS);
    return () => clearInterval(timer);
  }, [waiting, queryClient]);

  const create = async () => {
    setCreating(true);
    setError(null);
    try {
      // A worker counts as new when it is not among the user's workers of now, so the list must
      // have been read: before it has loaded (or after it failed) it is read here first.
      const current = await queryClient.ensureQueryData({ queryKey: queryKeys.workers, queryFn: fetchWorkers });
      setKnown(new Set(current.filter((worker) => worker.owner_id === userId).map((worker) => worker.id)));
      setRegistration(await createWorkerRegistration(name.trim()));
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setCreating(false);
    }
  };

  return (
    <div id="add-worker-panel" className="rk-panel rk-add-worker">
      <div className="rk-add-worker__head rk-row rk-row--between">
        <IxTypography format="h4">{t('workers.add.title')}</IxTypography>
        <IxIconButton id="add-worker-close" icon={iconClose} variant="subtle-tertiary" aria-label={t('common.close')} onClick={onClose} />
      </div>
      <IxTypography className="rk-muted">{t('workers.add.intro')}</IxTypography>
      {error && (
        <IxMessageBar type="alarm" persistent>
          {error}
        </IxMessageBar>
      )}
      <div className="rk-add-worker__form rk-row">
        <IxInput
          id="add-worker-name"
          className="rk-grow"
          label={t('workers.add.name')}
          placeholder={t('workers.add.namePlaceholder')}
          maxLength={WORKER_NAME_MAX}
          value={name}
          onValueChange={(event) => setName(fieldValue(event).slice(0, WORKER_NAME_MAX))}
        />
        <IxButton id="add-worker-create" loading={creating} disabled={creating} onClick={() => void create()}>
          {t('workers.add.create')}
        </IxButton>
      </div>

      {registration && (
        <ol className="rk-add-worker__steps rk-stack">
          <li>
            <span>{t('workers.add.step1')}</span>
            {WORKER_DOWNLOAD_URL && (
              <IxButton variant="subtle-primary" icon={iconOpenExternal} onClick={() => void openExternal(WORKER_DOWNLOAD_URL)}>
                {t('workers.add.download')}
              </IxButton>
            )}
          </li>
          <li>
            <span>{t('workers.add.step2')}</span>
            <CommandLine id="add-worker-command" text={registerCommand(registration.code)} />
            <span className="rk-add-worker__expiry rk-weak">
              {t('workers.add.expires', { code: registration.code, when: formatDateTime(registration.expires_at) })}
            </span>
            <details className="rk-add-worker__local">
              <summary>{t('workers.add.otherBuild')}</summary>
              <CommandLine id="add-worker-command-full" text={registerCommandForBackend(registration.code)} />
            </details>
          </li>
          <li>
            <span>{t('workers.add.step3')}</span>
            <CommandLine id="add-worker-run" text={RUN_COMMAND} />
          </li>
        </ol>
      )}
      {registration && (
        <div id="add-worker-status" className="rk-add-worker__status">
          {connected ? (
            <IxMessageBar type="success" persistent>
              {t('workers.add.connected', { name: connected.name })}
            </IxMessageBar>
          ) : (
            <div className="rk-row">
              <IxSpinner size="small" />
              <span>{t('workers.add.waiting')}</span>
            </div>
          )}
        </div>
      )}
    </div>
  );
}
