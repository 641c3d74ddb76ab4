// The release bundle that the program embeds: one page script, no source maps, the carried
// fonts, a start page without inline script or style, and no trace of the fake bridge.
import { existsSync, readFileSync, readdirSync } from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { PAGE_TEST_DIR, WEB_DIR } from "./global-setup";

const DIST = path.resolve(WEB_DIR, "../dist");
// Texts only the fake bridge and its installer carry.
const FAKE_MARKERS = ["__PRAVIK_FAKE__", "__PRAVIK_SCENARIO__", "no pending call", "store path not allowed"];

function files(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) =>
    entry.isDirectory() ? files(path.join(dir, entry.name)) : [path.join(dir, entry.name)],
  );
}

function markersIn(dir: string): string[] {
  return files(dir).flatMap((file) => {
    const text = readFileSync(file, "latin1");
    return FAKE_MARKERS.filter((marker) => text.includes(marker)).map((marker) => `${path.relative(dir, file)}: ${marker}`);
  });
}

describe("the release bundle", () => {
  it("exists (make web builds it)", () => {
    expect(existsSync(path.join(DIST, "index.html")), `${DIST} is missing: run make web`).toBe(true);
  });

  it("carries no trace of the fake bridge, which the page-test bundle does", () => {
    expect(markersIn(DIST)).toStrictEqual([]);
    expect(markersIn(PAGE_TEST_DIR).length).toBeGreaterThan(0);
  });

  it("has one page script, one style sheet and no source maps", () => {
    const names = files(DIST).map((file) => path.relative(DIST, file));
    expect(names.filter((name) => name.endsWith(".js"))).toHaveLength(1);
    expect(names.filter((name) => name.endsWith(".css"))).toHaveLength(1);
    expect(names.filter((name) => name.endsWith(".map"))).toStrictEqual([]);
    const script = readFileSync(path.join(DIST, names.find((name) => name.endsWith(".js"))!), "utf8");
    expect(script).not.toContain("sourceMappingURL");
  });

  it("carries the six text font subsets and the wordmark font", () => {
    const fonts = files(DIST)
      .map((file) => path.basename(file))
      .filter((name) => /\.(woff2?|ttf)$/.test(name))
      .map((name) => name.replace(/-[\w-]{8}\.(woff2?|ttf)$/, ""))
      .sort();
    expect(fonts).toStrictEqual([
      "anton-sc-latin-400-normal",
      "ibm-plex-sans-cyrillic-ext-wght-normal",
      "ibm-plex-sans-cyrillic-wght-normal",
      "ibm-plex-sans-greek-wght-normal",
      "ibm-plex-sans-latin-ext-wght-normal",
      "ibm-plex-sans-latin-wght-normal",
      "ibm-plex-sans-vietnamese-wght-normal",
    ]);
  });

  it("starts from a page without inline script or style", () => {
    const html = readFileSync(path.join(DIST, "index.html"), "utf8");
    expect(html).toMatch(/<html lang="en" class="dark scroll-smooth">/);
    expect(html).toMatch(/<title>Pravik<\/title>/);
    expect(html).toMatch(/<body id="root"><\/body>/);
    expect(html).toMatch(/<link rel="icon" type="image\/svg\+xml" href="\/favicon.svg"/);
    const scripts = [...html.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script>/g)];
    expect(scripts).toHaveLength(1);
    expect(scripts[0]![1]).toMatch(/type="module" crossorigin src="\/assets\/index-[\w-]+\.js"/);
    expect(scripts[0]![2]).toBe("");
    expect(html).not.toMatch(/<style\b|\sstyle=/);
    expect(html).toMatch(/<link rel="stylesheet" crossorigin href="\/assets\/index-[\w-]+\.css">/);
  });
});
