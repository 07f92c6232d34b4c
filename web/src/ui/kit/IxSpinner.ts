import { defineCustomElement, IxSpinner as Element } from '@siemens/ix/components/ix-spinner.js';
import type { IxSpinner as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxSpinner = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-spinner',
  elementClass: Element,
  events: {},
  defineCustomElement,
});
