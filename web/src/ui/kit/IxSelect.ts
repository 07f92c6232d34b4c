import { defineCustomElement, IxSelect as Element } from '@siemens/ix/components/ix-select.js';
import type { IxSelect as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxSelect = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-select',
  elementClass: Element,
  events: { onValueChange: 'valueChange', onInputChange: 'inputChange', onAddItem: 'addItem', onIxBlur: 'ixBlur' },
  defineCustomElement,
  texts: { i18nPlaceholder: 'kit.selectPlaceholder', i18nPlaceholderEditable: 'kit.selectPlaceholderEditable', i18nSelectListHeader: 'kit.selectListHeader', i18nNoMatches: 'kit.noMatches', i18nAllSelected: 'kit.allSelected', i18nMoreItems: 'kit.moreItems', i18nRemoveSelectedItem: 'kit.remove' },
});
