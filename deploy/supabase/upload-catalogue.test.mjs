// The catalogue upload against a stand-in for a project's storage and REST endpoints on loopback:
// every frame and row arrives with the key, the key is never printed, and a refusal stops it.
//   SKIN_ART=<path to skin-art> node --test
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createServer } from 'node:http';
import { fileURLToPath } from 'node:url';

const script = fileURLToPath(new URL('./upload-catalogue.mjs', import.meta.url));
const key = 'service-key-that-must-not-be-printed';

async function project(refuse) {
  const requests = [];
  const server = createServer((request, response) => {
    const chunks = [];
    request.on('data', (chunk) => chunks.push(chunk));
    request.on('end', () => {
      requests.push({ method: request.method, url: request.url, headers: request.headers, body: Buffer.concat(chunks) });
      const refused = refuse && request.url.startsWith('/rest/');
      response.writeHead(refused ? 403 : 200, { 'content-type': 'application/json' });
      response.end(refused ? '{"message":"permission denied for table skins"}' : '{}');
    });
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return { server, requests, url: `http://127.0.0.1:${server.address().port}` };
}

function upload(url, extra = {}) {
  return new Promise((done) => {
    const child = spawn(process.execPath, [script, process.env.SKIN_ART], {
      env: { ...process.env, SUPABASE_URL: url, SUPABASE_SERVICE_ROLE_KEY: key, ...extra },
    });
    let output = '';
    child.stdout.on('data', (data) => (output += data));
    child.stderr.on('data', (data) => (output += data));
    child.on('close', (code) => done({ code, output }));
  });
}

test('every frame and row reaches the project with the key, which is never printed', async () => {
  const { server, requests, url } = await project(false);
  const { code, output } = await upload(url);
  server.close();
  assert.equal(code, 0, output);
  assert.ok(!output.includes(key));
  const frames = requests.filter((r) => r.url.startsWith('/storage/v1/object/skins/'));
  assert.equal(frames.length, 21 * 4);
  for (const frame of frames) {
    assert.equal(frame.headers.authorization, `Bearer ${key}`);
    assert.equal(frame.headers['x-upsert'], 'true');
    assert.deepEqual([...frame.body.subarray(1, 4)], [0x50, 0x4e, 0x47]); // PNG
  }
  const [rows] = requests.filter((r) => r.url === '/rest/v1/skins?on_conflict=id');
  const skins = JSON.parse(rows.body);
  assert.equal(skins.length, 21);
  const tier = skins.find((s) => s.id === 'Bonk_tier_1');
  assert.equal(tier.idle_url, `${url}/storage/v1/object/public/skins/Bonk_tier_1/idle.png`);
  assert.equal(tier.lootbox_eligible, false);
  assert.match(rows.headers.prefer, /resolution=merge-duplicates/);
});

test('a refusal stops the upload with the server\'s words, and bad settings are named', async () => {
  const { server, url } = await project(true);
  const refused = await upload(url);
  server.close();
  assert.notEqual(refused.code, 0);
  assert.match(refused.output, /403 .*permission denied for table skins/);
  assert.ok(!refused.output.includes(key));
  assert.match((await upload('http://example.com')).output, /must be an https address/);
  assert.match((await upload(url, { SUPABASE_SERVICE_ROLE_KEY: '' })).output, /set SUPABASE_SERVICE_ROLE_KEY/);
});
