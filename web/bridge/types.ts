// The JSON records that cross the bridge, as the page reads them. The native side owns their
// shapes; nothing here is checked at run time except where a query says so.

// --- League client link ----------------------------------------------------------------------

export interface EnemyPick {
  cellId: number;
  championId: number;
  assignedPosition: string;
}

export interface ChampSelectSnapshot {
  phase: string;
  queueId: number;
  gameMode: string;
  localCellId: number;
  championId: number;
  championPickIntent: number;
  canHoverChampion: boolean;
  pickLockedIn: boolean;
  assignedPosition: string;
  spell1Id: number;
  spell2Id: number;
  enemyPicks: EnemyPick[];
  // The four lists below may be missing; the page then reads them as empty.
  allyPicks?: EnemyPick[];
  bannedChampionIds?: number[];
  myTeamBans?: number[];
  theirTeamBans?: number[];
  unavailableChampionIds: number[];
  pickableChampionIds: number[] | null;
}

export interface ApplyRunePageArgs {
  name: string;
  primaryStyleId: number;
  subStyleId: number;
  selectedPerkIds: number[];
}

export type ApplyRunePageStatus = "created" | "edited" | "skipped" | "nofreeslot";

export interface ApplyRunePageResult {
  pageId: number | null;
  status: ApplyRunePageStatus;
}

// --- Game data -------------------------------------------------------------------------------

// The image descriptor of `dd_get_asset`, tagged by `type`, fields in snake_case.
export type AssetRequest =
  | { type: "ProfileIcon"; icon_id: number }
  | { type: "ChampionIcon"; champion_key: string }
  | { type: "ItemIcon"; item_id: number }
  | { type: "SummonerSpell"; spell_key: string }
  | { type: "ChampionPassive"; filename: string }
  | { type: "ChampionSpellIcon"; filename: string }
  | { type: "ChampionSplash"; champion_key: string; skin_num: number }
  | { type: "ChampionLoading"; champion_key: string; skin_num: number }
  | { type: "RuneIcon"; rune_path: string }
  | { type: "CdRankedEmblem"; tier: string }
  | { type: "CdRankedMiniCrest"; tier: string }
  | { type: "CdChampionIcon"; champion_id: number }
  | { type: "CdChampionSplash"; champion_id: number; skin_id: number }
  | { type: "CdChampionTile"; champion_id: number; skin_id: number }
  | { type: "CdGameAsset"; path: string };

export interface QueueInfo {
  queueId: number;
  map: string;
  description: string | null;
}

export interface SummonerSpellInfo {
  key: string;
  id: string;
  name: string;
  description: string;
  modes: string[];
}

export interface ItemInfo {
  id: number;
  name: string;
  description: string;
  plaintext: string;
  gold_total: number;
  gold_base: number;
  gold_sell: number;
  purchasable: boolean;
}

export interface RuneInfo {
  id: number;
  icon: string;
  name: string;
  shortDesc?: string;
  longDesc?: string;
}

export interface RuneTreeFull {
  id: number;
  name: string;
  icon: string;
  slots: RuneInfo[][];
}

export interface AbilitySlot {
  icon: string;
  name: string;
  description: string;
}

export interface ChampionAbilities {
  passive: AbilitySlot | null;
  q: AbilitySlot | null;
  w: AbilitySlot | null;
  e: AbilitySlot | null;
  r: AbilitySlot | null;
}

// --- Player lookup ---------------------------------------------------------------------------

export interface SummonerProfile {
  puuid: string;
  gameName: string;
  tagLine: string;
  summonerLevel: number;
  profileIconId: number;
}

export interface FoundSummoner extends SummonerProfile {
  region: string;
}

export interface RankedEntry {
  queueType: string;
  tier: string;
  rank: string;
  leaguePoints: number;
  wins: number;
  losses: number;
  inactive: boolean;
  hotStreak: boolean;
}

export interface PerkSelection {
  perk: number;
}

export interface PerkStyle {
  description: string;
  style: number;
  selections: PerkSelection[];
}

export interface MatchParticipant {
  puuid: string;
  summonerName: string;
  riotIdGameName: string;
  riotIdTagline: string;
  championId: number;
  championName: string;
  teamPosition: string;
  individualPosition: string;
  gameEndedInEarlySurrender: boolean;
  champLevel: number;
  teamId: number;
  win: boolean;
  kills: number;
  deaths: number;
  assists: number;
  totalMinionsKilled: number;
  neutralMinionsKilled: number;
  item0: number;
  item1: number;
  item2: number;
  item3: number;
  item4: number;
  item5: number;
  item6: number;
  summoner1Id: number;
  summoner2Id: number;
  roleBoundItem: number;
  perks: { styles: PerkStyle[] };
  visionScore: number;
  totalDamageDealtToChampions: number;
  goldEarned: number;
}

export interface MatchDto {
  metadata: { matchId: string; participants: string[] };
  info: {
    gameDuration: number;
    gameMode: string;
    gameType: string;
    queueId: number;
    gameCreation: number;
    gameEndTimestamp: number | null;
    participants: MatchParticipant[];
  };
}

// --- Statistics (the service's JSON, passed through unchanged) -------------------------------

// Filter ids as the statistics service names them (the lists live in filters/).
export type StatsRole = "top" | "jungle" | "middle" | "bottom" | "support";
// The lane filter: the League client's position names plus "all".
export type LaneFilterId = "all" | "top" | "jungle" | "middle" | "bottom" | "utility";
export type BuildMode = "ranked" | "aram" | "swift";

export interface ChampionEntry {
  id: number;
  name: string;
  slug: string;
}

// A bare list, or an object holding it under `champions`; anything else counts as empty.
export type ChampionListReply = ChampionEntry[] | { champions?: ChampionEntry[] | null } | null;

export interface TierListRow {
  rank: number;
  cid: number;
  name: string;
  slug: string;
  tier: number;
  lane: string;
  winRate: number;
  winRateDelta: number;
  pickRate: number;
  banRate: number;
  games: number;
  laneRate?: number;
}

export interface TierListReply {
  champions?: TierListRow[];
  totalGames?: number;
  avgWinRate?: number;
  patch?: string;
}

export interface StatsItem {
  id: number;
  name: string;
}

export interface ItemSet {
  items: StatsItem[];
}

export interface MatchupEntry {
  champion: { id: number; name: string; slug: string };
  lane?: string;
  winRate: number;
  games: number;
  delta2?: number;
}

export interface MatchupFigures {
  championId: number;
  winRate: number;
  games: number;
  delta2?: number;
}

export interface ChampionFigures {
  winRate: number;
  pickRate: number;
  banRate: number;
  rank: number;
  rankTotal: number;
  games: number;
  tierGrade?: string;
  gameAverageWinRate?: number;
  damage?: { physical: number; magic: number; true: number };
}

export interface ChampionPageReply {
  champion: { id: number; name: string };
  stats: ChampionFigures;
  queue: BuildMode;
  lane: string;
  tier: string;
  region: string;
  patch?: string;
  updatedAt?: number | string;
  startingItems?: ItemSet[];
  coreBuild?: ItemSet[];
  item4?: { item: StatsItem }[];
  item5?: { item: StatsItem }[];
  item6?: { item: StatsItem }[];
  primaryRunes: { tree: { id: number }; keystone: { id: number }; runes: { id: number }[] };
  secondaryRunes: { tree: { id: number }; runes: { id: number }[] };
  statMods: { offense: { id: number }; flex: { id: number }; defense: { id: number } };
  summonerSpells?: { spells: { id: number; name: string }[] }[];
  skillPriority?: { order: string[] };
  weakAgainst?: MatchupEntry[];
  strongAgainst?: MatchupEntry[];
  matchupsByRole?: Record<string, { weakAgainst?: MatchupEntry[]; strongAgainst?: MatchupEntry[] }>;
  matchupStatsByRole?: Record<string, MatchupFigures[]>;
}

export interface OpponentBuildRequest {
  slug: string;
  opponent: string;
  lane: string;
  opponentLane: string;
  tier: string;
  region: string;
  patch: string;
}

export interface ChampionSynergyRequest {
  slug: string;
  lane: string;
  tier: string;
  region: string;
  patch: string;
}

export interface ItemOption {
  item: StatsItem;
  games: number;
  winRate: number;
  winRateInterval: [number, number];
}

export interface OpponentBuildReply {
  queue: string;
  champion: { id: number };
  opponent: { id: number };
  lane: string;
  opponentLane: string;
  tier: string;
  region: string;
  patch: string;
  evidence: { scope: string; selection: string };
  matchup: { games: number };
  slots: { slot: number; options: ItemOption[] }[];
}

export interface SynergyEntry {
  championId: number;
  winRate: number;
  games: number;
  delta2: number;
}

export interface SynergyReply {
  queue: string;
  champion: { id: number };
  lane: string;
  tier: string;
  region: string;
  patch: string;
  synergyStatsByRole: Record<string, SynergyEntry[]>;
}
