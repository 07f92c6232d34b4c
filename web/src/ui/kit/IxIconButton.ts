import { defineCustomElement, IxIconButton as Element } from '@siemens/ix/components/ix-icon-button.js';
import type { IxIconButton as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxIconButton = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-icon-button',
  elementClass: Element,
  events: {},
  defineCustomElement,
});
