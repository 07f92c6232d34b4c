// Every component of the program's kit modules, drawn with no texts passed, in Chinese: the test
// reads the texts each one shows of its own.
import '@siemens/ix/dist/siemens-ix/siemens-ix.css';
import { createElement, type ElementType } from 'react';
import { createRoot } from 'react-dom/client';
import { translator } from '../../../src/i18n/translator';
import * as kit from '../../../src/ui/kit';

const { IxApplicationContext, IxIcon: _icon, showMessage: _message, showToast: _toast, ...components } = kit;

await translator.changeLanguage('zh-CN');
createRoot(document.getElementById('root')!).render(
  <IxApplicationContext>
    {Object.entries(components).map(([name, component]) => createElement(component as ElementType, { key: name, id: name }))}
    {/* The states in which some show more of their own: an empty editable select, a disabled upload. */}
    <kit.IxSelect id="IxSelect-editable" editable />
    <kit.IxUpload id="IxUpload-disabled" disabled />
  </IxApplicationContext>,
);
// Once the elements have drawn their first frame.
requestAnimationFrame(() => setTimeout(() => (document.body.dataset.ready = 'true'), 200));
