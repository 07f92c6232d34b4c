import { IxButton, IxInput, IxMessageBar, IxSpinner, IxTypography } from '../ui/kit';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { fieldValue } from '../ui/fieldValue';
import { openExternal } from '../platform/desktop';
import { engineName } from '../data/jobModel';
import type { Worker, WorkerLogin } from '../data/records';
import { failureText } from '../ui/format';
import { CommandLine } from './CommandLine';
import { useSlowHint } from './useSlowHint';
import { useWorkerRequest } from './useWorkerRequest';
import { cancelWorkerLogin, fetchWorkerLogin, requestWorkerLogin, sendWorkerLoginInput } from './workerCalls';
import { LOGIN_CODE_MAX, findDeviceCodes, findLoginLinks } from './workersPageModel';
import { markBidiControls } from '../ui/outsideText';

/** The workers list is read again this long after a sign-in succeeded. */
const REFETCH_AFTER_LOGIN_MS = 5_000;

const loginCalls = { fetch: fetchWorkerLogin, cancel: cancelWorkerLogin, refetchAfterSuccessMs: REFETCH_AFTER_LOGIN_MS };

/** Signs an engine in on one of the user's workers: the worker runs the sign-in, the page relays it. */
export function EngineLoginPanel({ worker, engine, onClose }: { worker: Worker; engine: string; onClose: () => void }) {
  const { t } = useTranslation();
  const panel = useRef<HTMLDivElement>(null);
  const [loginId, setLoginId] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [code, setCode] = useState('');
  const [sending, setSending] = useState(false);
  const [sent, setSent] = useState(false);
  // Each start counts up; a login that answers for an older start (closed or retried) is cancelled.
  const attempt = useRef(0);
  const login = useWorkerRequest<WorkerLogin>(loginId, loginCalls);
  const { slow, restart: restartSlowHint } = useSlowHint();

  const start = useCallback(() => {
    const mine = ++attempt.current;
    setLoginId(null);
    setError(null);
    setCode('');
    setSent(false);
    restartSlowHint();
    requestWorkerLogin(worker.id, engine).then(
      (id) => {
        if (attempt.current === mine) setLoginId(id);
        else cancelWorkerLogin(id).catch(() => undefined);
      },
      (failure: unknown) => {
        if (attempt.current === mine) setError(failureText(failure));
      },
    );
  }, [worker.id, engine, restartSlowHint]);

  useEffect(() => {
    start();
    panel.current?.scrollIntoView?.({ block: 'nearest' });
    return () => void ++attempt.current;
  }, [start]);

  const send = async () => {
    setSending(true);
    try {
      await sendWorkerLoginInput(loginId!, code.trim());
      setCode('');
      setSent(true);
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setSending(false);
    }
  };

  const status = login.row?.status ?? 'requested';
  const output = login.row?.output ?? '';
  const name = engineName(engine);
  const waiting = loginId ? login.pending : !error;
  const links = findLoginLinks(output);
  const codes = findDeviceCodes(output);
  const readError = login.readError ? failureText(login.readError) : null;

  return (
    <div id="engine-login-panel" ref={panel} className="rk-panel rk-engine-login">
      <IxTypography format="h4" className="rk-panel__title">
        {t('workers.login.title', { engine: name, worker: markBidiControls(worker.name) })}
      </IxTypography>
      <IxTypography className="rk-muted">{t('workers.login.intro', { engine: name })}</IxTypography>
      {(error ?? readError) && (
        <IxMessageBar type="alarm" persistent>
          {error ?? readError}
        </IxMessageBar>
      )}

      <div id="engine-login-status" className="rk-stack">
        {waiting && status === 'requested' && (
          <div className="rk-engine-login__waiting rk-row">
            <IxSpinner size="small" />
            <span>{t('workers.login.waiting')}</span>
            {slow && <span className="rk-muted">{t('workers.login.slow')}</span>}
          </div>
        )}
        {status === 'running' && (
          <>
            <IxTypography format="label">{t('workers.login.step1')}</IxTypography>
            {links.length === 0 && (
              <div className="rk-engine-login__waiting rk-row">
                <IxSpinner size="small" />
                <span>{t('workers.login.waitingLink')}</span>
              </div>
            )}
            {links.map((link, index) => {
              const last = index === links.length - 1;
              return (
                <div key={link} className="rk-engine-login__link rk-row">
                  <IxButton id={last ? 'engine-login-open' : undefined} variant={last ? 'primary' : 'secondary'} onClick={() => void openExternal(link)}>
                    {t('workers.login.open')}
                  </IxButton>
                  <CommandLine id={`engine-login-link-${index}`} text={link} />
                </div>
              );
            })}
            {codes.map((deviceCode, index) => (
              <div key={deviceCode} className="rk-engine-login__code">
                <span>{t('workers.login.deviceCode')}</span>
                <CommandLine id={index === 0 ? 'engine-login-device-code' : `engine-login-device-code-${index}`} text={deviceCode} />
              </div>
            ))}
            <IxTypography format="label">{t('workers.login.step2')}</IxTypography>
            <div className="rk-row">
              <IxInput
                id="engine-login-code"
                className="rk-grow"
                placeholder={t('workers.login.codePlaceholder')}
                maxLength={LOGIN_CODE_MAX}
                value={code}
                onValueChange={(event) => setCode(fieldValue(event).slice(0, LOGIN_CODE_MAX))}
              />
              <IxButton id="engine-login-send" loading={sending} disabled={sending || code.trim() === ''} onClick={() => void send()}>
                {t('workers.login.send')}
              </IxButton>
            </div>
            {sent && <span className="rk-muted">{t('workers.login.sent')}</span>}
          </>
        )}
        {status === 'succeeded' && (
          <IxMessageBar type="success" persistent>
            {t('workers.login.succeeded', { engine: name })}
          </IxMessageBar>
        )}
        {status === 'failed' && (
          <IxMessageBar type="alarm" persistent>
            {t('workers.login.failed', { error: login.row?.error ?? '' })}
          </IxMessageBar>
        )}
        {status === 'cancelled' && (
          <IxMessageBar type="info" persistent>
            {t('workers.login.cancelled')}
          </IxMessageBar>
        )}
      </div>

      {output !== '' && (
        <details className="rk-engine-login__output" open={status !== 'succeeded'}>
          <summary>{t('workers.login.output')}</summary>
          <pre id="engine-login-output" className="rk-pre">
            {output}
          </pre>
        </details>
      )}

      <div className="rk-engine-login__actions rk-row">
        {waiting ? (
          <IxButton id="engine-login-cancel" variant="secondary" onClick={onClose}>
            {t('common.cancel')}
          </IxButton>
        ) : (
          <>
            {status !== 'succeeded' && (
              <IxButton id="engine-login-retry" variant="secondary" onClick={start}>
                {t('workers.login.retry')}
              </IxButton>
            )}
            <IxButton id="engine-login-close" variant="secondary" onClick={onClose}>
              {t('common.close')}
            </IxButton>
          </>
        )}
      </div>
    </div>
  );
}
