import { defineCustomElement, IxEmptyState as Element } from '@siemens/ix/components/ix-empty-state.js';
import type { IxEmptyState as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxEmptyState = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-empty-state',
  elementClass: Element,
  events: { onActionClick: 'actionClick' },
  defineCustomElement,
});
