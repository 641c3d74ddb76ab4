import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useNavigate, Route, Routes, type NavigateFunction } from "react-router";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { createAssetResolver } from "../../bridge/assets";
import { NO_BUILD_DATA } from "../../bridge/queries/champion-stats";
import { createTestQueryClient } from "../../tests/query-clients";
import { Providers } from "../../shell/providers";
import { installFakeBridge, recordTelemetry, removeFakeBridge, type TelemetryRecord } from "../../tests/fake-bridge/install";
import type { FakeAnswer, FakeControl } from "../../tests/fake-bridge/fake-bridge";
import { RUNE_TREES, SUMMONER_SPELLS, championPage } from "../../tests/fixtures/champion";
import { CHAMPION_ROUTE, ChampionBuildView } from "./champion-build-view";

let telemetry: TelemetryRecord;
beforeEach(() => {
  telemetry = recordTelemetry();
});
// Generous: CI may have two busy cores.
const SOON = { timeout: 10_000 };

afterEach(() => {
  telemetry.restore();
  removeFakeBridge();
});

let navigate: NavigateFunction | undefined;
function Navigator() {
  navigate = useNavigate();
  return null;
}

function open(path: string, champion: FakeAnswer | ((args: Readonly<Record<string, unknown>>) => unknown)): FakeControl {
  const fake = installFakeBridge({
    answers: { dd_get_rune_trees: { value: RUNE_TREES }, dd_get_summoner_spells: { value: SUMMONER_SPELLS } },
  });
  fake.answer("lolalytics_get_champion", champion);
  render(
    <Providers client={createTestQueryClient()} resolver={createAssetResolver()} initialPath={path}>
      <Navigator />
      <Routes>
        <Route path={CHAMPION_ROUTE} element={<ChampionBuildView />} />
      </Routes>
    </Providers>,
  );
  return fake;
}

// The statistics service answers with the lane it was asked for, else the champion's own.
const service = (ownLane: string) => (args: Readonly<Record<string, unknown>>) =>
  championPage({ lane: typeof args.lane === "string" ? args.lane : ownLane, tier: String(args.tier), region: String(args.region) });

const requests = (fake: FakeControl) => fake.calls("lolalytics_get_champion").map((call) => call.args);
const lane = (name: string) => screen.getByRole("button", { name, pressed: true });

describe("the champion build view", () => {
  it("asks without a lane for a slug alone, shows the service's lane and asks again only for a chosen one", async () => {
    const fake = open("/champion/ahri", service("middle"));
    await screen.findByRole("region", { name: "Runes and spells" }, SOON);
    expect(lane("Middle")).toBeTruthy();
    expect(requests(fake)).toStrictEqual([{ slug: "ahri", queue: "ranked", tier: "emerald_plus", region: "global" }]);

    fireEvent.click(screen.getByRole("button", { name: "Jungle" }));
    await waitFor(() => expect(requests(fake)).toHaveLength(2), SOON);
    expect(requests(fake)[1]).toStrictEqual({ slug: "ahri", queue: "ranked", tier: "emerald_plus", region: "global", lane: "jungle" });
    await waitFor(() => expect(lane("Jungle")).toBeTruthy(), SOON);
  });

  it("reads a support route as the utility lane and asks for the support role", async () => {
    const fake = open("/champion/ahri/platinum/support/euw", service("middle"));
    await screen.findByRole("region", { name: "Runes and spells" }, SOON);
    expect(lane("Utility")).toBeTruthy();
    expect(requests(fake)).toStrictEqual([{ slug: "ahri", queue: "ranked", tier: "platinum", region: "euw", lane: "support" }]);
  });

  it("never asks for a new champion with the previous route's lane", async () => {
    const fake = open("/champion/ahri/emerald_plus/jungle/global", service("middle"));
    await screen.findByRole("region", { name: "Runes and spells" }, SOON);
    act(() => void navigate!("/champion/annie"));
    await waitFor(() => expect(requests(fake)).toHaveLength(2), SOON);
    expect(requests(fake)[1]).toStrictEqual({ slug: "annie", queue: "ranked", tier: "emerald_plus", region: "global" });
    await waitFor(() => expect(lane("Middle")).toBeTruthy(), SOON);
  });

  it.each([
    ["the service's error text", { reject: "Lolalytics API returned 404 Not Found: champion nobody" }, "Lolalytics API returned 404 Not Found: champion nobody"],
    ["the text for an empty page", { value: null }, NO_BUILD_DATA],
    ["the text for a page whose champion is null", { value: { ...championPage(), champion: null } }, NO_BUILD_DATA],
    ["the text for a page without its runes", { value: { ...championPage(), primaryRunes: undefined, statMods: null } }, NO_BUILD_DATA],
  ])("shows %s when there is no build, without asking again", async (_, answer, text) => {
    const fake = open("/champion/nobody", answer as FakeAnswer);
    expect(await screen.findByText("No data available", {}, SOON)).toBeTruthy();
    expect(screen.getByText(text)).toBeTruthy();
    expect(requests(fake)).toHaveLength(1);
  });
});
