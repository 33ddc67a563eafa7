// The yardstick for the catalogue benchmark: a minimal Node HTTP server that answers every GET
// with the same bytes (the file named on the command line) as JSON, over keep-alive connections.
// Prints "listening on PORT".
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';

const body = readFileSync(process.argv[2]);
const server = createServer({ keepAliveTimeout: 60000 }, (request, response) => {
  response.writeHead(200, { 'Content-Type': 'application/json', 'Content-Length': body.length });
  response.end(body);
});
server.listen(0, '127.0.0.1', () => console.log(`listening on ${server.address().port}`));
