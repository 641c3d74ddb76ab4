import { act, fireEvent, render, screen } from "@testing-library/react";
import { MemoryRouter, useLocation } from "react-router";
import { QueryClientProvider } from "@tanstack/react-query";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { AssetProvider, createAssetResolver } from "../bridge/assets";
import { createTestQueryClient } from "../tests/query-clients";
import { installFakeBridge, recordTelemetry, removeFakeBridge, type TelemetryRecord } from "../tests/fake-bridge/install";
import { PlayerSearch } from "./player-search";

const CHAMPIONS = ["Aatrox", "Ahri", "Akali"].map((name, id) => ({ id, name, slug: name.toLowerCase() }));

let telemetry: TelemetryRecord;
beforeEach(() => (telemetry = recordTelemetry()));
afterEach(() => {
  telemetry.restore();
  removeFakeBridge();
});

let path = "/";
function Where() {
  path = useLocation().pathname;
  return null;
}

async function renderSearch(answers: Record<string, { value: unknown } | { reject: string }> = {}) {
  const fake = installFakeBridge({ answers: { lolalytics_list_champions: { value: CHAMPIONS }, ...answers } });
  render(
    <QueryClientProvider client={createTestQueryClient()}>
      <MemoryRouter>
        <AssetProvider resolver={createAssetResolver()}>
          <PlayerSearch />
          <Where />
        </AssetProvider>
      </MemoryRouter>
    </QueryClientProvider>,
  );
  await act(async () => undefined);
  const input = screen.getByRole("combobox");
  const type = (text: string) => act(async () => void fireEvent.change(input, { target: { value: text } }));
  const key = (name: string) => act(async () => void fireEvent.keyDown(input, { key: name }));
  return { fake, input, type, key };
}

const events = () => telemetry.events.map((e) => e.event);
const activeOption = () => screen.getAllByRole("option").findIndex((option) => option.getAttribute("aria-selected") === "true");

describe("the player search", () => {
  it("sends search.opened once per opening, again after Escape", async () => {
    const { type, key } = await renderSearch();
    await type("a");
    await type("ah");
    await type("ahr");
    expect(events()).toStrictEqual(["search.opened"]);
    await key("Escape");
    expect(screen.queryByRole("listbox")).toBeNull();
    await type("ahri");
    expect(events()).toStrictEqual(["search.opened", "search.opened"]);
  });

  it("keeps the active option within the list and starts again at the first when the list changes", async () => {
    const { type, key } = await renderSearch();
    await type("a");
    expect(screen.getAllByRole("option")).toHaveLength(4);
    for (let i = 0; i < 6; i++) await key("ArrowDown");
    expect(activeOption()).toBe(3);
    await type("ah");
    expect(activeOption()).toBe(0);
    await key("ArrowUp");
    expect(activeOption()).toBe(0);
    await key("Enter");
    expect(path).toBe("/champion/ahri");
  });

  it("selects a champion by a click and opens its page", async () => {
    const { type } = await renderSearch();
    await type("akal");
    await act(async () => void fireEvent.click(screen.getByRole("option", { name: /Akali/ })));
    expect(path).toBe("/champion/akali");
    expect(telemetry.events.at(-1)).toStrictEqual({ event: "search.champion_selected", properties: { slug: "akali" } });
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it.each([
    ["Summoner NOT FOUND on any region", ["search.player_not_found"]],
    ["lookup proxy: rate limited, try again shortly", []],
  ])("shows the failure %j and reports %j", async (text, reported) => {
    const { type, key } = await renderSearch({ api_find_summoner: { reject: text } });
    await type("Blue Fox#EUW");
    await key("Enter");
    expect(screen.getByText(text)).toBeTruthy();
    expect(events().filter((name) => name.startsWith("search.player"))).toStrictEqual(reported);
    await type("Blue Fox#EU");
    expect(screen.queryByText(text)).toBeNull();
  });

  it("shows a failure that quotes the player in full and reports it without them", async () => {
    const text = "error sending request for url (https://proxy.pravik.test/v1/find/Blue%20Fox/EUW): connect timed out after 10000 ms";
    const { type, key } = await renderSearch({ api_find_summoner: { reject: text } });
    await type("  Blue Fox # EUW ");
    await key("Enter");
    expect(screen.getByText(text)).toBeTruthy();
    expect(telemetry.errors).toStrictEqual([
      {
        error: "error sending request for url (https://proxy.pravik.test/v1/find/<name>/<tag>): connect timed out after 10000 ms",
        properties: { invoke_cmd: "api_find_summoner" },
      },
    ]);
  });

  it("without a tag offers the hint, and neither Enter nor a click looks anything up", async () => {
    const { type, key, fake, input } = await renderSearch();
    await type("Blue Fox#");
    const options = screen.getAllByRole("option");
    expect(options).toHaveLength(1);
    expect(options[0]!.textContent).toBe("Blue Fox — type #TAG to search");
    await act(async () => void fireEvent.click(options[0]!));
    expect(document.activeElement).toBe(input);
    await key("Escape");
    await key("Enter");
    expect(fake.calls("api_find_summoner")).toStrictEqual([]);
  });
});
