import { defineCustomElement, IxNumberInput as Element } from '@siemens/ix/components/ix-number-input.js';
import type { IxNumberInput as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxNumberInput = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-number-input',
  elementClass: Element,
  events: { onValueChange: 'valueChange', onValidityStateChange: 'validityStateChange', onIxBlur: 'ixBlur', onIxChange: 'ixChange' },
  defineCustomElement,
});
