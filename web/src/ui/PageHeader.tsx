import { IxContentHeader } from './kit';
import type { ReactNode } from 'react';

export interface PageHeaderProps {
  title: string;
  subtitle?: string;
  /** On the right side. */
  actions?: ReactNode;
  /** Next to the title, vertically centred. */
  headerSlot?: ReactNode;
  hasBackButton?: boolean;
  onBackButtonClick?: () => void;
}

export function PageHeader({ title, subtitle, actions, headerSlot, hasBackButton = false, onBackButtonClick }: PageHeaderProps) {
  return (
    <IxContentHeader
      className="rk-content-header"
      style={{ width: '100%', marginBottom: '1.5rem' }}
      headerTitle={title}
      headerSubtitle={subtitle}
      hasBackButton={hasBackButton}
      onBackButtonClick={onBackButtonClick}
    >
      {headerSlot && (
        <div slot="header" style={{ display: 'flex', alignItems: 'center' }}>
          {headerSlot}
        </div>
      )}
      {actions}
    </IxContentHeader>
  );
}
