import { afterEach, describe, expect, it } from "vitest";
import { installFakeBridge, recordTelemetry, removeFakeBridge } from "../tests/fake-bridge/install";
import { invoke, invokeReported } from "./commands";
import { BRIDGE_MISSING, errorMessage, invokeNative, listenNative, pageConfig, type NativeBridge } from "./native";

afterEach(removeFakeBridge);

function installBridge(bridge: Partial<NativeBridge>) {
  Object.defineProperty(window, "__PRAVIK__", { value: bridge, configurable: true });
}

describe("calling a command", () => {
  it("leaves an absent optional value out of the arguments", async () => {
    const fake = installFakeBridge({ answers: { lolalytics_get_tierlist: { value: {} } } });
    await invoke("lolalytics_get_tierlist", { tier: "gold", region: "euw", lane: undefined });
    await invoke("lolalytics_get_tierlist", { tier: "gold", region: "euw", lane: "support" });
    const [allLanes, support] = fake.calls("lolalytics_get_tierlist");
    expect(allLanes?.args).toStrictEqual({ tier: "gold", region: "euw" });
    expect(support?.args).toStrictEqual({ tier: "gold", region: "euw", lane: "support" });
  });

  it("sends an empty object for a command without arguments", async () => {
    const fake = installFakeBridge();
    await invoke("lcu_is_connected");
    expect(fake.calls("lcu_is_connected")[0]?.args).toStrictEqual({});
  });

  it.each([
    ["a plain text", () => Promise.reject("LCU not connected"), "LCU not connected"],
    ["an Error", () => Promise.reject(new Error("Failed to fetch items: timeout")), "Failed to fetch items: timeout"],
    ["an object with a message", () => Promise.reject({ message: "boom" }), "boom"],
    ["a number", () => Promise.reject(42), "42"],
    [
      "a throw before any promise",
      () => {
        throw new TypeError("cyclic object");
      },
      "cyclic object",
    ],
  ])("turns a rejection with %s into its plain text", async (_case, reply, text) => {
    installBridge({ invoke: reply as NativeBridge["invoke"] });
    await expect(invokeNative("dd_get_items")).rejects.toBe(text);
  });

  it("rejects with a text while no bridge exists", async () => {
    removeFakeBridge();
    await expect(invoke("lcu_is_connected")).rejects.toBe(BRIDGE_MISSING);
    await expect(listenNative("lcu-status", () => {})).rejects.toBe(BRIDGE_MISSING);
  });

  it("reports a failed reporting call with the command's name and rejects with the same value", async () => {
    installFakeBridge({ answers: { api_find_summoner: { reject: "Summoner not found on any region" } } });
    const telemetry = recordTelemetry();
    try {
      await expect(invokeReported("api_find_summoner", { gameName: "a", tagLine: "b" })).rejects.toBe(
        "Summoner not found on any region",
      );
      await expect(invoke("api_find_summoner", { gameName: "a", tagLine: "b" })).rejects.toBeDefined();
      expect(telemetry.errors).toStrictEqual([
        { error: "Summoner not found on any region", properties: { invoke_cmd: "api_find_summoner" } },
      ]);
    } finally {
      telemetry.restore();
    }
  });
});

describe("errorMessage", () => {
  it.each([
    ["text", "text"],
    [new Error("from error"), "from error"],
    [{ message: 7 }, "[object Object]"],
    [undefined, "undefined"],
  ])("%s gives %s", (value, text) => {
    expect(errorMessage(value)).toBe(text);
  });
});

describe("the page's configuration", () => {
  it("is the shell's config member, or nulls without one", () => {
    installFakeBridge({ config: { analyticsHost: "https://a.example", analyticsKey: "phc_x" } });
    expect(pageConfig()).toStrictEqual({ analyticsHost: "https://a.example", analyticsKey: "phc_x" });
    installBridge({});
    expect(pageConfig()).toStrictEqual({ analyticsHost: null, analyticsKey: null });
  });
});
