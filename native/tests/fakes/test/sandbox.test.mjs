// The sandbox without a program: the settings file it writes is usable as it stands, and the fake
// League Client can end and be started again while every other fake keeps running.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';
import { after, test } from 'node:test';
import { Control, httpsRequest } from '../lib/index.mjs';
import { until } from './helpers.mjs';

const SANDBOX = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'bin', 'sandbox.mjs');

function startSandbox() {
  const proc = spawn(process.execPath, [SANDBOX, '--no-program', '--seconds', '120', '--draft-after', '600'], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  after(() => proc.kill('SIGTERM'));
  const lines = [];
  readline.createInterface({ input: proc.stdout }).on('line', (line) => lines.push(line));
  const exited = new Promise((r) => proc.once('exit', r));
  const find = (pattern, from = 0) => lines.slice(from).map((l) => l.match(pattern)).find(Boolean);
  return { proc, lines, exited, find };
}

test('the sandbox\'s env.sh keeps the certificate\'s line breaks and the client can be restarted', { timeout: 90000 }, async () => {
  const sb = startSandbox();
  const [, envFile] = await until(() => sb.find(/settings are in (\S+)/), { timeoutMs: 30000 });

  // Sourced by a POSIX shell, the League Client's root is one PEM certificate with real line breaks.
  const shell = spawnSync('sh', ['-c', `. "${envFile}" && printf '%s' "$LCU_ROOT_CERT"`], { encoding: 'utf8' });
  assert.equal(shell.status, 0, shell.stderr);
  assert.equal(shell.stdout.match(/^-----BEGIN CERTIFICATE-----$/gm)?.length, 1);
  assert.ok(!shell.stdout.includes('\\n'));
  assert.equal(shell.stdout.trim(), fs.readFileSync(path.join(path.dirname(envFile), 'pki', 'lcu-ca.pem'), 'utf8').trim());

  const [, firstControl] = sb.find(/League Client .* control (\S+)/);
  const [, statsOrigin] = sb.find(/statistics\s+(\S+)/);
  await new Control(firstControl).exit();
  const endedAt = await until(() => {
    const i = sb.lines.findIndex((l) => l.includes('the League Client ended'));
    return i >= 0 ? i + 1 : 0;
  }, { timeoutMs: 20000 });

  // The rest keeps running: the sandbox did not stop and the statistics fake still listens.
  assert.equal(sb.proc.exitCode, null);
  assert.ok(!sb.lines.some((l) => l.includes('stopping')));
  const ca = fs.readFileSync(path.join(path.dirname(envFile), 'pki', 'ca.pem'));
  assert.ok((await httpsRequest(`${statsOrigin}/`, { ca })).status > 0);

  sb.proc.kill('SIGUSR1');
  const [, secondControl] = await until(() => sb.find(/League Client .* control (\S+)/, endedAt), { timeoutMs: 20000 });
  assert.notEqual(secondControl, firstControl);
  assert.equal((await new Control(secondControl).state()).phase, 'None');

  sb.proc.kill('SIGTERM');
  assert.equal(await sb.exited, 0);
  assert.ok(!fs.existsSync(envFile), 'the temporary folder is removed');
});
