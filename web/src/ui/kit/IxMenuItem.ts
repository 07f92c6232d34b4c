import { defineCustomElement, IxMenuItem as Element } from '@siemens/ix/components/ix-menu-item.js';
import type { IxMenuItem as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxMenuItem = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-menu-item',
  elementClass: Element,
  events: {},
  defineCustomElement,
});
