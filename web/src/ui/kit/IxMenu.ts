import { defineCustomElement, IxMenu as Element } from '@siemens/ix/components/ix-menu.js';
import type { IxMenu as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxMenu = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-menu',
  elementClass: Element,
  events: { onExpandChange: 'expandChange', onMapExpandChange: 'mapExpandChange', onOpenAppSwitch: 'openAppSwitch', onOpenSettings: 'openSettings', onOpenAbout: 'openAbout' },
  defineCustomElement,
});
