import { defineCustomElement, IxCard as Element } from '@siemens/ix/components/ix-card.js';
import type { IxCard as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxCard = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-card',
  elementClass: Element,
  events: {},
  defineCustomElement,
});
