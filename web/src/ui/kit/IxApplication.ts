import { defineCustomElement, IxApplication as Element } from '@siemens/ix/components/ix-application.js';
import type { IxApplication as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxApplication = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-application',
  elementClass: Element,
  events: {},
  defineCustomElement,
});
