import { IxButton, IxInput, IxMessageBar, IxSpinner, IxTypography } from '../ui/kit';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { fieldValue } from '../ui/fieldValue';
import { engineName } from '../data/jobModel';
import type { EngineAuthAction, Worker, WorkerAuthRequest } from '../data/records';
import { failureText } from '../ui/format';
import { WithTooltip } from '../ui/WithTooltip';
import { checkApiKey, sealApiKey, workerFingerprint, type SealedKey } from './keySealing';
import { useSlowHint } from './useSlowHint';
import { useWorkerRequest } from './useWorkerRequest';
import { cancelEngineAuthRequest, fetchEngineAuthRequest, requestEngineAuth } from './workerCalls';
import { engineStatusOf, keyRelayOf } from './workerModel';
import { markBidiControls } from '../ui/outsideText';

/** The workers list is read again this long after a key change, to show the engine's new state. */
const REFETCH_AFTER_CHANGE_MS = 3_000;

const requestCalls = { fetch: fetchEngineAuthRequest, cancel: cancelEngineAuthRequest, refetchAfterSuccessMs: REFETCH_AFTER_CHANGE_MS };

/**
 * What an engine runs on (its subscription or an API key) and the key itself. The key is sealed
 * here to the worker's public key; the field is cleared once it is sealed and nothing keeps it.
 */
export function ApiKeyPanel({ worker, engine, onClose }: { worker: Worker; engine: string; onClose: () => void }) {
  const { t } = useTranslation();
  const panel = useRef<HTMLDivElement>(null);
  const relay = keyRelayOf(worker);
  const auth = engineStatusOf(worker, engine)?.auth ?? null;
  // Tagged with the key it was computed from: a former key's fingerprint never shows beside a new key.
  const [fingerprint, setFingerprint] = useState<{ of: string; text: string } | null>(null);
  const [key, setKey] = useState('');
  const [invalid, setInvalid] = useState(false);
  const [sending, setSending] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [requestId, setRequestId] = useState<string | null>(null);
  const request = useWorkerRequest<WorkerAuthRequest>(requestId, requestCalls);
  const { slow, restart: restartSlowHint } = useSlowHint();
  // A request whose id arrives after the panel closed is cancelled: the user left it.
  const open = useRef(true);
  useEffect(() => {
    open.current = true;
    return () => void (open.current = false);
  }, []);

  const publicKey = relay?.public_key;
  useEffect(() => {
    panel.current?.scrollIntoView?.({ block: 'nearest' });
    if (!publicKey) return;
    let current = true;
    workerFingerprint(publicKey).then(
      (text) => current && setFingerprint({ of: publicKey, text }),
      () => current && setFingerprint(null),
    );
    return () => void (current = false);
  }, [publicKey]);

  /** Sends an action; `seal` seals the typed key first, with every action already disabled. */
  const send = async (action: EngineAuthAction, seal?: () => Promise<SealedKey>) => {
    setError(null);
    setRequestId(null);
    setSending(true);
    try {
      const sealed = seal ? await seal() : null;
      restartSlowHint();
      const id = await requestEngineAuth(worker.id, engine, action, sealed);
      if (open.current) setRequestId(id);
      else cancelEngineAuthRequest(id).catch(() => undefined);
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setSending(false);
    }
  };

  const save = () => {
    const checked = checkApiKey(key);
    if (!checked || !relay) {
      setInvalid(true);
      return;
    }
    setInvalid(false);
    void send('set_key', async () => {
      const sealed = await sealApiKey(relay.public_key, worker.id, engine, checked);
      setKey('');
      return sealed;
    });
  };

  const busy = sending || request.pending;
  const status = request.row?.status;
  const name = engineName(engine);
  const readError = request.readError ? failureText(request.readError) : null;
  const useButton = (use: 'subscription' | 'api_key', id: string, label: string, disabled: boolean) => (
    <IxButton
      id={id}
      variant={auth?.use === use ? 'primary' : 'secondary'}
      aria-pressed={auth?.use === use}
      disabled={busy || disabled}
      onClick={() => void send(use === 'api_key' ? 'use_api_key' : 'use_subscription')}
    >
      {label}
    </IxButton>
  );

  return (
    <div id="engine-key-panel" ref={panel} className="rk-panel rk-engine-key">
      <IxTypography format="h4" className="rk-panel__title">
        {t('workers.apiKey.title', { engine: name, worker: markBidiControls(worker.name) })}
      </IxTypography>
      <IxTypography className="rk-muted">{t('workers.apiKey.intro', { engine: name })}</IxTypography>
      {(error ?? readError) && (
        <IxMessageBar type="alarm" persistent>
          {error ?? readError}
        </IxMessageBar>
      )}

      {relay && (
        <div className="rk-engine-key__row">
          <span className="rk-engine-key__label">{t('workers.apiKey.fingerprint')}</span>
          <code id="engine-key-fingerprint" className="rk-engine-key__fingerprint rk-mono">
            {fingerprint && fingerprint.of === publicKey ? fingerprint.text : ''}
          </code>
          <span className="rk-engine-key__hint rk-weak">{t('workers.apiKey.fingerprintHint')}</span>
        </div>
      )}

      <div className="rk-run-on">
        <span className="rk-run-on__title">{t('workers.apiKey.runsOn')}</span>
        <div className="rk-row">
          {useButton('subscription', 'engine-key-use-subscription', t('workers.apiKey.subscription'), false)}
          {auth?.key_set ? (
            useButton('api_key', 'engine-key-use-api-key', t('workers.apiKey.apiKey'), false)
          ) : (
            <WithTooltip text={t('workers.apiKey.noKeyYet')} className="rk-why">
              {useButton('api_key', 'engine-key-use-api-key', t('workers.apiKey.apiKey'), true)}
            </WithTooltip>
          )}
        </div>
        {!auth?.use && <span className="rk-muted">{t('workers.apiKey.notChosen')}</span>}
      </div>

      <div className="rk-engine-key__row rk-row">
        <IxInput
          id="engine-key-input"
          className="rk-grow"
          type="password"
          label={t('workers.apiKey.keyLabel')}
          placeholder={t('workers.apiKey.keyPlaceholder')}
          value={key}
          onValueChange={(event) => {
            setKey(fieldValue(event));
            setInvalid(false);
          }}
        />
        <IxButton id="engine-key-save" disabled={busy || key === ''} onClick={save}>
          {t('workers.apiKey.save')}
        </IxButton>
        {auth?.key_set && (
          <IxButton id="engine-key-remove" variant="secondary" disabled={busy} onClick={() => void send('remove_key')}>
            {t('workers.apiKey.remove')}
          </IxButton>
        )}
      </div>
      {invalid && (
        <IxMessageBar type="alarm" persistent>
          {t('workers.apiKey.invalidKey')}
        </IxMessageBar>
      )}
      {auth?.key_set && <span className="rk-muted">{t('workers.apiKey.keyStored')}</span>}

      {requestId && (
        <div id="engine-key-status">
          {request.pending && (
            <div className="rk-row">
              <IxSpinner size="small" />
              <span>{t('workers.apiKey.waiting')}</span>
              {slow && status !== 'running' && <span className="rk-muted">{t('workers.apiKey.slow')}</span>}
            </div>
          )}
          {status === 'succeeded' && (
            <IxMessageBar id="engine-key-done" type="success" persistent>
              {t('workers.apiKey.saved')}
            </IxMessageBar>
          )}
          {status === 'failed' && (
            <IxMessageBar type="alarm" persistent>
              {t('workers.apiKey.failed', { error: request.row?.error ?? '' })}
            </IxMessageBar>
          )}
          {status === 'cancelled' && (
            <IxMessageBar type="info" persistent>
              {t('workers.apiKey.cancelled')}
            </IxMessageBar>
          )}
        </div>
      )}

      <div className="rk-row">
        <IxButton id="engine-key-close" variant="secondary" onClick={onClose}>
          {t('common.close')}
        </IxButton>
      </div>
    </div>
  );
}
