import { defineCustomElement, IxKeyValueList as Element } from '@siemens/ix/components/ix-key-value-list.js';
import type { IxKeyValueList as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxKeyValueList = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-key-value-list',
  elementClass: Element,
  events: {},
  defineCustomElement,
});
