import fs from 'node:fs';
import path from 'node:path';
import { after } from 'node:test';
import { ensurePki, tempPkiDir } from '../lib/index.mjs';

// One certificate folder per test file, removed at the end.
export function testPki() {
  const dir = tempPkiDir();
  const pki = ensurePki(dir);
  after(() => fs.rmSync(path.dirname(dir), { recursive: true, force: true }));
  return { ...pki, ca: fs.readFileSync(pki.caFile), lcuCa: fs.readFileSync(pki.lcuCaFile), otherCa: fs.readFileSync(pki.otherCaFile) };
}

export async function until(check, { timeoutMs = 5000, stepMs = 25 } = {}) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await check();
    if (v) return v;
    if (Date.now() > end) throw new Error('condition not met in time');
    await new Promise((r) => setTimeout(r, stepMs));
  }
}
