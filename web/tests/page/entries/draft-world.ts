// A small statistics world for the draft analysis page tests: champions with lane rates, tier
// lists, champion pages, synergies and builds against one opponent, all derived from the request
// so every reply answers exactly what was asked. The page entry installs it as the fake's answers;
// the tests use the same builders to settle deferred calls.
import type { FakeControl, FakeScenario } from "../../fake-bridge/fake-bridge";

export const PATCH = "15.1";

type Role = "top" | "jungle" | "middle" | "bottom" | "support";
const ROLES: readonly Role[] = ["top", "jungle", "middle", "bottom", "support"];

// id, name, and per role: lane rate and win rate.
const CHAMPIONS: readonly [number, string, Partial<Record<Role, [laneRate: number, winRate: number]>>][] = [
  [266, "Aatrox", { top: [90, 50.5] }],
  [122, "Darius", { top: [95, 51] }],
  [86, "Garen", { top: [90, 52] }],
  [32, "Amumu", { jungle: [90, 51] }],
  [60, "Elise", { jungle: [90, 50], support: [5, 49] }],
  [254, "Vi", { jungle: [95, 50.5] }],
  [103, "Ahri", { middle: [95, 52] }],
  [84, "Akali", { middle: [70, 49], top: [30, 48] }],
  [34, "Anivia", { middle: [90, 51.5] }],
  [1, "Annie", { middle: [85, 51] }],
  [268, "Azir", { middle: [95, 48.5] }],
  [69, "Cassiopeia", { middle: [80, 50.5] }],
  [42, "Corki", { middle: [90, 49.5] }],
  [245, "Ekko", { middle: [60, 50], jungle: [40, 51] }],
  [131, "Diana", { middle: [60, 51], jungle: [35, 50] }],
  [63, "Brand", { support: [60, 50], middle: [30, 52.5] }],
  [22, "Ashe", { bottom: [80, 50.5] }],
  [119, "Draven", { bottom: [98, 49.5] }],
  [81, "Ezreal", { bottom: [95, 49] }],
  [12, "Alistar", { support: [98, 50] }],
  [201, "Braum", { support: [98, 50.5] }],
  [53, "Blitzcrank", { support: [98, 51.5] }],
];

const ITEMS: readonly [number, string][] = [
  [3089, "Rabadon's Deathcap"],
  [3157, "Zhonya's Hourglass"],
  [3135, "Void Staff"],
  [4645, "Shadowflame"],
  [3165, "Morellonomicon"],
  [3020, "Sorcerer's Shoes"],
  [6655, "Luden's Companion"],
  [3102, "Banshee's Veil"],
];

const bySlug = new Map(CHAMPIONS.map(([id, name, lanes]) => [name.toLowerCase().replace(/[^a-z]/g, ""), { id, name, lanes }]));
export const championId = (name: string) => CHAMPIONS.find(([, n]) => n === name)![0];

// A signed effect from −5 to +5 for a pair of ids, the same on every run.
const effect = (a: number, b: number) => ((a * 31 + b * 17) % 11) - 5;

export function championList() {
  return [...bySlug].map(([slug, { id, name }]) => ({ id, name, slug }));
}

export function tierList(args: { lane?: string }) {
  const lane = args.lane as Role;
  const rows = [...bySlug].flatMap(([slug, { id, name, lanes }], rank) => {
    const figures = lanes[lane];
    if (!figures) return [];
    const [laneRate, winRate] = figures;
    return [{ rank, cid: id, name, slug, tier: 3, lane, winRate, winRateDelta: 0, pickRate: 5, banRate: 1, games: 5000, laneRate }];
  });
  return { patch: PATCH, champions: rows };
}

const versus = (id: number) =>
  Object.fromEntries(
    ROLES.map((role) => [
      role,
      CHAMPIONS.filter(([, , lanes]) => lanes[role]).map(([other]) => ({
        championId: other,
        winRate: 50 + effect(id, other) / 2,
        games: 400,
        delta2: effect(id, other),
      })),
    ]),
  );

export function championPage(args: { slug: string; queue: string; tier: string; region: string; lane?: string }) {
  const champion = bySlug.get(args.slug)!;
  const magic = champion.id % 2 === 0 ? 70 : 30;
  return {
    champion: { id: champion.id, name: champion.name },
    stats: { winRate: 50, pickRate: 5, banRate: 1, rank: 1, rankTotal: 50, games: 5000, damage: { physical: 100 - magic, magic, true: 5 } },
    queue: args.queue,
    lane: args.lane ?? "all",
    tier: args.tier,
    region: args.region,
    patch: PATCH,
    primaryRunes: { tree: { id: 8100 }, keystone: { id: 8112 }, runes: [] },
    secondaryRunes: { tree: { id: 8300 }, runes: [] },
    statMods: { offense: { id: 5008 }, flex: { id: 5008 }, defense: { id: 5011 } },
    matchupStatsByRole: versus(champion.id),
  };
}

interface StatsRequest {
  slug: string;
  lane: string;
  tier: string;
  region: string;
  patch: string;
  opponent?: string;
  opponentLane?: string;
}

export function synergyReply({ request }: { request: StatsRequest }) {
  const champion = bySlug.get(request.slug)!;
  return {
    queue: "ranked",
    champion: { id: champion.id },
    lane: request.lane,
    tier: request.tier,
    region: request.region,
    patch: request.patch,
    synergyStatsByRole: versus(champion.id),
  };
}

// `items` picks the items of every slot (the first three of the list, rotating by slot).
export function opponentBuild({ request }: { request: StatsRequest }, items: readonly [number, string][] = ITEMS) {
  const champion = bySlug.get(request.slug)!;
  const opponent = bySlug.get(request.opponent!)!;
  return {
    queue: "ranked",
    champion: { id: champion.id },
    opponent: { id: opponent.id },
    lane: request.lane,
    opponentLane: request.opponentLane,
    tier: request.tier,
    region: request.region,
    patch: request.patch,
    evidence: { scope: "single-opponent", selection: "most-common" },
    matchup: { games: 1000 },
    slots: [1, 2, 3, 4, 5, 6].map((slot) => ({
      slot,
      options: [0, 1, 2].map((at) => {
        const [id, name] = items[(slot + at) % items.length]!;
        const games = 150 + ((opponent.id * 7 + id) % 300) - at * 40;
        return { item: { id, name }, games, winRate: 50 + effect(id, opponent.id) / 2, winRateInterval: [44.5, 57.25] };
      }),
    })),
  };
}

type Args = Readonly<Record<string, unknown>>;
const ANSWERS: Record<string, (args: Args) => unknown> = {
  lolalytics_list_champions: () => championList(),
  lolalytics_get_tierlist: (args) => tierList(args as { lane?: string }),
  lolalytics_get_champion: (args) => championPage(args as Parameters<typeof championPage>[0]),
  lolalytics_get_champion_synergy: (args) => synergyReply(args as { request: StatsRequest }),
  lolalytics_get_opponent_build: (args) => opponentBuild(args as { request: StatsRequest }),
};

// The world answers every statistics command the scenario leaves open.
export function installDraftWorld(control: FakeControl, answers: FakeScenario["answers"] = {}): void {
  for (const [name, answer] of Object.entries(ANSWERS)) {
    if (!Object.hasOwn(answers, name)) control.answer(name, answer);
  }
}
