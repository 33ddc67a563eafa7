// Draws the catalogue with skin-art and puts it in a hosted project: the frames into the public
// bucket "skins" (skins/<id>/<frame>.png) and the rows into the table "skins", both replaced when
// they are there already. The project's address and its service key come from the environment
// only, and the key is never printed.
//   SUPABASE_URL=https://<project>.supabase.co SUPABASE_SERVICE_ROLE_KEY=... node upload-catalogue.mjs [SKIN_ART]
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));
const frames = ['idle.png', 'tap_left.png', 'tap_right.png', 'tap_both.png'];

function fail(message) {
  console.error(`upload-catalogue: ${message}`);
  process.exit(1);
}

const key = process.env.SUPABASE_SERVICE_ROLE_KEY ?? '';
let project;
try {
  project = new URL(process.env.SUPABASE_URL ?? '');
} catch {
  fail('set SUPABASE_URL to the project address, e.g. https://abcd.supabase.co');
}
const local = ['localhost', '127.0.0.1', '[::1]'].includes(project.hostname);
if (project.protocol !== 'https:' && !(local && project.protocol === 'http:')) fail('SUPABASE_URL must be an https address');
if (key === '') fail('set SUPABASE_SERVICE_ROLE_KEY to the project\'s service key (Project Settings > API)');
const base = project.origin;
const skinArt = resolve(process.argv[2] ?? join(here, '../../build/tools/skin-art/skin-art'));

// Sends one request with the key; a refusal ends the upload with the server's answer.
async function send(method, path, body, headers) {
  const response = await fetch(base + path, {
    method,
    body,
    headers: { apikey: key, authorization: `Bearer ${key}`, ...headers },
    signal: AbortSignal.timeout(60_000),
  });
  if (!response.ok) fail(`${method} ${path}: ${response.status} ${(await response.text()).slice(0, 500)}`);
}

const folder = mkdtempSync(join(tmpdir(), 'wumpets-catalogue-'));
try {
  execFileSync(skinArt, ['upload', folder], { stdio: ['ignore', 'inherit', 'inherit'] });
  const catalogue = JSON.parse(readFileSync(join(folder, 'catalogue.json'), 'utf8'));
  const rows = [];
  for (const skin of catalogue) {
    for (const frame of frames) {
      await send('POST', `/storage/v1/object/skins/${skin.id}/${frame}`, readFileSync(join(folder, skin.id, frame)), {
        'content-type': 'image/png',
        'x-upsert': 'true',
        'cache-control': '3600',
      });
    }
    const url = (frame) => `${base}/storage/v1/object/public/skins/${skin.id}/${frame}`;
    rows.push({
      ...skin,
      idle_url: url('idle.png'),
      tap_left_url: url('tap_left.png'),
      tap_right_url: url('tap_right.png'),
      tap_both_url: url('tap_both.png'),
    });
    console.log(`uploaded ${skin.name} (${skin.id})`);
  }
  await send('POST', '/rest/v1/skins?on_conflict=id', JSON.stringify(rows), {
    'content-type': 'application/json',
    prefer: 'resolution=merge-duplicates,return=minimal',
  });
  console.log(`${rows.length} skins in ${base}`);
} finally {
  rmSync(folder, { recursive: true, force: true });
}
