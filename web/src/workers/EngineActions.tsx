// The engines of a worker card with their sign-in and API-key actions. It takes the props of the
// usage display that shows plans and limits beside the same actions, so the card can mount that
// display in its place once it is part of the program.
import { IxButton } from '@siemens/ix-react';
import { useTranslation } from 'react-i18next';
import { engineName } from '../data/jobModel';
import type { Worker } from '../data/records';
import { isEngineSignedOut } from './workerModel';

export interface EngineAction {
  can: (engine: string) => boolean;
  start: (engine: string) => void;
}

export interface EngineActionsProps {
  worker: Worker;
  rows?: boolean;
  onSignIn?: EngineAction;
  onApiKey?: EngineAction;
}

export function EngineActions({ worker, onSignIn, onApiKey }: EngineActionsProps) {
  const { t } = useTranslation();
  const engines = [...worker.engines].sort((a, b) => Number(isEngineSignedOut(worker, a)) - Number(isEngineSignedOut(worker, b)));
  return (
    <div className="rk-engines rk-engines--rows">
      {engines.map((engine) => {
        const id = `worker-usage-${worker.id}-${engine}`;
        const signedOut = isEngineSignedOut(worker, engine);
        return (
          <div key={engine} id={id} className={`rk-usage rk-usage--row${signedOut ? ' rk-usage--logged-out' : ''}`}>
            <div className="rk-usage__row-head rk-row rk-row--between">
              <span className="rk-usage__engine">{engineName(engine)}</span>
              <span className="rk-usage__actions rk-row">
                {onSignIn?.can(engine) && (
                  <IxButton
                    id={`${id}-sign-in`}
                    className="rk-usage__sign-in"
                    variant={signedOut ? 'primary' : 'subtle-tertiary'}
                    title={t('workers.login.buttonTitle', { engine: engineName(engine) })}
                    onClick={() => onSignIn.start(engine)}
                  >
                    {signedOut ? t('workers.login.button') : t('workers.login.buttonAgain')}
                  </IxButton>
                )}
                {onApiKey?.can(engine) && (
                  <IxButton
                    id={`${id}-api-key`}
                    variant="subtle-tertiary"
                    title={t('workers.apiKey.buttonTitle', { engine: engineName(engine) })}
                    onClick={() => onApiKey.start(engine)}
                  >
                    {t('workers.apiKey.button')}
                  </IxButton>
                )}
              </span>
            </div>
          </div>
        );
      })}
    </div>
  );
}
