import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { httpsRequest, startUpdateHost } from '../lib/index.mjs';
import { generateKey, sign, verify } from '../lib/minisign.mjs';
import { testPki } from './helpers.mjs';

const pki = testPki();
const hasMinisign = spawnSync('minisign', ['-v']).status === 0;

describe('minisign signatures', () => {
  const key = generateKey();
  const data = Buffer.from('package bytes');

  test('a signature verifies with its key and fails for other data, keys or comments', () => {
    const sig = sign(key, data, { trustedComment: 'timestamp:1\tfile:x' });
    assert.deepEqual(verify(key.publicKeyFile, data, sig), { ok: true, trustedComment: 'timestamp:1\tfile:x' });
    assert.equal(verify(key.publicKeyLine, Buffer.from('other bytes'), sig).ok, false);
    assert.equal(verify(generateKey().publicKeyFile, data, sig).reason, 'key id mismatch');
    const forged = sig.replace('trusted comment: timestamp:1', 'trusted comment: timestamp:2');
    assert.equal(verify(key.publicKeyFile, data, forged).reason, 'trusted comment does not match');
  });

  test('the public key file is 113 bytes, so its Base64 text is 152 characters', () => {
    assert.equal(Buffer.from(key.publicKeyFile).length, 113);
    assert.equal(Buffer.from(key.publicKeyFile).toString('base64').length, 152);
  });

  test('the minisign tool accepts our signatures', { skip: !hasMinisign && 'minisign is not installed' }, () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pravik-minisign-'));
    try {
      fs.writeFileSync(path.join(dir, 'pkg'), data);
      fs.writeFileSync(path.join(dir, 'pkg.minisig'), sign(key, data));
      fs.writeFileSync(path.join(dir, 'key.pub'), key.publicKeyFile);
      execFileSync('minisign', ['-Vm', path.join(dir, 'pkg'), '-p', path.join(dir, 'key.pub')], { stdio: 'pipe' });
      fs.writeFileSync(path.join(dir, 'pkg'), 'changed');
      assert.throws(() => execFileSync('minisign', ['-Vm', path.join(dir, 'pkg'), '-p', path.join(dir, 'key.pub')], { stdio: 'pipe' }));
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
});

describe('fake update host', () => {
  let u;
  const get = (url) => httpsRequest(url, { ca: pki.ca });
  before(async () => { u = await startUpdateHost({ pkiDir: pki.dir, version: '0.4.0' }); });
  after(() => u.stop());

  test('offers a release whose package verifies against the advertised key', async () => {
    assert.equal(u.publicKey.length, 152);
    const latest = await get(`${u.origin}/latest.json`);
    assert.equal(latest.json.version, '0.4.0');
    const entry = latest.json.platforms['linux-x86_64'];
    const pkg = await get(entry.url);
    assert.equal(pkg.status, 200);
    const pub = Buffer.from(u.publicKey, 'base64').toString();
    assert.equal(verify(pub, pkg.buf, Buffer.from(entry.signature, 'base64').toString()).ok, true);
    // The system's tar reads the package: one executable named pravik.
    const program = execFileSync('tar', ['-xzO', 'pravik'], { input: pkg.buf }).toString();
    assert.match(program, /^#!\/bin\/sh\n.*PRAVIK 0\.4\.0/s);
    assert.match(execFileSync('tar', ['-tvz'], { input: pkg.buf }).toString(), /^-rwxr-xr-x .* pravik\n$/);
  });

  test('signs the legacy form on request and packages a given program', async () => {
    const pub = Buffer.from(u.publicKey, 'base64').toString();
    await u.control.release({ version: '0.5.0', legacy: true, program: '#!/bin/sh\nexit 7\n' });
    const entry = (await get(`${u.origin}/latest.json`)).json.platforms['linux-x86_64'];
    const pkg = await get(entry.url);
    const signature = Buffer.from(entry.signature, 'base64').toString();
    assert.equal(Buffer.from(signature.split('\n')[1], 'base64').subarray(0, 2).toString(), 'Ed');
    assert.equal(verify(pub, pkg.buf, signature).ok, true);
    assert.equal(execFileSync('tar', ['-xzO', 'pravik'], { input: pkg.buf }).toString(), '#!/bin/sh\nexit 7\n');
  });

  test('can offer a tampered package, a foreign signature, or no update', async () => {
    const pub = Buffer.from(u.publicKey, 'base64').toString();
    const reasons = [];
    for (const spec of [{ tamper: true }, { foreignKey: true }, { flipByte: true }, { tamperComment: true }]) {
      await u.control.release({ version: '0.5.0', ...spec });
      const entry = (await get(`${u.origin}/latest.json`)).json.platforms['linux-x86_64'];
      const pkg = await get(entry.url);
      const checked = verify(pub, pkg.buf, Buffer.from(entry.signature, 'base64').toString());
      assert.equal(checked.ok, false, JSON.stringify(spec));
      reasons.push(checked.reason);
    }
    assert.deepEqual(reasons, ['signature does not match', 'key id mismatch', 'signature does not match', 'trusted comment does not match']);
    await u.control.release({ noUpdate: true });
    assert.equal((await get(`${u.origin}/latest.json`)).status, 204);
    const log = await u.control.log({ path: '/latest.json' });
    assert.deepEqual(log.map((e) => e.status), [200, 200, 200, 200, 200, 200, 204]);
  });
});
