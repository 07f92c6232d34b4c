import { render } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { describe, expect, test } from 'vitest';
import { storeWrapper } from '../../tests/storeWrapper';
import type { Worker } from '../data/records';
import { WorkerCard } from './WorkerCard';

const JOB_ID = '0c9a3e52-7d1b-4f6e-9a2c-5b8d1e4f7a30';

function renderCard(currentJobId: string) {
  const worker: Worker = {
    id: 'w1',
    name: 'bench',
    owner_id: 'u1',
    owner_name: '',
    status: 'busy',
    last_heartbeat_at: new Date().toISOString(),
    engines: [],
    engine_status: {},
    capabilities: {},
    current_job_id: currentJobId,
    version: null,
  };
  const { wrapper: Wrapper } = storeWrapper();
  render(
    <Wrapper>
      <MemoryRouter>
        <WorkerCard worker={worker} mine canRemove={false} onRemove={() => undefined} />
      </MemoryRouter>
    </Wrapper>,
  );
  return document.getElementById('worker-card-w1')!;
}

describe('the current job of a worker card', () => {
  // The worker writes the id; only a job id may become a path of the program.
  test.each([
    ['a job id', JOB_ID, `/jobs/${JOB_ID}`],
    ['a way to another page', '../settings', null],
    ['a job id with a path after it', `${JOB_ID}/../../settings`, null],
  ])('%s: its first 8 characters, a link only for a job id', (_case, id, href) => {
    const card = renderCard(id);
    expect(card.querySelector('dd:last-of-type')?.textContent).toBe(`${id.slice(0, 8)}…`);
    expect(card.querySelector('dd a')?.getAttribute('href') ?? null).toBe(href);
  });
});
