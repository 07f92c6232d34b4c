import { defineCustomElement, IxTooltip as Element } from '@siemens/ix/components/ix-tooltip.js';
import type { IxTooltip as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxTooltip = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-tooltip',
  elementClass: Element,
  events: {},
  defineCustomElement,
});
