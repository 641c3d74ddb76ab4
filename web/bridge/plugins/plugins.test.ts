import { afterEach, describe, expect, it } from "vitest";
import { installFakeBridge, removeFakeBridge } from "../../tests/fake-bridge/install";
import { getVersion } from "./app";
import { openUrl } from "./opener";
import { relaunch } from "./process";
import { getStore, loadStore } from "./store";
import { checkForUpdate } from "./updater";
import { isMaximized, toggleMaximizeWindow } from "./window";

afterEach(removeFakeBridge);

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("the store client", () => {
  it("tells an absent key from a stored null and keeps the file's other keys", async () => {
    const fake = installFakeBridge({ stores: { "settings.json": { unknown: { kept: true }, cleared: null } } });
    const store = await loadStore("settings.json");
    expect(await store.get("cleared")).toBeNull();
    expect(await store.get("missing")).toBeUndefined();
    await store.set("autoImport", { enabled: false });
    expect(fake.storeFile("settings.json")).toStrictEqual({
      unknown: { kept: true },
      cleared: null,
      autoImport: { enabled: false },
    });
    expect(await store.keys()).toStrictEqual(["unknown", "cleared", "autoImport"]);
    expect(await store.delete("cleared")).toBe(true);
    expect(await store.delete("cleared")).toBe(false);
  });

  it("sends the contract's arguments, autosave left out unless given", async () => {
    const fake = installFakeBridge();
    const settings = await loadStore("settings.json");
    const accounts = await loadStore("accounts.json", { autoSave: 250 });
    expect(fake.calls("plugin:store|load").map((call) => call.args)).toStrictEqual([
      { path: "settings.json" },
      { path: "accounts.json", autoSave: 250 },
    ]);
    await settings.set("k", 1);
    expect(fake.calls("plugin:store|set")[0]?.args).toStrictEqual({ rid: settings.rid, key: "k", value: 1 });
    expect(accounts.rid).not.toBe(settings.rid);
    expect((await getStore("accounts.json"))?.rid).toBe(accounts.rid);
    expect(await getStore("never.json")).toBeNull();
  });

  it("writes without autosave only on save, and reload drops what was not saved", async () => {
    const fake = installFakeBridge({ stores: { "accounts.json": { a: 1 } } });
    const store = await loadStore("accounts.json", { autoSave: false });
    await store.set("a", 2);
    expect(fake.storeFile("accounts.json")).toStrictEqual({ a: 1 });
    await store.reload();
    expect(await store.get("a")).toBe(1);
    await store.set("a", 3);
    await store.save();
    expect(fake.storeFile("accounts.json")).toStrictEqual({ a: 3 });
  });

  it.each([
    ["a directory part", "../settings.json"],
    ["a backslash", "a\\b.json"],
    ["a NUL", "a\0.json"],
  ])("refuses a store name with %s", async (_case, path) => {
    installFakeBridge();
    await expect(loadStore(path)).rejects.toMatch(/^store path not allowed/);
  });

  it("fails to load a file that is not a JSON object", async () => {
    installFakeBridge({ stores: { "settings.json": [1, 2] } });
    await expect(loadStore("settings.json")).rejects.toBe("store settings.json is not a JSON object");
  });
});

describe("the other plug-ins", () => {
  it("offers an update as an object whose steps name its resource", async () => {
    const fake = installFakeBridge({
      update: { rid: 7, version: "0.4.0", currentVersion: "0.3.0", body: "notes", date: null },
    });
    const update = await checkForUpdate();
    expect(update?.version).toBe("0.4.0");
    await update?.downloadAndInstall();
    expect(fake.calls("plugin:updater|download_and_install")[0]?.args).toStrictEqual({ rid: 7 });
  });

  it("answers no update with null", async () => {
    installFakeBridge();
    expect(await checkForUpdate()).toBeNull();
  });

  it("passes the opener's refusal through as text", async () => {
    const fake = installFakeBridge();
    await expect(openUrl("file:///etc/passwd")).rejects.toBe("url not allowed by the opener scope: file");
    await openUrl("https://example.com/a");
    expect(fake.openedUrls()).toStrictEqual(["https://example.com/a"]);
  });

  it("leaves a restart unanswered", async () => {
    const fake = installFakeBridge();
    let answered = false;
    void relaunch().finally(() => (answered = true));
    await settle();
    expect(answered).toBe(false);
    expect(fake.pending("plugin:process|restart")).toHaveLength(1);
  });

  it("reads the application and window state", async () => {
    installFakeBridge();
    expect(await getVersion()).toBe("0.3.0");
    expect(await isMaximized()).toBe(false);
    await toggleMaximizeWindow();
    expect(await isMaximized()).toBe(true);
  });
});
