import { IxTooltip } from './kit';
import { useId, type ReactNode } from 'react';

/** Its children with the kit's tooltip on hover and focus. */
export function WithTooltip({ text, children, className }: { text: string; children: ReactNode; className?: string }) {
  const id = useId();
  return (
    <>
      <span className={className} data-rk-tip={id}>
        {children}
      </span>
      <IxTooltip for={`[data-rk-tip="${id}"]`}>{text}</IxTooltip>
    </>
  );
}
