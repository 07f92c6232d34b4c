import { IxButton, IxIcon, IxPill, IxProgressIndicator } from '../ui/kit';
import { iconChevronDownSmall, iconChevronRightSmall } from '@siemens/ix-icons/icons';
import { useAtomValue } from 'jotai';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { engineName } from '../data/jobModel';
import type { EngineStatus, UsageLimit, Worker, WorkerAccount } from '../data/records';
import { formatDateTime, formatRelativeTime } from '../ui/format';
import { WithTooltip } from '../ui/WithTooltip';
import { accountLine, barValue, shownEngines, topLimit, usageTone, useLimitLabel } from './usage';
import { accountKey, engineStatusOf } from './workerModel';
import { workerAccountsAtom } from './workersAtoms';

/** An action on one engine that the mounting page offers, when its test lets it. */
export interface EngineAction {
  can: (engine: string) => boolean;
  start: (engine: string) => void;
}

export interface EngineUsageProps {
  worker: Worker;
  /** One engine only; else all the worker's engines. */
  only?: string | null;
  /** Collapsible rows (the workers page) in place of cards. */
  rows?: boolean;
  onSignIn?: EngineAction;
  onApiKey?: EngineAction;
}

interface EngineView {
  id: string;
  engine: string;
  status: EngineStatus | undefined;
  account: WorkerAccount | undefined;
}

const signedOut = (status: EngineStatus | undefined) => status?.subscription?.kind === 'none';

/** The plan an engine runs on, with the account as tooltip. */
export function PlanBadge({ status, account }: { status: EngineStatus | undefined; account: WorkerAccount | undefined }) {
  const { t } = useTranslation();
  const line = accountLine(account);
  if (signedOut(status)) {
    return (
      <IxPill className="rk-usage__plan" variant="warning" outline tooltipText={line || false}>
        {t('workers.loggedOut')}
      </IxPill>
    );
  }
  return (
    <IxPill className="rk-usage__plan" variant="neutral" outline tooltipText={line || false}>
      {status?.subscription?.label || t('workers.notReported')}
    </IxPill>
  );
}

function LimitBar({ limit }: { limit: UsageLimit }) {
  const { t } = useTranslation();
  const label = useLimitLabel()(limit);
  return (
    <div className="rk-usage__limit">
      <div className="rk-usage__limit-head">
        <span className="rk-usage__limit-label">{label}</span>
        <span className="rk-usage__percent">{Math.round(limit.used_percent)}%</span>
      </div>
      <IxProgressIndicator size="sm" min={0} max={100} value={barValue(limit.used_percent)} status={usageTone(limit.used_percent)} />
      {limit.resets_at && (
        <WithTooltip className="rk-usage__resets" text={formatDateTime(limit.resets_at)}>
          {t('workers.limitResets', { when: formatRelativeTime(limit.resets_at) })}
        </WithTooltip>
      )}
    </div>
  );
}

/** The account, the limits (or why there are none) and when the worker last checked them. */
export function UsageDetails({ id, status, account }: { id: string; status: EngineStatus | undefined; account: WorkerAccount | undefined }) {
  const { t } = useTranslation();
  const line = accountLine(account);
  const limits = status?.limits;
  let body;
  if (signedOut(status)) body = <p className="rk-usage__empty">{t('workers.loggedOutHint')}</p>;
  else if (limits && limits.length > 0) body = limits.map((limit, index) => <LimitBar key={`${limit.id}-${index}`} limit={limit} />);
  else if (status?.subscription?.kind === 'api_key' && limits) body = <p className="rk-usage__empty">{t('workers.billedPerUse')}</p>;
  else body = <p className="rk-usage__empty">{t(status ? 'workers.limitsNotReported' : 'workers.usageUnknown')}</p>;
  return (
    <div id={`${id}-details`} className="rk-usage__details">
      {line && <div className="rk-usage__account">{line}</div>}
      {body}
      {status && <div className="rk-usage__checked">{t('workers.usageChecked', { when: formatRelativeTime(status.checked_at) })}</div>}
    </div>
  );
}

function EngineUsageCard({ view }: { view: EngineView }) {
  return (
    <div id={view.id} className={`rk-usage${signedOut(view.status) ? ' rk-usage--logged-out' : ''}`}>
      <div className="rk-usage__head">
        <span className="rk-usage__engine">{engineName(view.engine)}</span>
        <PlanBadge status={view.status} account={view.account} />
      </div>
      <UsageDetails id={view.id} status={view.status} account={view.account} />
    </div>
  );
}

function EngineUsageRow({ view, startsOpen, onSignIn, onApiKey }: { view: EngineView; startsOpen: boolean; onSignIn?: EngineAction; onApiKey?: EngineAction }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(startsOpen);
  const { engine, status } = view;
  const name = engineName(engine);
  const out = signedOut(status);
  const top = topLimit(status?.limits ?? []);
  const limitLabel = useLimitLabel();
  return (
    <div id={view.id} className={`rk-usage rk-usage--row${out ? ' rk-usage--logged-out' : ''}`}>
      <div className="rk-usage__row-head">
        <button type="button" className="rk-usage__toggle" aria-expanded={open} onClick={() => setOpen(!open)}>
          <IxIcon name={open ? iconChevronDownSmall : iconChevronRightSmall} size="16" />
          <span className="rk-usage__engine">{name}</span>
          <PlanBadge status={status} account={view.account} />
        </button>
        <div className="rk-usage__actions">
          {onSignIn?.can(engine) && (
            <WithTooltip text={t('workers.login.buttonTitle', { engine: name })}>
              <IxButton
                id={`${view.id}-sign-in`}
                className="rk-usage__sign-in"
                variant={out ? 'primary' : 'tertiary'}
                onClick={() => onSignIn.start(engine)}
              >
                {t(out ? 'workers.login.button' : 'workers.login.buttonAgain')}
              </IxButton>
            </WithTooltip>
          )}
          {onApiKey?.can(engine) && (
            <WithTooltip text={t('workers.apiKey.buttonTitle', { engine: name })}>
              <IxButton id={`${view.id}-api-key`} variant="tertiary" onClick={() => onApiKey.start(engine)}>
                {t('workers.apiKey.button')}
              </IxButton>
            </WithTooltip>
          )}
        </div>
      </div>
      {open ? (
        <UsageDetails id={view.id} status={status} account={view.account} />
      ) : (
        top && (
          <div className="rk-usage__summary">
            <IxProgressIndicator
              className="rk-usage__summary-bar"
              size="xs"
              min={0}
              max={100}
              value={barValue(top.used_percent)}
              status={usageTone(top.used_percent)}
            />
            <WithTooltip className="rk-usage__summary-text" text={limitLabel(top)}>
              {t('workers.topLimit', { label: limitLabel(top), percent: Math.round(top.used_percent) })}
            </WithTooltip>
          </div>
        )
      )}
    </div>
  );
}

/** A worker's engines with their plan, account and usage limits, as cards or as rows. */
export function EngineUsage({ worker, only, rows = false, onSignIn, onApiKey }: EngineUsageProps) {
  const accounts = useAtomValue(workerAccountsAtom).data;
  const views: EngineView[] = shownEngines(worker, only).map((engine) => ({
    id: `worker-usage-${worker.id}-${engine}`,
    engine,
    status: engineStatusOf(worker, engine),
    account: accounts?.[accountKey(worker.id, engine)],
  }));
  return (
    <div className={`rk-engines${rows ? ' rk-engines--rows' : ''}`}>
      {views.map((view) =>
        rows ? (
          <EngineUsageRow key={view.engine} view={view} startsOpen={worker.engines.length === 1} onSignIn={onSignIn} onApiKey={onApiKey} />
        ) : (
          <EngineUsageCard key={view.engine} view={view} />
        ),
      )}
    </div>
  );
}
