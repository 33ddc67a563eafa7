// Starts a real wumpets-backend on an ephemeral loopback port with a temporary data folder.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const binary = process.env.WUMPETS_BACKEND;

export async function startBackend() {
  if (!binary) throw new Error('WUMPETS_BACKEND must name the wumpets-backend binary');
  const dataDir = mkdtempSync(join(tmpdir(), 'wumpets-interop-'));
  const server = spawn(binary, ['--data-dir', dataDir, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  let output = '';
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`backend did not start:\n${output}`)), 20000);
    server.stdout.on('data', (chunk) => {
      output += chunk;
      const match = output.match(/listening on (http:\/\/127\.0\.0\.1:\d+)/);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    });
    server.on('exit', (code) => reject(new Error(`backend exited with ${code}:\n${output}`)));
  });
  const admin = (...args) => spawnSync(binary, ['--data-dir', dataDir, ...args], { encoding: 'utf8' }).stdout.trim();
  return {
    url,
    anonKey: admin('anon-key'),
    admin,
    stop() {
      server.kill('SIGTERM');
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}
