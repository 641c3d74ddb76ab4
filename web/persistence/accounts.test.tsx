import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { act, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createLcuStatusStore } from "../bridge/live-stores";
import { errorMessage } from "../bridge/native";
import { createTestQueryClient } from "../tests/query-clients";
import type { SummonerProfile } from "../bridge/types";
import { installFakeBridge, recordTelemetry, removeFakeBridge, type TelemetryRecord } from "../tests/fake-bridge/install";
import { useAccountSync, useSavedAccounts } from "./accounts";
import type { SavedAccount } from "./saved-accounts";

const MINUTE = 60_000;
const SUMMONER: SummonerProfile = { puuid: "puuid-blue", gameName: "Blue Fox", tagLine: "EUW", summonerLevel: 31, profileIconId: 4 };
const saved = (puuid: string, lastSeenAt: number, extra: Partial<SavedAccount> = {}): SavedAccount => ({
  puuid,
  gameName: `Name ${puuid}`,
  tagLine: "TAG",
  region: "EUW1",
  profileIconId: 1,
  summonerLevel: 10,
  lastSeenAt,
  ...extra,
});

let telemetry: TelemetryRecord;
let client: QueryClient;

beforeEach(() => {
  telemetry = recordTelemetry();
  client = createTestQueryClient();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});

afterEach(() => {
  telemetry.restore();
  removeFakeBridge();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
const reports = () => telemetry.errors.map(({ error, properties }) => [errorMessage(error), properties] as const);

describe("the saved accounts", () => {
  it("start empty and read without a file", async () => {
    installFakeBridge();
    const { result } = renderHook(() => useSavedAccounts());
    await waitFor(() => expect(result.current.hydrated).toBe(true));
    expect(result.current).toMatchObject({ accounts: [], currentAccount: undefined, currentPuuid: null });
    expect(reports()).toStrictEqual([]);
  });

  it("are read newest first; removing the current one falls back to the most recently seen", async () => {
    const fake = installFakeBridge({
      stores: { "accounts.json": { accounts: [saved("a", 1), saved("b", 3), saved("c", 2)], currentPuuid: "b", other: true } },
    });
    const { result } = renderHook(() => useSavedAccounts());
    await waitFor(() => expect(result.current.hydrated).toBe(true));
    expect(result.current.accounts.map((account) => account.puuid)).toStrictEqual(["b", "c", "a"]);
    expect(result.current.currentAccount?.puuid).toBe("b");

    await act(() => result.current.removeAccount("b"));
    expect(result.current.currentPuuid).toBeNull();
    expect(result.current.currentAccount?.puuid).toBe("c");
    expect(fake.storeFile("accounts.json")).toStrictEqual({ accounts: [saved("c", 2), saved("a", 1)], currentPuuid: null, other: true });
  });

  it("refuse an account without puuid, name or region", async () => {
    const fake = installFakeBridge();
    const { result } = renderHook(() => useSavedAccounts());
    await act(() => result.current.upsertAccount({ ...saved("", 0), puuid: "" }));
    await act(() => result.current.upsertAccount({ ...saved("x", 0), region: "" }));
    expect(result.current.accounts).toStrictEqual([]);
    expect(fake.calls("plugin:store|set")).toStrictEqual([]);
    expect(reports()).toStrictEqual([
      ["[saved-accounts] refusing to upsert invalid account", { scope: "saved-accounts" }],
      ["[saved-accounts] refusing to upsert invalid account", { scope: "saved-accounts" }],
    ]);
  });

  it.each<[string, unknown[], unknown, string[], string | null]>([
    ["a region that is no text", [saved("a", 1), saved("b", 2, { region: 5 as unknown as string })], "b", ["a"], "b"],
    ["a name that is an object", [{ ...saved("a", 1), gameName: { first: "x" } }, saved("b", 2)], "a", ["b"], "a"],
    ["entries that are no objects", ["a", null, 7, [saved("c", 3)], saved("b", 2)], 42, ["b"], null],
    ["a time that is a text", [{ ...saved("a", 1), lastSeenAt: "1" }, saved("b", 2, { profileIconId: 1.5 })], null, [], null],
  ])("read only the accounts that fit, with %s, and leave the file as it is", async (_case, accounts, current, read, currentPuuid) => {
    const file = { accounts, currentPuuid: current };
    const fake = installFakeBridge({ stores: { "accounts.json": structuredClone(file) } });
    const { result } = renderHook(() => useSavedAccounts());
    await waitFor(() => expect(result.current.hydrated).toBe(true));
    expect(result.current.accounts.map((account) => account.puuid)).toStrictEqual(read);
    expect(result.current.currentPuuid).toBe(currentPuuid);
    expect(fake.storeFile("accounts.json")).toStrictEqual(file);
    expect(reports()).toStrictEqual([]);
  });

  it("report a file that cannot be read and start empty", async () => {
    installFakeBridge({ stores: { "accounts.json": [1, 2] } });
    const { result } = renderHook(() => useSavedAccounts());
    await waitFor(() => expect(result.current.hydrated).toBe(true));
    expect(result.current.accounts).toStrictEqual([]);
    expect(reports()).toStrictEqual([
      ["[saved-accounts] hydration failed", { scope: "saved-accounts", error: "store accounts.json is not a JSON object" }],
    ]);
  });
});

function connectedClient(stores: Record<string, unknown> = {}, summoner: unknown = { value: SUMMONER }) {
  const fake = installFakeBridge({
    stores,
    answers: {
      lcu_is_connected: { value: true },
      lcu_get_current_summoner: summoner as { value: unknown },
      lcu_get_platform_id: { value: "EUW1" },
    },
  });
  const status = createLcuStatusStore();
  const hook = renderHook(
    () => {
      useAccountSync(status);
      return useSavedAccounts();
    },
    { wrapper },
  );
  return { fake, hook };
}

const synced = async () => {
  await waitFor(() => {
    expect(client.getQueryState(["lcu-current-summoner"])?.status).toBe("success");
    expect(client.getQueryState(["lcu-platform-id"])?.status).toBe("success");
  });
  await act(async () => undefined);
};

describe("the account sync", () => {
  it("saves the account logged into the client and makes it current", async () => {
    const { fake, hook } = connectedClient();
    await waitFor(() => expect(hook.result.current.currentPuuid).toBe(SUMMONER.puuid));
    const file = fake.storeFile("accounts.json") as { accounts: SavedAccount[]; currentPuuid: string };
    expect(file.currentPuuid).toBe(SUMMONER.puuid);
    expect(file.accounts).toHaveLength(1);
    expect(Object.keys(file.accounts[0]!)).toStrictEqual([
      "puuid",
      "gameName",
      "tagLine",
      "region",
      "profileIconId",
      "summonerLevel",
      "lastSeenAt",
    ]);
    expect(file.accounts[0]).toMatchObject({ ...SUMMONER, region: "EUW1" });
    expect(Date.now() - file.accounts[0]!.lastSeenAt).toBeLessThan(MINUTE);
  });

  it.each([
    ["an unchanged account stamped 5 minutes ago", 5 * MINUTE, {}, false],
    ["an unchanged account stamped 11 minutes ago", 11 * MINUTE, {}, true],
    ["an account whose profile icon changed", MINUTE, { profileIconId: 3 }, true],
    ["an account saved on another platform", MINUTE, { region: "NA1" }, true],
  ])("on reconnection, %s is rewritten: %s", async (_case, ago, differs, rewritten) => {
    const stamp = Date.now() - ago;
    const account = { ...SUMMONER, region: "EUW1", lastSeenAt: stamp, ...differs };
    const { fake, hook } = connectedClient({
      "accounts.json": { accounts: [account, saved("older", 1)], currentPuuid: SUMMONER.puuid },
    });
    await synced();
    const writes = fake.calls("plugin:store|set").filter((call) => call.args.key === "accounts");
    expect(writes).toHaveLength(rewritten ? 1 : 0);
    expect(hook.result.current.accounts[0]?.puuid).toBe(SUMMONER.puuid);
    if (rewritten) expect(hook.result.current.accounts[0]).toMatchObject({ ...SUMMONER, region: "EUW1" });
  });

  it("reports once per connection when a client query keeps failing after its five retries", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval"] });
    const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
    const syncReports = () => reports().filter(([, properties]) => properties?.scope === "lcu");
    const { fake } = connectedClient({}, { reject: "LCU summoner not ready" });
    // 1 + 2 + 3 + 4 + 5 s of retries after the first failure.
    await advance(15_500);
    expect(fake.calls("lcu_get_current_summoner")).toHaveLength(6);
    const report = [
      "[lcu] account sync failed after retries",
      {
        scope: "lcu",
        lcu_connected: true,
        summonerStatus: "error",
        platformStatus: "success",
        summonerError: "LCU summoner not ready",
        platformError: null,
      },
    ];
    expect(syncReports()).toStrictEqual([report]);
    // The query cache reports the failed query too, by its key.
    expect(reports()).toContainEqual(["LCU summoner not ready", { query_kind: "lcu-current-summoner", kind: "query" }]);

    // Fetched again every 15 s while connected, without a second report.
    await advance(31_000);
    expect(fake.calls("lcu_get_current_summoner").length).toBeGreaterThan(6);
    expect(syncReports()).toStrictEqual([report]);

    await act(async () => void fake.emit("lcu-status", false));
    await act(async () => void fake.emit("lcu-status", true));
    await advance(16_000);
    expect(syncReports()).toStrictEqual([report, report]);
    expect(fake.storeFile("accounts.json")).toBeUndefined();
  });
});
