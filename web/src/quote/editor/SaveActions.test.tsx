// The greyed Save says why on the page, not only in a tooltip that needs a resting pointer.
import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { Job } from '../../data/records';
import type { RevisionSave, SaveTask } from './revisionSave';
import { SaveActions, SaveBlockedNote } from './SaveActions';

const job = (id: string, revision_no: number) => ({ id, revision_no }) as Job;

function saveOf(blocker: ReturnType<RevisionSave['blocker']>): RevisionSave {
  return {
    saving: false,
    deleting: false,
    revisionOf: () => 5,
    blocker: () => blocker,
    removableDraft: () => null,
    blockerText: () => 'R3 已不是当前版本（当前是 R4），先把它设为当前再保存',
  } as unknown as RevisionSave;
}

const at: SaveTask = { task: job('r0', 0), versions: [], shown: job('r3', 3) };

describe('SaveActions', () => {
  it.each([
    ['a window behind on the quotation', saveOf({ kind: 'moved', current: job('r4', 4) }), true, 'R3 已不是当前版本（当前是 R4），先把它设为当前再保存'],
    ['a preview that does not price', saveOf(null), false, '报价有误，修正后才能保存'],
  ])('%s: the reason stands under the greyed button', (_case, save, complete, why) => {
    render(
      <>
        <SaveActions save={save} at={at} number="QT-1-R5" complete={complete} dirty onSave={() => undefined} onDiscard={() => undefined} />
        <SaveBlockedNote save={save} at={at} complete={complete} />
      </>,
    );
    expect((document.getElementById('quote-editor-save') as HTMLElement & { disabled?: boolean }).disabled).toBe(true);
    expect(screen.getByRole('note').textContent).toBe(why);
  });

  it('says nothing when the save may go', () => {
    render(<SaveBlockedNote save={saveOf(null)} at={at} complete />);
    expect(document.getElementById('quote-editor-save-why')).toBeNull();
  });
});
