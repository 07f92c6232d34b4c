import { defineCustomElement, IxDivider as Element } from '@siemens/ix/components/ix-divider.js';
import type { IxDivider as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxDivider = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-divider',
  elementClass: Element,
  events: {},
  defineCustomElement,
});
