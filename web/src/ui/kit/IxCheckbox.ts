import { defineCustomElement, IxCheckbox as Element } from '@siemens/ix/components/ix-checkbox.js';
import type { IxCheckbox as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxCheckbox = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-checkbox',
  elementClass: Element,
  events: { onCheckedChange: 'checkedChange', onValueChange: 'valueChange', onIxBlur: 'ixBlur' },
  defineCustomElement,
});
