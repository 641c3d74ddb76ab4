// The Node.js client of lcu_ws_event_cost_bench: connects to the fake League Client's event
// WebSocket with `ws`, subscribes to the same three events as the program, parses every frame
// with JSON.parse and keeps the snapshot fields of each session event, noting when they change.
// It prints "ready" once subscribed; a line "stats" on standard input is answered with the
// events and changes seen so far.
// Usage: node lcu_ws_node_client.mjs <port> <token> <ca-file>
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';
import { snapshotOf } from './node_snapshot.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../native/tests/fakes/package.json'));
const WebSocket = require('ws');

const [port, token, caFile] = process.argv.slice(2);
const EVENTS = [
  'OnJsonApiEvent_lol-gameflow_v1_gameflow-phase',
  'OnJsonApiEvent_lol-champ-select_v1_session',
  'OnJsonApiEvent_lol-champ-select_v1_pickable-champion-ids',
];

let events = 0;
let changes = 0;
let last = '';
const ws = new WebSocket(`wss://127.0.0.1:${port}/`, {
  ca: fs.readFileSync(caFile),
  headers: { Authorization: `Basic ${Buffer.from(`riot:${token}`).toString('base64')}` },
});
ws.on('message', (raw, binary) => {
  if (binary) return;
  let msg;
  try { msg = JSON.parse(raw.toString()); } catch { return; }
  if (!Array.isArray(msg) || msg[0] !== 8) return;
  events += 1;
  if (msg[1] !== EVENTS[1]) return;
  const text = JSON.stringify(snapshotOf(msg[2]?.data ?? {}));
  if (text === last) return;
  last = text;
  changes += 1;
});
ws.on('open', () => {
  for (const name of EVENTS) ws.send(JSON.stringify([5, name]));
  process.stdout.write('ready\n');
});
ws.on('error', (e) => { console.error('node client:', e.message); process.exit(1); });
ws.on('close', () => process.exit(0));

const lines = readline.createInterface({ input: process.stdin });
lines.on('line', (line) => {
  if (line === 'stats') process.stdout.write(`${JSON.stringify({ events, changes })}\n`);
});
lines.on('close', () => process.exit(0));
