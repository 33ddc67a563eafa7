// A hostile realtime server for the client's benchmark: it answers joins and heartbeats like any
// other, then floods every joined socket in the mode given: "broadcasts" (taps from ids not in the
// room, as fast as the socket takes them), "pings" (pings without end, never reading the answers)
// "big" (messages just under the client's bound of 2 MiB, back to back) or "members" (500 members
// joining at once, and leaving again, every half second). Prints "listening on PORT".
import { WebSocketServer } from 'ws';

const mode = process.argv[2] ?? 'broadcasts';
const server = new WebSocketServer({ host: '127.0.0.1', port: 0, perMessageDeflate: false, maxPayload: 1 << 20 });

function flood(socket, topic) {
  const tap = JSON.stringify({ topic, event: 'broadcast', ref: null, join_ref: null,
    payload: { type: 'broadcast', event: 'wumpets_event', payload: { playerId: 'ghost', playerName: 'Ghost', skin: 'cat', event: 'tap_left' } } });
  const big = mode === 'big' ? JSON.stringify({ topic, event: 'broadcast', ref: null, join_ref: null,
    payload: { type: 'broadcast', event: 'blob', payload: { data: 'x'.repeat(2 * 1024 * 1024 - 4096) } } }) : '';
  const step = () => {
    if (socket.readyState !== socket.OPEN) return;
    // What the kernel takes; the rest waits for the socket to drain, so the flood runs at the
    // client's own speed.
    for (let i = 0; i < 256 && socket.bufferedAmount < (4 << 20); ++i) {
      if (mode === 'pings') socket.ping('p');
      else if (mode === 'big') { socket.send(big); break; }
      else socket.send(tap);
    }
    setImmediate(step);
  };
  if (mode === 'pings') socket._socket.pause(); // nothing the client sends is read from here on
  if (mode === 'members') return crowd(socket, topic);
  step();
}

function crowd(socket, topic) {
  let round = 0;
  const entries = () => Object.fromEntries(Array.from({ length: 500 }, (_, i) => [`key-${round}-${i}`,
    { metas: [{ phx_ref: `ref-${round}-${i}`, id: `member-${round}-${i}`, name: `Member ${i}`, skin: 'cat' }] }]));
  const diff = (joins, leaves) => socket.send(JSON.stringify({ topic, event: 'presence_diff', ref: null, join_ref: null, payload: { joins, leaves } }));
  const timer = setInterval(() => {
    if (socket.readyState !== socket.OPEN) return clearInterval(timer);
    const previous = entries();
    ++round;
    diff(entries(), round > 1 ? previous : {});
  }, 500);
}

server.on('connection', (socket) => {
  socket.on('message', (data) => {
    let message;
    try { message = JSON.parse(data); } catch { return; }
    if (message.event === 'phx_join' || message.event === 'heartbeat') {
      socket.send(JSON.stringify({ topic: message.topic, event: 'phx_reply', ref: message.ref, join_ref: message.join_ref ?? null,
        payload: { status: 'ok', response: {} } }));
      if (message.event === 'phx_join') flood(socket, message.topic);
    }
  });
});
server.on('listening', () => console.log(`listening on ${server.address().port}`));
