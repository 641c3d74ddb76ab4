// Fakes end by themselves: after their time limit and when their parent goes away.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import { startFake } from '../lib/index.mjs';
import { testPki, until } from './helpers.mjs';

const pki = testPki();
const FAKE = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'bin', 'fake.mjs');
const alive = (pid) => fs.existsSync(`/proc/${pid}`) && !fs.readFileSync(`/proc/${pid}/stat`, 'utf8').includes(') Z ');

test('a fake stops after --max-seconds', async () => {
  const f = await startFake('stats', { pkiDir: pki.dir, maxSeconds: 1 });
  assert.equal(await f.exited, 0);
});

test('a League Client whose test died goes away with its launcher', async () => {
  // The "test" is a shell that starts the launcher in the background and is then killed.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pravik-orphan-'));
  const ready = path.join(dir, 'ready.json');
  const sh = spawn('sh', ['-c', `"${process.execPath}" "${FAKE}" league --quiet --pki-dir "${pki.dir}" --ready-file "${ready}" >/dev/null & wait`], { stdio: 'ignore' });
  try {
    const info = await until(() => fs.existsSync(ready) && JSON.parse(fs.readFileSync(ready, 'utf8')), { timeoutMs: 10000 });
    assert.ok(alive(info.pid) && alive(info.launcherPid));
    sh.kill('SIGKILL');
    // Generous: on a loaded machine the launcher's parent check and the child's exit both wait their turn.
    await until(() => !alive(info.pid) && !alive(info.launcherPid), { timeoutMs: 60000 }).catch((err) => {
      // Which one stayed, in what state and under which parent: the line of each from /proc.
      const state = (pid) => { try { return fs.readFileSync(`/proc/${pid}/stat`, 'utf8').trim(); } catch { return `${pid} gone`; } };
      throw new Error(`${err.message}: client ${state(info.pid)}; launcher ${state(info.launcherPid)}`);
    });
  } finally {
    sh.kill('SIGKILL');
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
