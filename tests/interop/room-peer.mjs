// A room member on the official JavaScript client, driven over stdin and reporting on stdout,
// one JSON object per line, so that a test of another client can meet it in a room.
//   node room-peer.mjs <backend url> <anon key> <room code>
// stdout: {"type":"subscribed"}, {"type":"presence","states":[...]}, {"type":"broadcast","message":{...}}
// stdin:  {"send": {...}} sends a "wumpets_event" broadcast; {"track": {...}} tracks; "quit" leaves.
import { createClient } from '@supabase/supabase-js';
import { createInterface } from 'node:readline';
import WebSocket from 'ws';

const [url, key, code] = process.argv.slice(2);
const report = (object) => process.stdout.write(`${JSON.stringify(object)}\n`);

const supabase = createClient(url, key, {
  auth: { persistSession: false, autoRefreshToken: false },
  realtime: { transport: WebSocket },
});
const channel = supabase.channel(`room:${code.toUpperCase()}`, { config: { broadcast: { self: false }, presence: { key: '' } } });
channel.on('presence', { event: 'sync' }, () => report({ type: 'presence', states: Object.values(channel.presenceState()).flat() }));
channel.on('broadcast', { event: 'wumpets_event' }, (message) => report({ type: 'broadcast', message }));
channel.subscribe(async (status, error) => {
  if (status === 'SUBSCRIBED') {
    await channel.track({ id: 'js-peer', name: 'JS Peer', skin: 'cat' });
    report({ type: 'subscribed' });
  } else if (status !== 'CLOSED') {
    report({ type: 'error', status, message: String(error) });
  }
});

createInterface({ input: process.stdin }).on('line', async (line) => {
  if (line.trim() === 'quit') {
    await supabase.removeAllChannels();
    process.exit(0);
  }
  const command = JSON.parse(line);
  if (command.send) await channel.send({ type: 'broadcast', event: 'wumpets_event', payload: command.send });
  if (command.track) await channel.track(command.track);
});
