import { createClient } from '@supabase/supabase-js';
import { expect, test } from 'vitest';
import { WebSocket } from 'ws';
import { publicBucketUrl } from './manifests';

// The address is built without the backend client, so it must stay the one the client builds.
test.each([
  ['a bare origin', 'http://127.0.0.1:54421'],
  ['a trailing slash', 'https://backend.example.test/'],
  ['spaces around it', ' https://backend.example.test '],
  ['a path of its own', 'https://example.test/project/'],
])('the public bucket address with %s is the backend client\'s', (_name, backendUrl) => {
  const client = createClient(backendUrl, 'sb_publishable_test', {
    auth: { persistSession: false, autoRefreshToken: false },
    realtime: { transport: WebSocket as never },
  });
  const fromClient = client.storage.from('app-updates').getPublicUrl('').data.publicUrl.replace(/\/+$/, '');
  expect(publicBucketUrl(backendUrl, 'app-updates')).toBe(fromClient);
});
