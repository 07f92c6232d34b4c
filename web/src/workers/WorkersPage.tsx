import { IxButton, IxMessageBar, IxTypography } from '../ui/kit';
import { iconAdd, iconRefresh } from '@siemens/ix-icons/icons';
import { useAtomValue } from 'jotai';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { Worker } from '../data/records';
import { isAdminAtom, userIdAtom } from '../state/session';
import { confirmDialog } from '../ui/confirmDialog';
import { failureText } from '../ui/format';
import { PageHeader } from '../ui/PageHeader';
import { failedRead, ReadFailed, ReadStale, staleRead } from '../ui/ReadFailed';
import { useRefresh } from '../ui/useRefresh';
import { AddWorkerPanel } from './AddWorkerPanel';
import { ApiKeyPanel } from './ApiKeyPanel';
import { EngineLoginPanel } from './EngineLoginPanel';
import { WorkerCard } from './WorkerCard';
import { removeWorker } from './workerCalls';
import { canSignInEngine, canUseApiKey, workerStatusOf } from './workerModel';
import { workerAccountsAtom, workersAtom } from './workersAtoms';
import { groupWorkers, sortWorkers } from './workersPageModel';
import { markBidiControls } from '../ui/outsideText';

interface EngineTarget {
  workerId: string;
  engine: string;
}

export function WorkersPage() {
  const { t } = useTranslation();
  const workersQuery = useAtomValue(workersAtom);
  // The engines' accounts are drawn on the workers' cards: their read is the page's too.
  const accountsQuery = useAtomValue(workerAccountsAtom);
  const userId = useAtomValue(userIdAtom);
  const isAdmin = useAtomValue(isAdminAtom);
  const { refreshing, refresh } = useRefresh(workersQuery.refetch);
  const [adding, setAdding] = useState(false);
  const [signIn, setSignIn] = useState<EngineTarget | null>(null);
  const [keyTarget, setKeyTarget] = useState<EngineTarget | null>(null);
  const [error, setError] = useState<string | null>(null);

  const workers = workersQuery.data ?? [];
  const failed = failedRead(workersQuery, accountsQuery);
  const stale = staleRead(workersQuery, accountsQuery);
  const byId = new Map(workers.map((worker) => [worker.id, worker]));
  const now = Date.now();
  const online = workers.filter((worker) => workerStatusOf(worker, now) !== 'offline').length;
  const busy = workers.filter((worker) => workerStatusOf(worker, now) === 'busy').length;
  const groups = groupWorkers(sortWorkers(workers, now), userId, isAdmin);
  const signInWorker = signIn ? byId.get(signIn.workerId) : undefined;
  const keyWorker = keyTarget ? byId.get(keyTarget.workerId) : undefined;

  const remove = async (worker: Worker) => {
    const confirmed = await confirmDialog(t('workers.removeTitle', { name: markBidiControls(worker.name) }), t('workers.removeMessage'), t('workers.remove'), t('common.cancel'));
    if (!confirmed) return;
    try {
      await removeWorker(worker.id);
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      void workersQuery.refetch();
    }
  };

  const actionsFor = (worker: Worker) => ({
    onSignIn: {
      can: (engine: string) => canSignInEngine(worker, engine),
      start: (engine: string) => {
        setKeyTarget(null);
        setSignIn({ workerId: worker.id, engine });
      },
    },
    onApiKey: {
      can: (engine: string) => canUseApiKey(worker, engine),
      start: (engine: string) => {
        setSignIn(null);
        setKeyTarget({ workerId: worker.id, engine });
      },
    },
  });

  return (
    <div className="rk-page">
      <PageHeader
        title={t('workers.title')}
        subtitle={workers.length ? t('workers.summary', { online, busy, total: workers.length }) : t('workers.subtitle')}
        actions={
          <div className="rk-row">
            <IxButton id="workers-add-btn" icon={iconAdd} disabled={adding} onClick={() => setAdding(true)}>
              {t('workers.add.button')}
            </IxButton>
            <IxButton id="workers-refresh-btn" variant="secondary" icon={iconRefresh} loading={refreshing} onClick={() => void refresh()}>
              {t('jobs.refresh')}
            </IxButton>
          </div>
        }
      />
      <div className="rk-stack">
        {adding && <AddWorkerPanel onClose={() => setAdding(false)} />}
        {signIn && signInWorker && (
          <EngineLoginPanel key={`${signIn.workerId}:${signIn.engine}`} worker={signInWorker} engine={signIn.engine} onClose={() => setSignIn(null)} />
        )}
        {keyTarget && keyWorker && (
          <ApiKeyPanel key={`${keyTarget.workerId}:${keyTarget.engine}`} worker={keyWorker} engine={keyTarget.engine} onClose={() => setKeyTarget(null)} />
        )}
        {error && (
          <IxMessageBar id="workers-error" type="alarm" onClosedChange={() => setError(null)}>
            {error}
          </IxMessageBar>
        )}
        {failed && <ReadFailed id="workers-read-failed" read={failed} />}
        {stale && <ReadStale id="workers-read-stale" read={stale} />}
        {groups.length === 0 && workersQuery.data !== undefined && (
          <div className="rk-empty">
            <IxTypography format="h4">{t('workers.empty')}</IxTypography>
            <IxTypography className="rk-muted">{t('workers.emptySub')}</IxTypography>
          </div>
        )}
        {groups.map((group) => (
          <section key={group.name} id={`workers-${group.name}`} className="rk-worker-group">
            <IxTypography format="h4" className="rk-worker-group__title">
              {t(`workers.groups.${group.name}`, { count: group.workers.length })}
            </IxTypography>
            <div className="rk-workers">
              {group.workers.map((worker) => {
                const mine = worker.owner_id === userId;
                return (
                  <WorkerCard
                    key={worker.id}
                    worker={worker}
                    mine={mine}
                    canRemove={mine || isAdmin}
                    onRemove={(target) => void remove(target)}
                    {...(mine ? actionsFor(worker) : {})}
                  />
                );
              })}
            </div>
          </section>
        ))}
      </div>
    </div>
  );
}
