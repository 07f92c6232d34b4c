import { defineCustomElement, IxKeyValue as Element } from '@siemens/ix/components/ix-key-value.js';
import type { IxKeyValue as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxKeyValue = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-key-value',
  elementClass: Element,
  events: {},
  defineCustomElement,
});
