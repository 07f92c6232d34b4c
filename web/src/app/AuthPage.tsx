import {
  IxButton,
  IxCard,
  IxCardContent,
  IxIcon,
  IxInput,
  IxMessageBar,
  IxTooltip,
  IxTypography,
} from '../ui/kit';
import { iconConnected, iconDocument, iconGlobe, iconRocket } from '@siemens/ix-icons/icons';
import type { TFunction } from 'i18next';
import { useAtomValue } from 'jotai';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { LANGUAGE_NAMES, type Language } from '../i18n/languages';
import { InvalidInviteError, signInAtom, signUpAtom } from '../state/auth';
import { fieldValue } from '../ui/fieldValue';
import { errorText, isUnreachable } from '../ui/format';

type Mode = 'sign-in' | 'sign-up';

/** The language the switch offers: the one the page is not in. */
export function otherLanguage(language: string): Language {
  return language.startsWith('zh') ? 'en' : 'zh-CN';
}

/**
 * A message of the page as its string-table key, with the backend's own text where it names the
 * cause, so that it is translated when shown and follows a change of language.
 */
type PageMessage = { key: string; cause?: string } | { cause: string };

function messageText(t: TFunction, message: PageMessage): string {
  if (!('key' in message)) return message.cause;
  return message.cause === undefined ? t(message.key) : `${t(message.key)} (${message.cause})`;
}

function signInError(error: unknown): PageMessage {
  if (isUnreachable(error)) return { key: 'network.unreachable' };
  const text = errorText(error);
  return text.toLowerCase().includes('invalid login credentials') ? { key: 'auth.invalidCredentials' } : { cause: text };
}

function signUpError(error: unknown): PageMessage {
  if (isUnreachable(error)) return { key: 'network.unreachable' };
  return error instanceof InvalidInviteError ? { key: 'auth.inviteInvalid' } : { key: 'auth.signUpFailed', cause: errorText(error) };
}

/** What a visitor without a session sees: sign in, or sign up with an invitation code. */
export function AuthPage() {
  const { t, i18n } = useTranslation();
  const signIn = useAtomValue(signInAtom);
  const signUp = useAtomValue(signUpAtom);

  const [mode, setMode] = useState<Mode>('sign-in');
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [displayName, setDisplayName] = useState('');
  const [inviteCode, setInviteCode] = useState('');
  const [error, setError] = useState<PageMessage | null>(null);
  const [notice, setNotice] = useState<PageMessage | null>(null);

  const busy = signIn.isPending || signUp.isPending;
  const signingUp = mode === 'sign-up';
  const trimmedEmail = email.trim();
  const code = inviteCode.trim().toUpperCase();
  // What a submit needs, shown on its button: a sign-up without its invitation code is not ready.
  const complete = trimmedEmail !== '' && password !== '' && (!signingUp || code !== '');
  const language = otherLanguage(i18n.language);

  const switchMode = (next: Mode) => {
    setMode(next);
    setError(null);
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!complete) return;
    setError(null);
    setNotice(null);
    if (!signingUp) {
      try {
        await signIn.mutateAsync({ email: trimmedEmail, password });
      } catch (failure) {
        setError(signInError(failure));
      }
      return;
    }
    try {
      const answer = await signUp.mutateAsync({ email: trimmedEmail, password, displayName: displayName.trim(), inviteCode: code });
      if (!answer.session) {
        setNotice({ key: 'auth.checkEmail' });
        setMode('sign-in');
      }
    } catch (failure) {
      setError(signUpError(failure));
    }
  };

  return (
    <div className="rk-auth">
      <section className="rk-auth__hero">
        <div className="rk-auth__orb" aria-hidden="true" />
        <div className="rk-brand" style={{ fontSize: '1.25rem', color: 'white' }}>
          <img src="/corvane-logo.svg" alt="Corvane Logo" width={28} height={28} />
          <span>{t('app.fullName')}</span>
        </div>
        <h1>{t('auth.heroTitle')}</h1>
        <p>{t('auth.heroSub')}</p>
        <ul className="rk-auth__features">
          <li className="rk-auth__feature">
            <IxIcon name={iconRocket} size="16" />
            {t('auth.feature1')}
          </li>
          <li className="rk-auth__feature">
            <IxIcon name={iconDocument} size="16" />
            {t('auth.feature2')}
          </li>
          <li className="rk-auth__feature">
            <IxIcon name={iconConnected} size="16" />
            {t('auth.feature3')}
          </li>
        </ul>
        <div className="rk-weak" style={{ fontSize: '0.8125rem' }}>
          {t('app.fullName')} · {t('app.tagline')}
        </div>
      </section>

      <section className="rk-auth__panel">
        <div className="rk-auth__lang">
          <IxButton id="auth-lang-btn" variant="subtle-tertiary" icon={iconGlobe} onClick={() => void i18n.changeLanguage(language)}>
            {LANGUAGE_NAMES[language]}
          </IxButton>
          <IxTooltip for="#auth-lang-btn">Switch Language</IxTooltip>
        </div>

        <IxCard variant="outline" passive className="rk-auth__card">
          <IxCardContent style={{ padding: '2rem' }}>
            <div>
              <IxTypography format="h2" bold>
                {signingUp ? t('auth.signUpTitle') : t('auth.welcome')}
              </IxTypography>
              <IxTypography className="rk-muted">{signingUp ? t('app.tagline') : t('auth.welcomeSub')}</IxTypography>
            </div>

            {error && (
              <IxMessageBar type="alarm" onClosedChange={() => setError(null)}>
                {messageText(t, error)}
              </IxMessageBar>
            )}
            {notice && (
              <IxMessageBar type="success" onClosedChange={() => setNotice(null)}>
                {messageText(t, notice)}
              </IxMessageBar>
            )}

            <form className="rk-stack" noValidate onSubmit={(event) => void submit(event)}>
              {signingUp && (
                <>
                  <IxInput
                    id="auth-invite-code"
                    label={t('auth.inviteCode')}
                    required
                    placeholder={t('auth.inviteCodePlaceholder')}
                    value={inviteCode}
                    onValueChange={(event) => setInviteCode(fieldValue(event))}
                  />
                  <IxInput
                    id="auth-display-name"
                    label={t('auth.displayName')}
                    placeholder={t('auth.displayNamePlaceholder')}
                    value={displayName}
                    onValueChange={(event) => setDisplayName(fieldValue(event))}
                  />
                </>
              )}
              <IxInput
                id="auth-email"
                type="email"
                label={t('auth.email')}
                required
                placeholder="name@example.com"
                value={email}
                onValueChange={(event) => setEmail(fieldValue(event))}
              />
              <IxInput
                id="auth-password"
                type="password"
                label={t('auth.password')}
                required
                placeholder="••••••••"
                value={password}
                onValueChange={(event) => setPassword(fieldValue(event))}
              />
              <IxButton
                id="auth-submit-btn"
                type="submit"
                variant="primary"
                style={{ width: '100%' }}
                loading={busy}
                disabled={busy || !complete}
              >
                {signingUp ? t('auth.createAccount') : t('auth.signIn')}
              </IxButton>
            </form>

            <div className="rk-auth__switch" style={{ textAlign: 'center' }}>
              {signingUp ? (
                <>
                  <span className="rk-muted">{t('auth.haveAccount')}</span>{' '}
                  <button id="auth-to-sign-in" type="button" className="rk-linklike" onClick={() => switchMode('sign-in')}>
                    {t('auth.signIn')}
                  </button>
                </>
              ) : (
                <>
                  <span className="rk-muted">{t('auth.noAccount')}</span>{' '}
                  <button id="auth-to-sign-up" type="button" className="rk-linklike" onClick={() => switchMode('sign-up')}>
                    {t('auth.signUp')}
                  </button>
                </>
              )}
            </div>
          </IxCardContent>
        </IxCard>
      </section>
    </div>
  );
}
