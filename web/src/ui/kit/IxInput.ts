import { defineCustomElement, IxInput as Element } from '@siemens/ix/components/ix-input.js';
import type { IxInput as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxInput = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-input',
  elementClass: Element,
  events: { onValueChange: 'valueChange', onValidityStateChange: 'validityStateChange', onIxBlur: 'ixBlur', onIxChange: 'ixChange' },
  defineCustomElement,
});
