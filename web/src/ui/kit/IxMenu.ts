import { defineCustomElement, IxMenu as Element } from '@siemens/ix/components/ix-menu.js';
import type { IxMenu as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxMenu = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-menu',
  elementClass: Element,
  events: { onExpandChange: 'expandChange', onMapExpandChange: 'mapExpandChange', onOpenAppSwitch: 'openAppSwitch', onOpenSettings: 'openSettings', onOpenAbout: 'openAbout' },
  defineCustomElement,
  texts: { i18nAriaLabelMenu: 'kit.menuLabel', i18nNavigationHint: 'kit.menuHint', i18nLegal: 'kit.legal', i18nSettings: 'kit.settings', i18nToggleTheme: 'kit.toggleTheme', i18nExpand: 'kit.expand', i18nCollapse: 'kit.collapse' },
});
