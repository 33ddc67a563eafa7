// The official JavaScript client, unchanged, against our backend: REST, the edge function and
// realtime rooms (vsn 2.0.0, binary broadcasts).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createClient } from '@supabase/supabase-js';
import WebSocket from 'ws';
import { startBackend } from './backend.mjs';

let backend;
const clients = [];

before(async () => {
  backend = await startBackend();
});

after(async () => {
  for (const client of clients) await client.removeAllChannels();
  backend.stop();
});

function newClient() {
  const client = createClient(backend.url, backend.anonKey, {
    auth: { persistSession: false, autoRefreshToken: false },
    realtime: { transport: WebSocket },
  });
  clients.push(client);
  return client;
}

function until(condition, what, timeoutMs = 5000) {
  return new Promise((resolve, reject) => {
    const started = Date.now();
    const poll = setInterval(() => {
      if (condition()) {
        clearInterval(poll);
        resolve();
      } else if (Date.now() - started > timeoutMs) {
        clearInterval(poll);
        reject(new Error(`timed out waiting for ${what}`));
      }
    }, 10);
  });
}

function subscribe(channel) {
  return new Promise((resolve, reject) => {
    channel.subscribe((status, error) => {
      if (status === 'SUBSCRIBED') resolve();
      else if (status !== 'CLOSED') reject(error ?? new Error(status));
    });
  });
}

test('reads the active catalogue and one row by id', async () => {
  const supabase = newClient();
  const active = await supabase.from('skins').select('*').eq('is_active', true);
  assert.equal(active.error, null);
  assert.ok(active.data.length >= 19);
  assert.ok(active.data.every((row) => row.is_active === true && Object.keys(row).length === 11));

  const one = await supabase.from('skins').select('*').eq('id', 'Bonk_tier_1');
  assert.equal(one.error, null);
  assert.equal(one.data.length, 1);
  assert.equal(one.data[0].lootbox_eligible, false);

  const none = await supabase.from('skins').select('*').eq('id', 'nothing-here');
  assert.deepEqual(none.data, []);
});

test('redeems a bonk code once through functions.invoke', async () => {
  const supabase = newClient();
  const code = backend.admin('codes', 'add', '--tier', '2');
  const first = await supabase.functions.invoke('redeem-bonk-code', { body: { code } });
  assert.equal(first.error, null);
  assert.deepEqual(first.data, { success: true, tier: 2 });

  const second = await supabase.functions.invoke('redeem-bonk-code', { body: { code } });
  assert.ok(second.error, 'a second redemption fails');
  assert.deepEqual(await second.error.context.json(), { success: false, error: 'Code already redeemed' });
});

test('two clients in one room see presence and broadcasts, self excluded', { timeout: 20000 }, async () => {
  const alice = newClient();
  const bob = newClient();
  const options = { config: { broadcast: { self: false, ack: false }, presence: { key: '' } } };
  const roomA = alice.channel('room:TEST', options);
  const roomB = bob.channel('room:TEST', options);
  const bobSees = () => Object.values(roomB.presenceState()).flat();

  const events = { bobJoins: [], bobLeaves: [], bobSyncs: 0, bobTaps: [], aliceTaps: [] };
  roomB.on('presence', { event: 'sync' }, () => events.bobSyncs++);
  roomB.on('presence', { event: 'join' }, ({ newPresences }) => events.bobJoins.push(...newPresences));
  roomB.on('presence', { event: 'leave' }, ({ leftPresences }) => events.bobLeaves.push(...leftPresences));
  roomB.on('broadcast', { event: 'wumpets_event' }, (message) => events.bobTaps.push(message));
  roomA.on('broadcast', { event: 'wumpets_event' }, (message) => events.aliceTaps.push(message));
  roomA.on('presence', { event: 'sync' }, () => {});

  await subscribe(roomA);
  await subscribe(roomB);
  assert.equal(await roomA.track({ id: 'alice', name: 'Alice', skin: 'cat' }), 'ok');
  await until(() => events.bobJoins.some((p) => p.id === 'alice'), 'Alice to join');
  assert.ok(events.bobSyncs > 0);
  const state = Object.values(roomB.presenceState()).flat();
  assert.ok(state.some((p) => p.id === 'alice' && p.skin === 'cat'));

  // A skin change re-tracks: Alice stays in the room, once, with the new skin.
  await roomA.track({ id: 'alice', name: 'Alice', skin: 'tiger' });
  await until(() => bobSees().some((p) => p.skin === 'tiger'), 'the new skin');
  assert.deepEqual(bobSees().map((p) => [p.id, p.skin]), [['alice', 'tiger']]);

  assert.equal(await roomA.send({ type: 'broadcast', event: 'wumpets_event', payload: { playerId: 'alice', event: 'tap_left' } }), 'ok');
  await until(() => events.bobTaps.length === 1, 'the tap');
  assert.deepEqual(events.bobTaps[0].payload, { playerId: 'alice', event: 'tap_left' });
  assert.equal(events.bobTaps[0].event, 'wumpets_event');
  await new Promise((resolve) => setTimeout(resolve, 200));
  assert.equal(events.aliceTaps.length, 0, 'self: false keeps a tap from its sender');

  await alice.removeChannel(roomA);
  await until(() => events.bobLeaves.some((p) => p.id === 'alice'), 'Alice to leave');
  assert.deepEqual(roomB.presenceState(), {});
});
