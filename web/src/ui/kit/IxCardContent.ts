import { defineCustomElement, IxCardContent as Element } from '@siemens/ix/components/ix-card-content.js';
import type { IxCardContent as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxCardContent = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-card-content',
  elementClass: Element,
  events: {},
  defineCustomElement,
});
