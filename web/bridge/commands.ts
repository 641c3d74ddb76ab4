// Every native command and plug-in command the page calls, with the argument keys it sends and
// the result it gets. `invoke` and `invokeReported` are typed by this table alone.
import { captureError, type PlayerIdentifier } from "../telemetry/events";
import { invokeNative } from "./native";
import type {
  ApplyRunePageArgs,
  ApplyRunePageResult,
  AssetRequest,
  BuildMode,
  ChampSelectSnapshot,
  ChampionAbilities,
  ChampionListReply,
  ChampionPageReply,
  ChampionSynergyRequest,
  FoundSummoner,
  ItemInfo,
  MatchDto,
  OpponentBuildReply,
  OpponentBuildRequest,
  QueueInfo,
  RankedEntry,
  RuneInfo,
  RuneTreeFull,
  StatsRole,
  SummonerProfile,
  SummonerSpellInfo,
  SynergyReply,
  TierListReply,
} from "./types";

type NoArgs = Record<string, never>;
type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

export interface UpdateMetadata {
  rid: number;
  version: string;
  currentVersion: string;
  body: string | null;
  date: string | null;
}

export interface CommandMap {
  // Application core
  telemetry_set_install_id: { args: { id: string }; result: null };
  telemetry_set_enabled: { args: { enabled: boolean }; result: null };
  debug_set_channel: { args: { channel: string; enabled: boolean }; result: null };
  // League client link
  lcu_is_connected: { args: NoArgs; result: boolean };
  lcu_get_champ_select_snapshot: { args: NoArgs; result: ChampSelectSnapshot };
  lcu_get_platform_id: { args: NoArgs; result: string };
  lcu_apply_rune_page: { args: { args: ApplyRunePageArgs }; result: ApplyRunePageResult };
  lcu_set_my_spells: { args: { spell1Id: number; spell2Id: number }; result: null };
  lcu_hover_champion: { args: { championId: number }; result: null };
  lcu_get_current_summoner: { args: NoArgs; result: SummonerProfile };
  // Game data
  dd_get_asset: { args: { asset: AssetRequest }; result: string };
  dd_get_version: { args: NoArgs; result: string };
  dd_get_queues: { args: NoArgs; result: QueueInfo[] };
  dd_get_summoner_spells: { args: NoArgs; result: SummonerSpellInfo[] };
  dd_get_items: { args: NoArgs; result: ItemInfo[] };
  dd_get_runes: { args: NoArgs; result: RuneInfo[] };
  dd_get_rune_trees: { args: NoArgs; result: RuneTreeFull[] };
  dd_get_champion_abilities: { args: { championId: number }; result: ChampionAbilities };
  // Statistics
  lolalytics_list_champions: { args: NoArgs; result: ChampionListReply };
  lolalytics_get_tierlist: {
    args: { tier: string; region: string; lane?: StatsRole | undefined };
    result: TierListReply;
  };
  lolalytics_get_champion: {
    args: { slug: string; queue: BuildMode; tier: string; region: string; lane?: StatsRole | undefined };
    result: ChampionPageReply | null;
  };
  lolalytics_get_opponent_build: { args: { request: OpponentBuildRequest }; result: OpponentBuildReply };
  lolalytics_get_champion_synergy: { args: { request: ChampionSynergyRequest }; result: SynergyReply };
  // Player lookup
  api_find_summoner: { args: { gameName: string; tagLine: string }; result: FoundSummoner };
  api_get_summoner_by_riot_id: {
    args: { region: string; gameName: string; tagLine: string };
    result: SummonerProfile;
  };
  api_get_ranked_entries_by_puuid: { args: { region: string; puuid: string }; result: RankedEntry[] };
  api_get_matches_by_puuid: {
    args: { region: string; puuid: string; start: number; count: number; queue?: number | undefined };
    result: MatchDto[];
  };
  // Shell: application and window
  "plugin:app|version": { args: NoArgs; result: string };
  "plugin:app|name": { args: NoArgs; result: string };
  "plugin:app|identifier": { args: NoArgs; result: string };
  "plugin:window|minimize": { args: NoArgs; result: null };
  "plugin:window|toggle_maximize": { args: NoArgs; result: null };
  "plugin:window|close": { args: NoArgs; result: null };
  "plugin:window|start_dragging": { args: NoArgs; result: null };
  "plugin:window|is_maximized": { args: NoArgs; result: boolean };
  // Key-value store
  "plugin:store|load": { args: { path: string; autoSave?: boolean | number | undefined }; result: number };
  "plugin:store|get_store": { args: { path: string }; result: number | null };
  "plugin:store|set": { args: { rid: number; key: string; value: Json }; result: null };
  "plugin:store|get": { args: { rid: number; key: string }; result: [Json, boolean] };
  "plugin:store|has": { args: { rid: number; key: string }; result: boolean };
  "plugin:store|delete": { args: { rid: number; key: string }; result: boolean };
  "plugin:store|clear": { args: { rid: number }; result: null };
  "plugin:store|reset": { args: { rid: number }; result: null };
  "plugin:store|keys": { args: { rid: number }; result: string[] };
  "plugin:store|values": { args: { rid: number }; result: Json[] };
  "plugin:store|entries": { args: { rid: number }; result: [string, Json][] };
  "plugin:store|length": { args: { rid: number }; result: number };
  "plugin:store|reload": { args: { rid: number }; result: null };
  "plugin:store|save": { args: { rid: number }; result: null };
  // Opener
  "plugin:opener|open_url": { args: { url: string }; result: null };
  "plugin:opener|reveal_item_in_dir": { args: { path: string }; result: null };
  // Updater
  "plugin:updater|check": { args: NoArgs; result: UpdateMetadata | null };
  "plugin:updater|download": { args: { rid: number }; result: null };
  "plugin:updater|install": { args: { rid: number }; result: null };
  "plugin:updater|download_and_install": { args: { rid: number }; result: null };
  // Process
  "plugin:process|restart": { args: NoArgs; result: never };
}

export type CommandName = keyof CommandMap;
export type CommandArgs<K extends CommandName> = CommandMap[K]["args"];
export type CommandResult<K extends CommandName> = CommandMap[K]["result"];
export type { Json };

// Commands without arguments may be called without an argument object.
type ArgsParam<K extends CommandName> = NoArgs extends CommandArgs<K> ? [args?: CommandArgs<K>] : [args: CommandArgs<K>];

// A plain call: the command's result, or a rejection with its error text.
export function invoke<K extends CommandName>(name: K, ...[args]: ArgsParam<K>): Promise<CommandResult<K>> {
  return invokeNative(name, args ?? {}) as Promise<CommandResult<K>>;
}

// The arguments of the player commands that name the player, and what stands for each in a
// report. A failure text may quote them in any spelling (the URL of the request, say), and no
// report of the page carries them; the page itself still shows the whole text.
const REPLACEMENTS = { gameName: "<name>", tagLine: "<tag>", puuid: "<puuid>" } as const;
const PLAYER_ARGUMENTS: { readonly [K in CommandName]?: readonly (keyof CommandArgs<K> & keyof typeof REPLACEMENTS)[] } = {
  api_find_summoner: ["gameName", "tagLine"],
  api_get_summoner_by_riot_id: ["gameName", "tagLine"],
  api_get_ranked_entries_by_puuid: ["puuid"],
  api_get_matches_by_puuid: ["puuid"],
};

export function playerIdentifiers<K extends CommandName>(name: K, args: Partial<CommandArgs<K>> | undefined): PlayerIdentifier[] {
  const values = args as Readonly<Record<string, unknown>> | undefined;
  return (PLAYER_ARGUMENTS[name] ?? []).flatMap((key) => {
    const value = values?.[key];
    return typeof value === "string" && value !== "" ? [{ value, replacement: REPLACEMENTS[key] }] : [];
  });
}

// A call whose failure is also reported, with the command's name and without the player it names,
// before the caller sees it.
export function invokeReported<K extends CommandName>(name: K, ...params: ArgsParam<K>): Promise<CommandResult<K>> {
  return invoke(name, ...params).catch((error: unknown) => {
    captureError(error, { invoke_cmd: name }, playerIdentifiers(name, params[0]));
    return Promise.reject(error);
  });
}
