import { describe, expect, it } from "vitest";
import type { ChampionPageReply, TierListReply } from "../../../bridge/types";
import { drafted, page, row } from "./fixtures";
import { answersPick, currentPatchRows } from "./use-draft-analysis";

const list = (patch: string | undefined, cid: number): TierListReply => ({
  ...(patch === undefined ? {} : { patch }),
  champions: [row(cid, "top")],
});

describe("currentPatchRows", () => {
  // Tier lists in role order: top, jungle, middle, bottom, support.
  it.each([
    ["the player's role decides the patch", [list("15.1", 1), list("15.1", 2), list("15.2", 3), undefined, list("15.2", 5)], "middle", "15.2", [3, 5]],
    ["else the first loaded list", [undefined, list("15.1", 2), list("15.2", 3), list("15.1", 4), undefined], "top", "15.1", [2, 4]],
    ["without a role too", [undefined, undefined, list("15.2", 3), list("15.1", 4), undefined], undefined, "15.2", [3]],
    ["nothing loaded", [undefined, undefined, undefined, undefined, undefined], "top", undefined, []],
  ] as const)("%s", (_, lists, role, patch, cids) => {
    const result = currentPatchRows(lists, role);
    expect(result.patch).toBe(patch);
    expect(result.rows.map((r) => r.cid)).toStrictEqual(cids);
  });
});

describe("answersPick", () => {
  const pick = drafted(5, 122, "top");
  const filters = { tier: "gold", region: "euw", patch: "15.1" };
  const reply = page(122, "top", { tier: "gold", region: "euw" });

  it.each([
    ["the exact answer", {}, true],
    ["another champion", { champion: { id: 1, name: "x" } }, false],
    ["another lane", { lane: "middle" }, false],
    ["another build mode", { queue: "aram" }, false],
    ["another rank", { tier: "iron" }, false],
    ["another region", { region: "kr" }, false],
    ["another patch", { patch: "15.2" }, false],
  ] as [string, Partial<ChampionPageReply>, boolean][])("%s: %j", (_, change, accepted) => {
    expect(answersPick({ ...reply, ...change }, pick, filters)).toBe(accepted);
  });

  it("accepts any patch while the current one is unknown, and nothing without a reply", () => {
    expect(answersPick({ ...reply, patch: "14.1" }, pick, { ...filters, patch: undefined })).toBe(true);
    expect(answersPick(undefined, pick, filters)).toBe(false);
  });
});
