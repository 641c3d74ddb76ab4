import { renderHook, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { installFakeBridge, removeFakeBridge } from "../../tests/fake-bridge/install";
import { useCurrentAccount } from "./current-account";
import { homeRedirectPath } from "./home-view";

afterEach(removeFakeBridge);

const account = (puuid: string, gameName: string, lastSeenAt: number, region = "EUW1") => ({
  puuid,
  gameName,
  tagLine: "EUW",
  region,
  profileIconId: 29,
  summonerLevel: 30,
  lastSeenAt,
});

async function currentOf(file: unknown) {
  installFakeBridge(file === undefined ? {} : { stores: { "accounts.json": file } });
  const { result } = renderHook(() => useCurrentAccount());
  expect(result.current.hydrated).toBe(false);
  await waitFor(() => expect(result.current.hydrated).toBe(true));
  return result.current.currentAccount;
}

describe("the current saved account", () => {
  it("is the one of the stored puuid", async () => {
    const file = { accounts: [account("a", "Older", 1), account("b", "Newer", 2)], currentPuuid: "a" };
    expect((await currentOf(file))?.gameName).toBe("Older");
  });

  it.each([
    ["no current puuid", { accounts: [account("a", "Older", 1), account("b", "Newer", 2)], currentPuuid: null }],
    ["a current puuid no longer saved", { accounts: [account("a", "Older", 1), account("b", "Newer", 2)], currentPuuid: "gone" }],
  ])("with %s is the most recently seen", async (_, file) => {
    expect((await currentOf(file))?.gameName).toBe("Newer");
  });

  it.each([
    ["no file", undefined],
    ["no accounts", {}],
    ["accounts that are no list", { accounts: { a: 1 } }],
    ["entries without the parts of a profile path", { accounts: [{ puuid: "a", gameName: "", region: "EUW1" }, null, 7] }],
  ])("is none with %s", async (_, file) => {
    expect(await currentOf(file)).toBeNull();
  });
});

describe("the home redirect", () => {
  it.each([
    [account("a", "Blue Fox", 1), "/summoner-profile/euw1/Blue%20Fox/EUW"],
    [{ ...account("a", "Ünï/code?", 1, "KR"), tagLine: "#1" }, "/summoner-profile/kr/%C3%9Cn%C3%AF%2Fcode%3F/%231"],
  ])("encodes each part of %j", (saved, path) => {
    expect(homeRedirectPath(saved)).toBe(path);
  });
});
