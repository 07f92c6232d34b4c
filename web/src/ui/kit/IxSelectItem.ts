import { defineCustomElement, IxSelectItem as Element } from '@siemens/ix/components/ix-select-item.js';
import type { IxSelectItem as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxSelectItem = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-select-item',
  elementClass: Element,
  events: { onItemClick: 'itemClick' },
  defineCustomElement,
});
