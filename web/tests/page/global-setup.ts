// Once per run of the page tests: build the page-test bundle (production mode, the page-test
// entries), serve it with the release policy, and start one headless Chromium that every test
// file connects to.
import { spawnSync } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium, type BrowserServer } from "playwright-core";
import type { TestProject } from "vitest/node";
import { ANALYTICS_ORIGIN } from "./analytics";
import { startPageServer, type PageServer } from "./server";

export const WEB_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const PAGE_TEST_DIR = path.resolve(WEB_DIR, "../build/page-test");
const CHROMIUM = process.env.PRAVIK_CHROMIUM ?? "/usr/bin/chromium";

// Debian's Chromium on a closed network, as root: no sandbox, nothing in the background.
// Playwright gives every launch a fresh profile directory of its own.
const CHROMIUM_FLAGS = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

declare module "vitest" {
  export interface ProvidedContext {
    pageOrigin: string;
    browserEndpoint: string;
  }
}

function buildPageTestBundle() {
  const vite = path.join(WEB_DIR, "node_modules/vite/bin/vite.js");
  const result = spawnSync(process.execPath, [vite, "build", "--mode", "page-test", "--logLevel", "warn"], {
    cwd: WEB_DIR,
    env: { ...process.env, NODE_ENV: "production" },
    encoding: "utf8",
  });
  if (result.status !== 0) {
    throw new Error(`the page-test build failed:\n${result.stdout}\n${result.stderr}`);
  }
}

export default async function setup(project: TestProject) {
  buildPageTestBundle();
  let server: PageServer | undefined;
  let browser: BrowserServer | undefined;
  try {
    // The policy admits the analytics origin that tests intercept, as the shell's names its host.
    server = await startPageServer(PAGE_TEST_DIR, ANALYTICS_ORIGIN);
    browser = await chromium.launchServer({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_FLAGS });
  } catch (error) {
    await server?.close();
    throw error;
  }
  project.provide("pageOrigin", server.origin);
  project.provide("browserEndpoint", browser.wsEndpoint());
  return async () => {
    await browser?.close();
    await server?.close();
  };
}
