import { defineCustomElement, IxSelect as Element } from '@siemens/ix/components/ix-select.js';
import type { IxSelect as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxSelect = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-select',
  elementClass: Element,
  events: { onValueChange: 'valueChange', onInputChange: 'inputChange', onAddItem: 'addItem', onIxBlur: 'ixBlur' },
  defineCustomElement,
});
