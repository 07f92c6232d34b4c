import { defineCustomElement, IxTextarea as Element } from '@siemens/ix/components/ix-textarea.js';
import type { IxTextarea as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxTextarea = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-textarea',
  elementClass: Element,
  events: { onValueChange: 'valueChange', onValidityStateChange: 'validityStateChange', onIxBlur: 'ixBlur', onIxChange: 'ixChange' },
  defineCustomElement,
});
