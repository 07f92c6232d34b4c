// The process card of a part, cut out of the cards file: never another part's card.
import { render, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { storeWrapper } from '../../tests/storeWrapper';
import type { JobArtifact } from '../data/records';

const CARDS = [
  '<html><head><style>.tb-id{font-weight:bold}</style></head><body>',
  '<section class="tb-card"><span class="tb-id">P-1</span><p>Card of P-1</p></section>',
  '<section class="tb-card"><span class="tb-id">P-10</span><p>Card of P-10</p><script>window.ran = 1</script></section>',
  '</body></html>',
].join('');

vi.mock('../data/backendClient', () => ({
  backendClient: { storage: { from: () => ({ download: async () => ({ data: new Blob([CARDS]), error: null }) }) } },
}));
const { ProcessCardView } = await import('./ProcessCardView');

const cards: JobArtifact = { id: 'c', job_id: 'j', kind: 'output', name: 'process-cards.html', storage_path: 'j/output/process-cards.html', mime_type: null, size_bytes: 1, created_at: '' };

function show(partId: string, position: number) {
  const { wrapper: Wrapper } = storeWrapper();
  render(
    <Wrapper>
      <ProcessCardView cards={cards} partId={partId} position={position} packIds={new Set(['P-1', 'P-10', 'P-2'])} onOpenFile={() => undefined} />
    </Wrapper>,
  );
}

describe('ProcessCardView', () => {
  it('shows the card with the part\'s id, sanitised', async () => {
    show('P-10', 0);
    await waitFor(() => expect(document.querySelector('.rk-pack-card__wrap')).not.toBeNull());
    const host = [...document.querySelectorAll('.rk-pack-card__doc *')].find((element) => element.shadowRoot);
    expect(host?.shadowRoot?.textContent).toContain('Card of P-10');
    expect(host?.shadowRoot?.querySelector('script')).toBeNull();
  });

  it('says the card is missing rather than show another part\'s card at the position', async () => {
    show('P-2', 1);
    await waitFor(() => expect(document.querySelector('.rk-pack-missing-line')?.textContent).toContain('process-cards.html'));
    expect(document.querySelector('.rk-pack-card__wrap')).toBeNull();
  });
});
