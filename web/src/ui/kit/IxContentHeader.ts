import { defineCustomElement, IxContentHeader as Element } from '@siemens/ix/components/ix-content-header.js';
import type { IxContentHeader as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxContentHeader = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-content-header',
  elementClass: Element,
  events: { onBackButtonClick: 'backButtonClick' },
  defineCustomElement,
});
