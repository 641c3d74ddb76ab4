// The fakes a whole-program benchmark runs the program against (native/tests/fakes), and the
// program's settings pointing at them: the static-data and statistics services from the start
// (with `proxy` and `analytics`, the player lookup proxy and the analytics host too), the League client when the benchmark wants it (the
// program finds it in the process table).
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const fakesDir = path.join(here, "../native/tests/fakes");
const { ensurePki, startFake } = await import(path.join(fakesDir, "lib/index.mjs"));
const { draftSession } = await import(path.join(fakesDir, "data/league.mjs"));

export async function startServices(work, { proxy = false, analytics = false, update = false, maxSeconds = 900 } = {}) {
  const pki = ensurePki(path.join(work, "pki"));
  const apiKey = crypto.randomBytes(32).toString("hex");
  // The program takes only a project key of this form.
  const alnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const projectKey = `phc_${Array.from(crypto.randomBytes(44), (b) => alnum[b % alnum.length]).join("")}`;
  const common = { pkiDir: pki.dir, maxSeconds };
  const [st, stats, lookup, ingest, updates] = await Promise.all([
    startFake("static", common),
    startFake("stats", { ...common, apiKey }),
    proxy ? startFake("proxy", { ...common, apiKey }) : null,
    analytics ? startFake("analytics", { ...common, projectKey }) : null,
    update ? startFake("update", common) : null,
  ]);
  const started = [st, stats, lookup, ingest, updates].filter(Boolean);
  // An update host that offers nothing, so that no update is installed under the benchmark.
  if (updates) await updates.control.release({ noUpdate: true });
  const env = {
    ...(lookup ? { PROXY_BASE_URL: lookup.origin, PROXY_API_KEY: apiKey } : {}),
    ...(ingest ? { ANALYTICS_HOST: ingest.origin, ANALYTICS_PROJECT_KEY: projectKey } : {}),
    ...(updates ? { UPDATE_HOST: updates.origin, UPDATE_PUBLIC_KEY: updates.publicKey } : {}),
    SSL_CERT_FILE: pki.caFile,
    LCU_ROOT_CERT: fs.readFileSync(pki.lcuCaFile, "utf8"),
    STATS_BASE_URL: stats.origin,
    STATS_API_KEY: apiKey,
    PRAVIK_DDRAGON_ORIGIN: st.origins.ddragon,
    PRAVIK_CDRAGON_ORIGIN: st.origins.cdragon,
    PRAVIK_DOCS_ORIGIN: st.origins.docs,
  };
  return {
    env,
    pki,
    stats,
    proxy: lookup,
    async startLeague(options = {}) {
      const league = await startFake("league", { ...common, ...options });
      started.push(league);
      return league;
    },
    stop: () => Promise.all(started.map((fake) => fake.stop())),
  };
}

// `player` (one of the fakes' players) saved as the current account in the program's data
// directory `appData`, so that the home view opens that player's profile.
export function saveCurrentAccount(appData, player) {
  const { puuid, gameName, tagLine, region, profileIconId, summonerLevel } = player;
  const account = { puuid, gameName, tagLine, region, profileIconId, summonerLevel, lastSeenAt: Date.now() };
  fs.mkdirSync(appData, { recursive: true });
  fs.writeFileSync(path.join(appData, "accounts.json"), JSON.stringify({ accounts: [account], currentPuuid: puuid }));
}

// A ranked champion select in which the player hovers `championId`.
export function champSelectSession(championId) {
  const session = draftSession();
  const me = session.myTeam.find((m) => m.cellId === session.localPlayerCellId);
  me.championPickIntent = championId;
  for (const a of session.actions.flat()) if (a.actorCellId === session.localPlayerCellId && a.type === "pick") a.isInProgress = true;
  return session;
}

// Waits until a fake logged a request whose path starts with `prefix`.
export async function requested(fake, prefix, what, { timeoutMs = 60_000 } = {}) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if ((await fake.control.log({ path: prefix })).length > 0) return;
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error(`the program never ${what} (no request for ${prefix})`);
}

// Waits until the program holds the client's event WebSocket with its subscriptions.
export async function programSubscribed(league, { timeoutMs = 60_000 } = {}) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const sockets = await league.control.ws();
    const list = Array.isArray(sockets) ? sockets : (sockets.clients ?? []);
    if (list.some((c) => (c.subscriptions ?? []).length > 0)) return list.length;
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error("the program never subscribed to the fake client's events");
}
