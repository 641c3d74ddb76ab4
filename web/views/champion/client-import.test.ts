import { afterEach, describe, expect, it } from "vitest";
import { installFakeBridge, removeFakeBridge } from "../../tests/fake-bridge/install";
import { AHRI_SELECTION, championPage } from "../../tests/fixtures/champion";
import { importRunePage, importSummonerSpells } from "./client-import";

afterEach(removeFakeBridge);

describe("importRunePage", () => {
  it("writes the product's page for the champion, whatever its name holds", async () => {
    const fake = installFakeBridge({ answers: { lcu_apply_rune_page: { value: { pageId: 1300, status: "created" } } } });
    const reply = championPage({ champion: { id: 96, name: "Kog'Maw — <b>\u00e9" } });
    expect(await importRunePage(reply, AHRI_SELECTION)).toStrictEqual({ kind: "ok", applied: "created" });
    expect(fake.calls("lcu_apply_rune_page").map((call) => call.args)).toStrictEqual([
      {
        args: {
          name: "PRAVIK — Kog'Maw — <b>\u00e9",
          primaryStyleId: 8100,
          subStyleId: 8200,
          selectedPerkIds: [8112, 8139, 8140, 8135, 8226, 8210, 5008, 5008, 5011],
        },
      },
    ]);
  });

  it.each([
    ["a page with no free slot", { value: { pageId: null, status: "nofreeslot" } }, { kind: "no-free-slot" }],
    ["a skipped page", { value: { pageId: 7, status: "skipped" } }, { kind: "ok", applied: "skipped" }],
    ["a failure, as its text", { reject: "LCU not connected" }, { kind: "error", message: "LCU not connected" }],
  ])("answers %s and never rejects", async (_, answer, expected) => {
    installFakeBridge({ answers: { lcu_apply_rune_page: answer } });
    expect(await importRunePage(championPage(), AHRI_SELECTION)).toStrictEqual(expected);
  });
});

describe("importSummonerSpells", () => {
  const FLASH_IGNITE = [{ spells: [{ id: 4, name: "Flash" }, { id: 14, name: "Ignite" }] }];

  it.each([
    // case, reply changes, position, client pair, preferred, force → result, the pair sent or none
    ["sets the build's spell beside the client's Flash", {}, "middle", [7, 4], undefined, false, { kind: "ok", changed: true }, [14, 4]],
    ["asks for nothing when the pair is the client's", {}, "middle", [4, 14], undefined, false, { kind: "ok", changed: false }, undefined],
    ["sends an unchanged pair when forced", {}, "middle", [4, 14], undefined, true, { kind: "ok", changed: true }, [4, 14]],
    ["asks for Flash when the client has none and nothing is preferred", {}, "top", [14, 7], undefined, false, { kind: "needs-flash" }, undefined],
    ["imports a preference as it is", {}, "top", [14, 7], [6, 14], false, { kind: "ok", changed: true }, [6, 14]],
    ["applies Smite in the jungle", {}, "jungle", [4, 7], undefined, false, { kind: "ok", changed: true }, [4, 11]],
    ["never applies the jungle rule to an ARAM build", { queue: "aram" as const }, "jungle", [4, 7], undefined, false, { kind: "ok", changed: true }, [4, 14]],
    ["fails without spell data", { summonerSpells: [{ spells: [{ id: 4, name: "Flash" }] }] }, "middle", [4, 7], undefined, false, { kind: "error", message: "No spell data available" }, undefined],
  ])("%s", async (_, change, position, client, preferred, force, expected, sent) => {
    const fake = installFakeBridge({ answers: { lcu_set_my_spells: { value: null } } });
    const reply = championPage({ summonerSpells: FLASH_IGNITE, ...change });
    const preferredPair = preferred && { spell1Id: preferred[0]!, spell2Id: preferred[1]! };
    expect(await importSummonerSpells(reply, position, client[0]!, client[1]!, preferredPair, force)).toStrictEqual(expected);
    const calls = fake.calls("lcu_set_my_spells").map((call) => call.args);
    expect(calls).toStrictEqual(sent ? [{ spell1Id: sent[0], spell2Id: sent[1] }] : []);
  });

  it("answers a failed call with its text", async () => {
    installFakeBridge({ answers: { lcu_set_my_spells: { reject: "LCU PATCH /lol-champ-select/v1/session/my-selection → 500 Internal Server Error" } } });
    expect(await importSummonerSpells(championPage(), "middle", 7, 4)).toStrictEqual({
      kind: "error",
      message: "LCU PATCH /lol-champ-select/v1/session/my-selection → 500 Internal Server Error",
    });
  });
});
