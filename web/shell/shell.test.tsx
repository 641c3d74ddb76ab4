import { act, render, screen } from "@testing-library/react";
import { useEffect, useState } from "react";
import { MemoryRouter, NavigationType, Route, Routes, useLocation, useNavigate } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { LiveStore } from "../bridge/live-stores";
import { IDLE_SNAPSHOT } from "../bridge/snapshot";
import type { ChampSelectSnapshot, ChampionEntry } from "../bridge/types";
import type { RecentSearch } from "../persistence/recent-searches";
import { recordTelemetry, type TelemetryRecord } from "../tests/fake-bridge/install";
import { useAutoNavigation } from "./auto-navigation";
import { ErrorBoundary } from "./error-boundary";
import { followHistory, type HistoryTrail } from "./history-availability";
import { platformLabel } from "./platform-labels";
import { championMatches, lookupFailure, parseSearch, profilePath, recentMatches } from "./player-search-model";
import { isReservedKey } from "./reserved-keys";
import { SplashScreen } from "./splash-screen";

describe("the search input", () => {
  it.each([
    ["  Blue Fox  #  EUW#1 ", { text: "Blue Fox  #  EUW#1", gameName: "Blue Fox", tagLine: "EUW#1", canSearch: true }],
    ["Blue Fox#", { text: "Blue Fox#", gameName: "Blue Fox", tagLine: "", canSearch: false }],
    ["ahri", { text: "ahri", gameName: "ahri", tagLine: "", canSearch: false }],
    ["#EUW", { text: "#EUW", gameName: "", tagLine: "EUW", canSearch: false }],
    ["   ", { text: "", gameName: "", tagLine: "", canSearch: false }],
  ])("%j parses to %j", (input, parsed) => {
    expect(parseSearch(input)).toMatchObject(parsed);
  });

  const recent = (gameName: string, tagLine: string): RecentSearch => ({ gameName, tagLine, region: "EUW1", profileIconId: 1, timestamp: 0 });
  const recents = [recent("Blue Fox", "EUW"), recent("Red Cat", "NA1"), recent("Quiet", "KR")];
  const champions: ChampionEntry[] = ["Aatrox", "Ahri", "Akali", "Alistar", "Amumu", "Anivia", "Annie"].map((name, id) => ({
    id,
    name,
    slug: name.toLowerCase(),
  }));

  it.each([
    ["", ["Blue Fox", "Red Cat", "Quiet"], []],
    ["e", ["Blue Fox", "Red Cat", "Quiet"], ["Annie"]],
    ["A", ["Red Cat"], ["Aatrox", "Ahri", "Akali", "Alistar", "Amumu"]],
    ["fox#e", ["Blue Fox"], []],
    ["ahri#", [], []],
  ])("%j offers the recent searches %j and the champions %j", (input, recentNames, championNames) => {
    const parsed = parseSearch(input);
    expect(recentMatches(recents, parsed).map((entry) => entry.gameName)).toStrictEqual(recentNames);
    expect(championMatches(champions, parsed).map((entry) => entry.name)).toStrictEqual(championNames);
  });

  it("offers no champions before the list arrives", () => {
    expect(championMatches(undefined, parseSearch("a"))).toStrictEqual([]);
  });

  it("puts every part of a Riot ID into the profile path percent-encoded", () => {
    expect(profilePath("EUW1", "Blue Fox/..", "E#1?")).toBe("/summoner-profile/EUW1/Blue%20Fox%2F../E%231%3F");
  });

  it.each([
    ["Summoner not found on any region", "Summoner not found on any region"],
    [new Error("lookup proxy: HTTP 429"), "lookup proxy: HTTP 429"],
    [undefined, "Player not found"],
    [null, "Player not found"],
  ])("a lookup failing with %j shows %j", (error, text) => {
    expect(lookupFailure(error)).toBe(text);
  });
});

describe("small tables", () => {
  it.each([
    ["euw1", "EUW"],
    ["EUN1", "EUNE"],
    ["la2", "LAS"],
    ["ME1", "ME1"],
    ["xx9", "xx9"],
  ])("the platform %s reads %s", (id, label) => {
    expect(platformLabel(id)).toBe(label);
  });

  const key = (key: string, code: string, modifiers: { ctrlKey?: boolean; metaKey?: boolean } = {}) => ({
    key,
    code,
    ctrlKey: false,
    metaKey: false,
    ...modifiers,
  });
  it.each([
    ["F5", key("F5", "F5"), true],
    ["Shift+F5", key("F5", "F5"), true],
    ["F12", key("F12", "F12"), true],
    ["Ctrl+R", key("r", "KeyR", { ctrlKey: true }), true],
    ["Cmd+Shift+R", key("R", "KeyR", { metaKey: true }), true],
    ["Ctrl+F", key("f", "KeyF", { ctrlKey: true }), true],
    ["Cmd+G", key("g", "KeyG", { metaKey: true }), true],
    ["Cmd+P on another layout", key("з", "KeyP", { metaKey: true }), true],
    ["Cmd+U", key("u", "KeyU", { metaKey: true }), true],
    ["Cmd+C", key("c", "KeyC", { metaKey: true }), false],
    ["Cmd+V", key("v", "KeyV", { metaKey: true }), false],
    ["Cmd+A", key("a", "KeyA", { metaKey: true }), false],
    ["a plain r", key("r", "KeyR"), false],
    ["Ctrl with neither key nor code", { ctrlKey: true, metaKey: false }, false],
    ["Cmd+R without a key", { code: "KeyR", metaKey: true }, true],
    ["Ctrl with a key that is no text", { key: null as unknown as string, code: "KeyC", ctrlKey: true }, false],
    ["an event with nothing", {}, false],
  ])("%s is reserved: %s", (_name, event, reserved) => {
    expect(isReservedKey(event)).toBe(reserved);
  });

  it("follows the history: back after a move, forward after going back, a replace changes neither", () => {
    let trail: HistoryTrail = { keys: ["start"], index: 0 };
    const step = (key: string, type: NavigationType) => {
      trail = followHistory(trail, key, type);
      return [trail.index > 0, trail.index < trail.keys.length - 1];
    };
    expect(step("start", NavigationType.Pop)).toStrictEqual([false, false]);
    expect(step("a", NavigationType.Push)).toStrictEqual([true, false]);
    expect(step("b", NavigationType.Push)).toStrictEqual([true, false]);
    expect(step("a", NavigationType.Pop)).toStrictEqual([true, true]);
    expect(step("a2", NavigationType.Replace)).toStrictEqual([true, true]);
    expect(step("c", NavigationType.Push)).toStrictEqual([true, false]);
    expect(trail.keys).toStrictEqual(["start", "a2", "c"]);
    expect(step("unknown", NavigationType.Pop)).toStrictEqual([true, false]);
  });
});

describe("the splash", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const stage = (container: HTMLElement) => container.querySelector("[data-splash-root]")?.getAttribute("data-stage") ?? "gone";

  it.each([
    [true, 1_200, 1_420],
    [false, 3_000, 3_220],
  ])("ready at once %s: fades at %i ms and is gone at %i ms", async (ready, fade, gone) => {
    const { container } = render(<SplashScreen ready={ready} />);
    await act(() => vi.advanceTimersByTimeAsync(fade - 1));
    expect(stage(container)).toBe("in");
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(stage(container)).toBe("out");
    await act(() => vi.advanceTimersByTimeAsync(gone - fade - 1));
    expect(stage(container)).toBe("out");
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(stage(container)).toBe("gone");
  });
});

describe("the error boundary", () => {
  let telemetry: TelemetryRecord;
  beforeEach(() => {
    telemetry = recordTelemetry();
    vi.spyOn(console, "error").mockImplementation(() => undefined);
  });
  afterEach(() => {
    telemetry.restore();
    vi.restoreAllMocks();
  });

  function Broken(): never {
    throw new Error("no build for Blue Fox#EUW");
  }

  it("reports a view that throws and keeps showing its message after navigation", async () => {
    let go: ((path: string) => void) | undefined;
    function Navigator() {
      const navigate = useNavigate();
      go = (path) => void navigate(path);
      return null;
    }
    render(
      <MemoryRouter initialEntries={["/broken"]}>
        <Navigator />
        <ErrorBoundary>
          <Routes>
            <Route path="/broken" element={<Broken />} />
            <Route path="/fine" element={<p>fine</p>} />
          </Routes>
        </ErrorBoundary>
      </MemoryRouter>,
    );
    expect(screen.getByRole("alert").textContent).toBe("Something broke.no build for Blue Fox#EUW");
    expect(telemetry.errors).toHaveLength(1);
    expect(telemetry.errors[0]!.properties).toStrictEqual({
      source_handler: "react.error_boundary",
      component_stack: expect.stringContaining("Broken"),
      route: "/",
    });
    await act(async () => go!("/fine"));
    expect(screen.queryByText("fine")).toBeNull();
    expect(screen.getByRole("alert")).toBeTruthy();
  });
});

describe("the automatic navigation", () => {
  function snapshotStore(initialPhase: string) {
    let snapshot: ChampSelectSnapshot = { ...IDLE_SNAPSHOT, phase: initialPhase };
    const subscribers = new Set<() => void>();
    const store: LiveStore<ChampSelectSnapshot> = {
      get: () => snapshot,
      subscribe(callback) {
        subscribers.add(callback);
        return () => void subscribers.delete(callback);
      },
    };
    const phase = (next: string) =>
      act(() => {
        snapshot = { ...IDLE_SNAPSHOT, phase: next };
        subscribers.forEach((callback) => callback());
      });
    return { store, phase };
  }

  function harness(start: string, initialPhase = "None") {
    const { store, phase } = snapshotStore(initialPhase);
    const seen: string[] = [];
    let navigate: ((to: string | number) => void) | undefined;
    function Probe() {
      useAutoNavigation(store);
      const location = useLocation();
      const go = useNavigate();
      navigate = (to) => void (typeof to === "number" ? go(to) : go(to));
      useEffect(() => void seen.push(location.pathname), [location.key, location.pathname]);
      return null;
    }
    render(
      <MemoryRouter initialEntries={[start]}>
        <Probe />
      </MemoryRouter>,
    );
    return { phase, seen, go: (to: string | number) => act(async () => navigate!(to)) };
  }

  it("moves to the champion-select view for the live phases and back, by replace, when they end", async () => {
    const { phase, seen, go } = harness("/tierlist");
    await phase("ChampSelect");
    for (const next of ["GameStart", "InProgress", "Reconnect", "InProgress"]) await phase(next);
    expect(seen).toStrictEqual(["/tierlist", "/champ-select"]);
    await phase("None");
    expect(seen).toStrictEqual(["/tierlist", "/champ-select", "/tierlist"]);
    // The return replaced the champion-select entry: one step back is the first /tierlist.
    await go(-1);
    expect(seen.at(-1)).toBe("/tierlist");
  });

  it("stays where the user went during a live phase, and leads a stale champion-select entry home", async () => {
    const { phase, seen, go } = harness("/champ-select");
    expect(seen.at(-1)).toBe("/");
    await phase("ChampSelect");
    expect(seen.at(-1)).toBe("/champ-select");
    await go("/settings");
    await phase("None");
    expect(seen.at(-1)).toBe("/settings");
  });

  it("goes to the champion-select view when a redirect replaced the way there before it showed", async () => {
    // The home view sends the player to the saved account's profile, replacing "/": when the
    // account arrives in the commit in which the phase begins, that replace lands on the entry the
    // automatic navigation has just pushed.
    const { store, phase } = snapshotStore("None");
    const seen: string[] = [];
    let redirectTo: ((to: string) => void) | undefined;
    function Probe() {
      useAutoNavigation(store);
      const location = useLocation();
      useEffect(() => void seen.push(location.pathname), [location.key, location.pathname]);
      return null;
    }
    function Home() {
      const [target, setTarget] = useState<string | null>(null);
      redirectTo = setTarget;
      const navigate = useNavigate();
      useEffect(() => {
        if (target) void navigate(target, { replace: true });
      }, [target, navigate]);
      return null;
    }
    render(
      <MemoryRouter initialEntries={["/"]}>
        <Probe />
        <Routes>
          <Route path="/" element={<Home />} />
          <Route path="*" element={null} />
        </Routes>
      </MemoryRouter>,
    );
    await act(async () => {
      redirectTo!("/summoner-profile/euw1/Blue%20Fox/EUW");
      await phase("ChampSelect");
    });
    expect(seen.at(-1)).toBe("/champ-select");
    await phase("None");
    expect(seen.at(-1)).toBe("/summoner-profile/euw1/Blue%20Fox/EUW");
  });

  it("remembers nothing when the view was already shown as the phase began, and ends at home", async () => {
    const { phase, seen } = harness("/champ-select", "ChampSelect");
    expect(seen).toStrictEqual(["/champ-select"]);
    await phase("None");
    expect(seen).toStrictEqual(["/champ-select", "/"]);
  });
});
