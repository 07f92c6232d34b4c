import { defineCustomElement, IxToggle as Element } from '@siemens/ix/components/ix-toggle.js';
import type { IxToggle as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxToggle = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-toggle',
  elementClass: Element,
  events: { onCheckedChange: 'checkedChange', onIxBlur: 'ixBlur' },
  defineCustomElement,
  texts: { textOn: 'kit.on', textOff: 'kit.off' },
});
