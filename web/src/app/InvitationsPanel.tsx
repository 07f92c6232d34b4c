import { IxButton, IxIconButton, IxInput, IxPill, IxSelect, IxSelectItem } from '../ui/kit';
import { iconCancel, iconCopy } from '@siemens/ix-icons/icons';
import { useAtomValue } from 'jotai';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import type { Invitation } from '../data/records';
import { formatDate, formatDateTime } from '../ui/format';
import { showErrorToast, showSuccessToast } from '../ui/toast';
import { failedRead, ReadFailed, ReadStale, staleRead } from '../ui/ReadFailed';
import { WithTooltip } from '../ui/WithTooltip';
import { fieldValue } from '../ui/fieldValue';
import { createInvitationAtom, invitationsAtom, revokeInvitationAtom } from './invitations';
import { INVITATION_STATE_LOOK, INVITE_NOTE_MAX, invitationState } from './inviteCodes';
import { SettingsPanel } from './SettingRow';

const USES = ['1', '5', '20'];
const VALIDITIES = ['7', '30', 'never'];
const NEVER = 'never';

/** The administrators' invitation codes: a form that makes one, and the list of all codes. */
export function InvitationsPanel() {
  const { t } = useTranslation();
  const invitations = useAtomValue(invitationsAtom);
  const create = useAtomValue(createInvitationAtom);
  const [note, setNote] = useState('');
  const [uses, setUses] = useState('1');
  const [validity, setValidity] = useState('7');

  const copy = async (code: string) => {
    try {
      await navigator.clipboard.writeText(code);
      showSuccessToast(t('invites.copied', { code }));
    } catch (error) {
      showErrorToast(t('common.error'), error);
    }
  };

  const submit = async (event?: FormEvent) => {
    event?.preventDefault();
    if (create.isPending) return;
    let code: string;
    try {
      code = await create.mutateAsync({
        note,
        maxUses: Number.parseInt(uses, 10),
        validDays: validity === NEVER ? null : Number.parseInt(validity, 10),
      });
    } catch (error) {
      showErrorToast(t('common.error'), error);
      return;
    }
    setNote('');
    await copy(code);
  };

  const rows = invitations.data;
  const failed = failedRead(invitations);
  const stale = staleRead(invitations);
  return (
    <SettingsPanel title={t('invites.title')} id="settings-invitations">
      <p className="rk-weak">{t('invites.help')}</p>
      <form className="rk-invite-form" noValidate onSubmit={(event) => void submit(event)}>
        <div className="rk-invite-form__field rk-invite-form__note">
          <IxInput
            id="invite-note"
            label={t('invites.note')}
            placeholder={t('invites.notePlaceholder')}
            maxLength={INVITE_NOTE_MAX}
            value={note}
            onValueChange={(event) => setNote(fieldValue(event).slice(0, INVITE_NOTE_MAX))}
          />
        </div>
        <div className="rk-invite-form__field">
          <IxSelect id="invite-uses" label={t('invites.uses')} value={uses} onValueChange={(event) => setUses(fieldValue(event) || '1')}>
            {USES.map((count) => (
              <IxSelectItem key={count} value={count} label={t('invites.usesN', { count: Number(count) })} />
            ))}
          </IxSelect>
        </div>
        <div className="rk-invite-form__field">
          <IxSelect
            id="invite-validity"
            label={t('invites.validity')}
            value={validity}
            onValueChange={(event) => setValidity(fieldValue(event) || '7')}
          >
            {VALIDITIES.map((days) => (
              <IxSelectItem key={days} value={days} label={days === NEVER ? t('invites.never') : t('invites.days', { count: Number(days) })} />
            ))}
          </IxSelect>
        </div>
        <IxButton id="invite-create" variant="primary" loading={create.isPending} disabled={create.isPending} onClick={() => void submit()}>
          {t('invites.create')}
        </IxButton>
      </form>
      {stale && <ReadStale id="invite-list-stale" read={stale} />}
      {failed ? (
        <ReadFailed id="invite-list-failed" read={failed} />
      ) : !rows ? (
        <p className="rk-weak">{t('common.loading')}</p>
      ) : rows.length === 0 ? (
        <p className="rk-weak">{t('invites.empty')}</p>
      ) : (
        <InvitationTable invitations={rows} onCopy={copy} />
      )}
    </SettingsPanel>
  );
}

function InvitationTable({ invitations, onCopy }: { invitations: Invitation[]; onCopy: (code: string) => Promise<void> }) {
  const { t } = useTranslation();
  const revoke = useAtomValue(revokeInvitationAtom);
  const revokeCode = (code: string) =>
    revoke.mutateAsync(code).catch((error: unknown) => showErrorToast(t('common.error'), error));
  const now = Date.now();
  return (
    <div className="rk-table-scroll">
      <table id="invite-list" className="ix-table ix-table-striped rk-table rk-invite-table">
        <thead>
          <tr>
            <th className="rk-invite-table__code">{t('invites.code')}</th>
            <th>{t('invites.note')}</th>
            <th className="rk-invite-table__num">{t('invites.used')}</th>
            <th className="rk-invite-table__date">{t('invites.expires')}</th>
            <th className="rk-invite-table__state">{t('invites.state')}</th>
            <th className="rk-invite-table__actions">
              <span className="rk-sr-only">{t('invites.actions')}</span>
            </th>
          </tr>
        </thead>
        <tbody>
          {invitations.map((invitation) => {
            const state = invitationState(invitation, now);
            const look = INVITATION_STATE_LOOK[state];
            const active = state === 'active';
            const copyLabel = `${t('invites.copy')} ${invitation.code}`;
            const revokeLabel = `${t('invites.revoke')} ${invitation.code}`;
            return (
              <tr key={invitation.code} data-code={invitation.code} className={active ? 'rk-invite' : 'rk-invite rk-invite--muted'}>
                <td>
                  <code className="rk-invite__code">{invitation.code}</code>
                </td>
                <td>
                  {invitation.note ? (
                    <WithTooltip text={invitation.note} className="rk-ellipsis rk-invite__note">
                      {invitation.note}
                    </WithTooltip>
                  ) : (
                    '—'
                  )}
                </td>
                <td className="rk-num">{`${invitation.uses} / ${invitation.max_uses}`}</td>
                <td>
                  {invitation.expires_at ? (
                    <WithTooltip text={formatDateTime(invitation.expires_at)}>{formatDate(invitation.expires_at)}</WithTooltip>
                  ) : (
                    t('invites.never')
                  )}
                </td>
                <td>
                  <IxPill variant={look.variant} outline={look.outline}>
                    {t(`invites.states.${state}`)}
                  </IxPill>
                </td>
                <td className="rk-invite-table__actions">
                  <IxIconButton
                    variant="subtle-tertiary"
                    icon={iconCopy}
                    title={t('invites.copy')}
                    aria-label={copyLabel}
                    onClick={() => void onCopy(invitation.code)}
                  />
                  {active ? (
                    <IxIconButton
                      variant="subtle-tertiary"
                      icon={iconCancel}
                      title={t('invites.revoke')}
                      aria-label={revokeLabel}
                      onClick={() => void revokeCode(invitation.code)}
                    />
                  ) : (
                    // Keeps the column's place, so the copy buttons line up; nobody can see, reach or press it.
                    <span className="rk-invite__slot" aria-hidden="true" inert>
                      <IxIconButton variant="subtle-tertiary" icon={iconCancel} title={t('invites.revoke')} aria-label={revokeLabel} disabled />
                    </span>
                  )}
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}
