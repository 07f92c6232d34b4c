import { IxButton, IxInput, IxModal, IxModalContent, IxModalFooter, IxModalHeader } from '../../ui/kit';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { fieldValue } from '../../ui/fieldValue';
import { animateModalClose, animateModalOpen } from '../../ui/motion';
import { formatMoney, targetPlan, type TargetProblem } from '../money';
import type { Item, Quote } from '../records';

export interface TargetDialogProps {
  quote: Quote;
  items: readonly Item[];
  vatRate: number;
  onApply: (prices: { item: number; price: number }[]) => void;
  onClose: () => void;
}

type KitModal = HTMLIxModalElement;

const PROBLEM_KEYS: Record<TargetProblem, string> = {
  incomplete: 'quoteEditor.targetBlocked',
  noVat: 'quoteEditor.noVat',
  notNumber: 'quoteEditor.notNumber',
  notPositive: 'quoteEditor.targetNotPositive',
  zeroPrice: 'quoteEditor.targetZeroPrice',
  unusable: 'quoteEditor.unusable',
};

const percent = (margin: number | null) => (margin === null ? '—' : `${(margin * 100).toFixed(1)}%`);

/** Spreads a typed total including VAT over the items' unit prices. */
export function TargetDialog({ quote, items, vatRate, onApply, onClose }: TargetDialogProps) {
  const { t } = useTranslation();
  const modalRef = useRef<KitModal>(null);
  const inputRef = useRef<HTMLIxInputElement>(null);
  const [typed, setTyped] = useState('');
  const applied = useRef(false);
  const plan = targetPlan(quote, items, vatRate, typed);

  useEffect(() => {
    const modal = modalRef.current;
    if (!modal) return;
    void modal.showModal().then(() => {
      void animateModalOpen(modal);
      void inputRef.current?.focusInput();
    });
  }, []);

  const close = async (apply: boolean) => {
    if (applied.current) return;
    applied.current = true;
    const modal = modalRef.current;
    if (modal) {
      await animateModalClose(modal);
      await modal.closeModal(apply);
    }
    if (apply && plan.prices) onApply(plan.rows.map((row, i) => ({ item: row.item, price: plan.prices![i]! })));
    else onClose();
  };

  const invalid = plan.problem ? t(PROBLEM_KEYS[plan.problem]) : undefined;
  const info = !plan.problem && plan.prices && !plan.exact && plan.total !== null ? t('quoteEditor.nearest', { value: formatMoney(plan.total) }) : undefined;

  return (
    <IxModal
      ref={modalRef}
      id="qe-target-dialog"
      size="600"
      centered
      disableAnimation
      beforeDismiss={async () => {
        if (modalRef.current) await animateModalClose(modalRef.current);
        return true;
      }}
      onDialogDismiss={() => {
        if (!applied.current) {
          applied.current = true;
          onClose();
        }
      }}
    >
      <IxModalHeader hideClose>{t('quoteEditor.target')}</IxModalHeader>
      <IxModalContent>
        <p className="rk-qe-target__help">{t('quoteEditor.targetHelp')}</p>
        <IxInput
          ref={inputRef}
          id="qe-target-total"
          label={t('quoteEditor.targetTotal')}
          value={typed}
          helperText={t('quoteEditor.targetCurrent', { total: formatMoney(quote.totals.incl_tax) })}
          invalidText={invalid}
          infoText={info}
          className={invalid ? 'ix-invalid' : info ? 'ix-info' : undefined}
          onValueChange={(event) => setTyped(fieldValue(event))}
          onKeyDown={(event) => {
            if (event.key === 'Enter' && plan.prices) void close(true);
          }}
        />
        <table id="qe-target-preview" className="rk-table rk-qe-target__preview">
          <thead>
            <tr>
              <th>#</th>
              <th>{t('quoteEditor.targetItem')}</th>
              <th className="rk-num">{t('quoteEditor.targetPriceNow')}</th>
              <th className="rk-num">{t('quoteEditor.targetPriceNew')}</th>
              <th className="rk-num">{t('quoteEditor.margin')}</th>
            </tr>
          </thead>
          <tbody>
            {plan.rows.map((row) => (
              <tr key={row.item}>
                <td>{row.item + 1}</td>
                <td>{items[row.item]?.name ?? ''}</td>
                <td className="rk-num">{formatMoney(row.now)}</td>
                <td className="rk-num">{row.price === null ? '—' : formatMoney(row.price)}</td>
                <td className="rk-num">{percent(row.margin)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </IxModalContent>
      <IxModalFooter>
        <IxButton id="qe-target-cancel" variant="subtle-primary" onClick={() => void close(false)}>
          {t('common.cancel')}
        </IxButton>
        <IxButton id="qe-target-apply" disabled={!plan.prices} onClick={() => void close(true)}>
          {t('quoteEditor.targetApply')}
        </IxButton>
      </IxModalFooter>
    </IxModal>
  );
}
