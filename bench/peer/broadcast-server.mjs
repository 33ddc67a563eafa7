// The yardstick for the realtime benchmark: a minimal room relay on the `ws` package that speaks
// just enough of the Phoenix protocol (vsn 1.0.0) for the same load client: joins, heartbeats,
// and broadcasts relayed to every other member of the room. Prints "listening on PORT".
import { WebSocketServer } from 'ws';

const rooms = new Map(); // topic -> Set of sockets
const server = new WebSocketServer({ host: '127.0.0.1', port: 0, perMessageDeflate: false });

function reply(socket, message) {
  socket.send(JSON.stringify({ topic: message.topic, event: 'phx_reply', ref: message.ref, join_ref: message.join_ref ?? null,
    payload: { status: 'ok', response: {} } }));
}

server.on('connection', (socket) => {
  socket._socket.setNoDelay(true);
  const joined = new Set();
  socket.on('message', (data) => {
    let message;
    try { message = JSON.parse(data); } catch { return; }
    if (message.event === 'phx_join') {
      if (!rooms.has(message.topic)) rooms.set(message.topic, new Set());
      rooms.get(message.topic).add(socket);
      joined.add(message.topic);
      reply(socket, message);
    } else if (message.event === 'heartbeat') {
      reply(socket, message);
    } else if (message.event === 'broadcast') {
      const text = JSON.stringify({ topic: message.topic, event: 'broadcast', ref: null, join_ref: null, payload: message.payload });
      for (const member of rooms.get(message.topic) ?? []) if (member !== socket) member.send(text);
    }
  });
  socket.on('close', () => { for (const topic of joined) rooms.get(topic)?.delete(socket); });
});
server.on('listening', () => console.log(`listening on ${server.address().port}`));
