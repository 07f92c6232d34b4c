import { defineCustomElement, IxTypography as Element } from '@siemens/ix/components/ix-typography.js';
import type { IxTypography as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxTypography = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-typography',
  elementClass: Element,
  events: {},
  defineCustomElement,
});
