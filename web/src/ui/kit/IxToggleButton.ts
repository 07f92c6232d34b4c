import { defineCustomElement, IxToggleButton as Element } from '@siemens/ix/components/ix-toggle-button.js';
import type { IxToggleButton as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxToggleButton = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-toggle-button',
  elementClass: Element,
  events: { onPressedChange: 'pressedChange' },
  defineCustomElement,
});
