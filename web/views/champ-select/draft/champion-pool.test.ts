import { describe, expect, it } from "vitest";
import type { MatchDto, MatchParticipant } from "../../../bridge/types";
import { championPoolFromMatches, participantRole } from "./champion-pool";

const ME = "me-puuid";

type MatchFields = Partial<MatchDto["info"]> & { player?: Partial<MatchParticipant> | null; id?: string };

let counter = 0;
function match({ player = {}, id, ...info }: MatchFields = {}): MatchDto {
  counter += 1;
  const participants = [
    { puuid: "someone-else", championId: 99, teamPosition: "MIDDLE" },
    ...(player === null ? [] : [{ puuid: ME, championId: 103, teamPosition: "MIDDLE", ...player }]),
  ] as MatchParticipant[];
  return {
    metadata: { matchId: id ?? `EUW1_${counter}`, participants: participants.map((p) => p.puuid) },
    info: {
      gameDuration: 1800,
      gameMode: "CLASSIC",
      gameType: "MATCHED_GAME",
      queueId: 420,
      gameCreation: 1_000 + counter,
      gameEndTimestamp: null,
      participants,
      ...info,
    },
  };
}

const pool = (matches: MatchDto[]) =>
  championPoolFromMatches(matches, ME, "middle").map((entry) => [entry.championId, entry.games]);

describe("championPoolFromMatches", () => {
  it("counts the player's champions in the role, most games first, then the most recent", () => {
    const matches = [
      match({ player: { championId: 1 }, gameCreation: 10 }),
      match({ player: { championId: 2 }, gameCreation: 30 }),
      match({ player: { championId: 1 }, gameCreation: 20 }),
      match({ player: { championId: 3 }, gameCreation: 40 }),
    ];
    expect(championPoolFromMatches(matches, ME, "middle")).toStrictEqual([
      { championId: 1, games: 2, lastPlayed: 20 },
      { championId: 3, games: 1, lastPlayed: 40 },
      { championId: 2, games: 1, lastPlayed: 30 },
    ]);
  });

  it.each([
    ["another game mode", { gameMode: "ARAM" }],
    ["a custom game", { gameType: "CUSTOM_GAME" }],
    ["a queue outside the list", { queueId: 450 }],
    ["a game shorter than 300 s", { gameDuration: 299 }],
    ["no participant for the player", { player: null }],
    ["no champion", { player: { championId: 0 } }],
    ["an early surrender", { player: { gameEndedInEarlySurrender: true } }],
    ["another role", { player: { teamPosition: "TOP" } }],
  ] as [string, MatchFields][])("skips %s", (_, fields) => {
    expect(pool([match(fields)])).toStrictEqual([]);
  });

  it.each([400, 420, 430, 440, 480, 490, 700])("counts queue %i, and a game of exactly 300 s", (queueId) => {
    expect(pool([match({ queueId, gameDuration: 300 })])).toStrictEqual([[103, 1]]);
  });

  it("counts a repeated match once and reads the first 50 matches only", () => {
    expect(pool([match({ id: "A" }), match({ id: "A" }), match({ id: "B" })])).toStrictEqual([[103, 2]]);
    const many = Array.from({ length: 50 }, () => match({ player: { championId: 1 } }));
    expect(pool([...many, match({ player: { championId: 2 } })])).toStrictEqual([[1, 50]]);
  });

  it("is empty without a puuid or a role", () => {
    expect(championPoolFromMatches([match()], undefined, "middle")).toStrictEqual([]);
    expect(championPoolFromMatches([match()], ME, undefined)).toStrictEqual([]);
  });
});

describe("participantRole", () => {
  it.each([
    ["TOP", "", "top"],
    ["utility", "", "support"],
    ["", "MIDDLE", "middle"],
    ["Invalid", "JUNGLE", "jungle"],
    ["BOTTOM", "TOP", "bottom"],
    ["", "Invalid", undefined],
  ])("team position %j, individual position %j: %j", (teamPosition, individualPosition, role) => {
    expect(participantRole({ teamPosition, individualPosition })).toBe(role);
  });
});
