import { defineCustomElement, IxProgressIndicator as Element } from '@siemens/ix/components/ix-progress-indicator.js';
import type { IxProgressIndicator as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxProgressIndicator = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-progress-indicator',
  elementClass: Element,
  events: {},
  defineCustomElement,
});
