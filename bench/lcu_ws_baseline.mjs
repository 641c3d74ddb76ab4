// Baseline for lcu_ws_bench: a minimal Node.js handler of the same session events (ws,
// JSON.parse, the same snapshot fields), timed the same way: from the control request that makes
// the fake send an event to the handler that has the changed snapshot.
// Usage: node lcu_ws_baseline.mjs <control-port> <port> <token> <ca-file> <session-file> <n>
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { snapshotOf } from './node_snapshot.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../native/tests/fakes/package.json'));
const WebSocket = require('ws');

const [controlPort, port, token, caFile, sessionFile, n] = process.argv.slice(2);
const session = JSON.parse(fs.readFileSync(sessionFile, 'utf8'));
const SESSION = 'OnJsonApiEvent_lol-champ-select_v1_session';

function post(body) {
  return new Promise((resolve, reject) => {
    const data = JSON.stringify(body);
    const req = http.request({ host: '127.0.0.1', port: Number(controlPort), path: '/event', method: 'POST',
      headers: { 'content-type': 'application/json', 'content-length': Buffer.byteLength(data) } },
    (res) => { res.resume(); res.on('end', resolve); });
    req.on('error', reject);
    req.end(data);
  });
}

const ws = new WebSocket(`wss://127.0.0.1:${port}/`, {
  ca: fs.readFileSync(caFile), headers: { Authorization: 'Basic ' + Buffer.from(`riot:${token}`).toString('base64') },
});
let last = '';
let waiter = null;
ws.on('message', (raw, binary) => {
  if (binary) return;
  let msg;
  try { msg = JSON.parse(raw.toString()); } catch { return; }
  if (!Array.isArray(msg) || msg[0] !== 8 || msg[1] !== SESSION) return;
  const text = JSON.stringify(snapshotOf(msg[2]?.data ?? {}));
  if (text === last) return;
  last = text;
  if (waiter) waiter(process.hrtime.bigint());
});
ws.on('open', async () => {
  ws.send(JSON.stringify([5, SESSION]));
  await new Promise((r) => setTimeout(r, 200));
  const me = session.myTeam.find((c) => c.cellId === session.localPlayerCellId);
  const times = [];
  for (let i = 0; i < Number(n); i++) {
    me.championPickIntent = i % 2 === 0 ? 236 : 61;
    const done = new Promise((r) => { waiter = r; });
    const t0 = process.hrtime.bigint();
    await post({ uri: '/lol-champ-select/v1/session', data: session });
    const t1 = await Promise.race([done, new Promise((r) => setTimeout(() => r(null), 5000))]);
    if (t1 === null) { console.error('baseline: no update within 5 s'); process.exit(1); }
    times.push(Number(t1 - t0) / 1000);
  }
  times.sort((a, b) => a - b);
  console.log(times[Math.floor(times.length / 2)].toFixed(1));
  ws.close();
  process.exit(0);
});
ws.on('error', (e) => { console.error('baseline:', e.message); process.exit(1); });
