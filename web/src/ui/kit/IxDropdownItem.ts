import { defineCustomElement, IxDropdownItem as Element } from '@siemens/ix/components/ix-dropdown-item.js';
import type { IxDropdownItem as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxDropdownItem = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-dropdown-item',
  elementClass: Element,
  events: {},
  defineCustomElement,
});
