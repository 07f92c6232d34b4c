import { defineCustomElement, IxMessageBar as Element } from '@siemens/ix/components/ix-message-bar.js';
import type { IxMessageBar as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxMessageBar = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-message-bar',
  elementClass: Element,
  events: { onClosedChange: 'closedChange', onCloseAnimationCompleted: 'closeAnimationCompleted' },
  defineCustomElement,
});
