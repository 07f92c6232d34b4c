// A page with the real UI kit and our motion on it, for the browser tests of the kit pieces.
import '@siemens/ix/dist/siemens-ix/siemens-ix.css';
import { IxApplicationContext, IxButton, IxDropdown, IxDropdownItem } from '@siemens/ix-react';
import { createRoot } from 'react-dom/client';
import { confirmDialog } from '../../../src/ui/confirmDialog';
import { installDropdownMotion } from '../../../src/ui/motion';

declare global {
  interface Window {
    kit: { confirmDialog: typeof confirmDialog };
  }
}

installDropdownMotion();
installDropdownMotion();
window.kit = { confirmDialog };

createRoot(document.getElementById('root')!).render(
  <IxApplicationContext>
    <div style={{ padding: '2rem' }}>
      <IxButton id="menu-trigger">Menu</IxButton>
      <IxDropdown id="menu" trigger="menu-trigger">
        <IxDropdownItem label="First" />
        <IxDropdownItem label="Second" />
      </IxDropdown>
    </div>
  </IxApplicationContext>,
);
