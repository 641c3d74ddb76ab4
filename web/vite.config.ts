import { readdirSync } from "node:fs";
import path from "node:path";
import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

// Every HTML file in tests/page/pages is a page of the page-test bundle, named by its file.
const TEST_PAGES = "tests/page/pages";
const testPages = () =>
  Object.fromEntries(
    readdirSync(path.resolve(import.meta.dirname, TEST_PAGES))
      .filter((file) => file.endsWith(".html"))
      .map((file) => [file.replace(/\.html$/, ""), `${TEST_PAGES}/${file}`]),
  );

// The page's folders; unit tests sit beside the modules they test.
const SOURCE_DIRS = "{bridge,ui,filters,shell,persistence,telemetry,views,tests/fake-bridge}";

// Two builds:
// - the release bundle (default mode): ../dist, which the native build embeds into the program;
// - the page-test bundle (--mode page-test): ../build/page-test, the test pages under tests/page/
//   that install the fake bridge before the page starts. Only the Playwright tests load it; the
//   release bundle has no entry that could reach the fake.
export default defineConfig(({ mode }) => {
  const pageTest = mode === "page-test";
  return {
    plugins: [react(), tailwindcss()],
    build: {
      outDir: pageTest ? "../build/page-test" : "../dist",
      emptyOutDir: true,
      // The content security policy forbids inline scripts, so nothing may be inlined.
      assetsInlineLimit: 0,
      modulePreload: { polyfill: false },
      sourcemap: false,
      reportCompressedSize: false,
      rolldownOptions: pageTest ? { input: testPages() } : undefined,
    },
    // The development server of `make dev`, whose page the development build of the program loads
    // from http://localhost:1420/ (a fixed URL: another port would show nothing).
    server: { port: 1420, strictPort: true },
    test: {
      projects: [
        {
          extends: true,
          test: {
            name: "unit",
            environment: "jsdom",
            // One environment per worker instead of one per file: several times faster on two
            // cores. Tests therefore build their own stores, resolvers and query clients (the
            // create* factories) and undo what they install (fake bridge, telemetry sink).
            isolate: false,
            include: [`${SOURCE_DIRS}/**/*.test.{ts,tsx}`],
            setupFiles: ["tests/unit-setup.ts"],
            // Room for a machine busy with the page tests' browsers running beside.
            testTimeout: 30_000,
          },
        },
        {
          extends: true,
          test: {
            name: "page",
            environment: "node",
            include: ["tests/page/**/*.spec.ts"],
            globalSetup: ["tests/page/global-setup.ts"],
            // Each test starts a browser page and walks several steps; a loaded CI machine needs room.
            testTimeout: 90_000,
            hookTimeout: 60_000,
          },
        },
      ],
    },
  };
});
