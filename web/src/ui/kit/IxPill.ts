import { defineCustomElement, IxPill as Element } from '@siemens/ix/components/ix-pill.js';
import type { IxPill as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxPill = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-pill',
  elementClass: Element,
  events: {},
  defineCustomElement,
});
