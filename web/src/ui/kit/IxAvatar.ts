import { defineCustomElement, IxAvatar as Element } from '@siemens/ix/components/ix-avatar.js';
import type { IxAvatar as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxAvatar = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-avatar',
  elementClass: Element,
  events: {},
  defineCustomElement,
});
