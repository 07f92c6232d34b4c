import { defineCustomElement, IxApplicationHeader as Element } from '@siemens/ix/components/ix-application-header.js';
import type { IxApplicationHeader as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxApplicationHeader = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-application-header',
  elementClass: Element,
  events: { onMenuToggle: 'menuToggle', onOpenAppSwitch: 'openAppSwitch' },
  defineCustomElement,
  texts: { i18nExpand: 'kit.expand', i18nCollapse: 'kit.collapse' },
});
