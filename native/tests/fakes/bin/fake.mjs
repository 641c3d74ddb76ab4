#!/usr/bin/env node
// Starts one loopback fake, or talks to a running one.
//
//   fake.mjs <kind> [options]        kind: league static stats proxy analytics update
//   fake.mjs pki --dir DIR           make (or reuse) the test certificates in DIR, print their paths
//   fake.mjs ctl URL METHOD PATH [JSON]   one control request; prints the JSON answer
//
// Once listening a fake prints one JSON line on stdout (and writes it to --ready-file): its ports,
// origins, credentials and control URL. See ../README.md.
import { ensurePki } from '../lib/pki.mjs';
import { KINDS } from '../lib/kinds.mjs';
import { runHost } from '../lib/host.mjs';
import { launchLeague } from '../lib/league-launch.mjs';

const [kind, ...rest] = process.argv.slice(2);

async function ctl([url, method, path, json]) {
  const res = await fetch(new URL(path, url), {
    method,
    body: json,
    headers: json ? { 'content-type': 'application/json' } : {},
  });
  process.stdout.write(`${await res.text()}\n`);
  process.exitCode = res.ok ? 0 : 1;
}

try {
  if (kind === 'pki') {
    const i = rest.indexOf('--dir');
    const pki = ensurePki(i >= 0 ? rest[i + 1] : 'pki');
    process.stdout.write(`${JSON.stringify({ dir: pki.dir, caFile: pki.caFile, lcuCaFile: pki.lcuCaFile, otherCaFile: pki.otherCaFile })}\n`);
  } else if (kind === 'ctl') {
    await ctl(rest);
  } else if (kind === 'league') {
    await launchLeague(rest);
  } else if (KINDS[kind]) {
    await runHost(KINDS[kind], rest);
  } else {
    process.stderr.write(`usage: fake.mjs <${['league', ...Object.keys(KINDS)].join('|')}|pki|ctl> [options]\n`);
    process.exit(2);
  }
} catch (err) {
  process.stderr.write(`fake ${kind}: ${err.stack ?? err}\n`);
  process.exit(1);
}
