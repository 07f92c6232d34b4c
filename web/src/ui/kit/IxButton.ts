import { defineCustomElement, IxButton as Element } from '@siemens/ix/components/ix-button.js';
import type { IxButton as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxButton = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-button',
  elementClass: Element,
  events: {},
  defineCustomElement,
});
