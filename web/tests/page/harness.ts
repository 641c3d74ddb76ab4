// What a page test uses: open one of the test pages in a fresh browser context with a scenario
// for the fake bridge, drive the fake from the test, and see what the page did (the calls it
// made, policy violations, errors).
import { chromium, type Browser, type BrowserContext, type Page } from "playwright-core";
import { inject } from "vitest";
import { ANALYTICS_KEY, ANALYTICS_ORIGIN, interceptAnalytics, type AnalyticsRecord } from "./analytics";
import type {
  FakeAnswer,
  FakeScenario,
  PendingCall,
  RecordedCall,
  RecordedListen,
} from "../fake-bridge/fake-bridge";

// A page of the page-test bundle: tests/page/pages/<name>.html.
export type TestPageName = string;

export interface Violation {
  directive: string;
  blocked: string;
}

declare global {
  interface Window {
    __PRAVIK_SCENARIO__?: FakeScenario;
    __PRAVIK_FAKE__?: import("../fake-bridge/fake-bridge").FakeControl;
    __pageViolations?: Violation[];
  }
}

let browser: Promise<Browser> | undefined;

const WEB_VIEW_USER_AGENT = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15";

function connect(): Promise<Browser> {
  browser ??= chromium.connect(inject("browserEndpoint"));
  return browser;
}

// The fake bridge inside the page, driven from the test.
export class FakeInPage {
  constructor(private readonly page: Page) {}

  calls(name?: string): Promise<RecordedCall[]> {
    return this.page.evaluate((n) => window.__PRAVIK_FAKE__!.calls(n), name);
  }

  listens(event?: string): Promise<RecordedListen[]> {
    return this.page.evaluate((e) => window.__PRAVIK_FAKE__!.listens(e), event);
  }

  answer(name: string, answer: FakeAnswer): Promise<void> {
    return this.page.evaluate(([n, a]) => window.__PRAVIK_FAKE__!.answer(n, a), [name, answer] as const);
  }

  answerOnce(name: string, answer: FakeAnswer): Promise<void> {
    return this.page.evaluate(([n, a]) => window.__PRAVIK_FAKE__!.answerOnce(n, a), [name, answer] as const);
  }

  pending(name?: string): Promise<PendingCall[]> {
    return this.page.evaluate((n) => window.__PRAVIK_FAKE__!.pending(n), name);
  }

  settle(id: number, answer: { value: unknown } | { reject: string }): Promise<void> {
    return this.page.evaluate(([i, a]) => window.__PRAVIK_FAKE__!.settle(i, a), [id, answer] as const);
  }

  emit(event: string, payload: unknown): Promise<number> {
    return this.page.evaluate(([e, p]) => window.__PRAVIK_FAKE__!.emit(e, p), [event, payload] as const);
  }

  listenerCount(event: string): Promise<number> {
    return this.page.evaluate((e) => window.__PRAVIK_FAKE__!.listenerCount(e), event);
  }

  storeFile(path: string): Promise<unknown> {
    return this.page.evaluate((p) => window.__PRAVIK_FAKE__!.storeFile(p), path);
  }

  refuseStoreWrites(path: string, error: string | null): Promise<void> {
    return this.page.evaluate(([p, e]) => window.__PRAVIK_FAKE__!.refuseStoreWrites(p, e), [path, error] as const);
  }
}

export interface OpenedPage {
  page: Page;
  context: BrowserContext;
  fake: FakeInPage;
  // Uncaught errors and console errors of the page so far.
  errors: string[];
  violations(): Promise<Violation[]>;
  // What the page's analytics client posted (with the `analytics` option).
  analytics: AnalyticsRecord;
  close(): Promise<void>;
}

export interface OpenOptions {
  // Added to the page's address, for pages that read what to show from it.
  query?: Record<string, string>;
  // The shell's configuration names the analytics host, whose requests the test answers.
  analytics?: boolean;
}

export async function openTestPage(name: TestPageName, scenario: FakeScenario = {}, options: OpenOptions = {}): Promise<OpenedPage> {
  // The analytics client drops the events of headless browsers, so pages that report show the
  // web view's kind of user agent.
  const context = await (await connect()).newContext({
    viewport: { width: 1080, height: 720 },
    ...(options.analytics ? { userAgent: WEB_VIEW_USER_AGENT } : {}),
  });
  const analytics = options.analytics ? await interceptAnalytics(context) : { events: [], requests: [] };
  if (options.analytics) {
    // Nor does an automated browser look like the web view to it.
    await context.addInitScript(() => {
      Object.defineProperty(Navigator.prototype, "webdriver", { get: () => false });
      Object.defineProperty(Navigator.prototype, "userAgentData", { get: () => undefined });
    });
  }
  if (options.analytics) {
    scenario = { ...scenario, config: { analyticsHost: ANALYTICS_ORIGIN, analyticsKey: ANALYTICS_KEY, ...scenario.config } };
  }
  // Both run before any page script, in the page's own world.
  await context.addInitScript((given: FakeScenario) => {
    Object.defineProperty(window, "__PRAVIK_SCENARIO__", { value: given });
    const violations: Violation[] = [];
    Object.defineProperty(window, "__pageViolations", { value: violations });
    document.addEventListener("securitypolicyviolation", (event) => {
      violations.push({ directive: event.effectiveDirective, blocked: event.blockedURI });
    });
  }, scenario);
  const page = await context.newPage();
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(error.message));
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(message.text());
  });
  const query = options.query ? `?${new URLSearchParams(options.query)}` : "";
  await page.goto(`${inject("pageOrigin")}/tests/page/pages/${name}.html${query}`);
  return {
    page,
    context,
    fake: new FakeInPage(page),
    errors,
    violations: () => page.evaluate(() => window.__pageViolations ?? []),
    analytics,
    close: () => context.close(),
  };
}

// Polls a condition until it holds; the deadline is generous because CI may have two cores.
export async function eventually<T>(
  read: () => Promise<T>,
  accept: (value: T) => boolean,
  { timeoutMs = 15_000, what = "the condition" }: { timeoutMs?: number; what?: string } = {},
): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  let last: T = await read();
  while (!accept(last)) {
    if (Date.now() > deadline) throw new Error(`${what} did not hold within ${timeoutMs} ms; last value: ${JSON.stringify(last)}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
    last = await read();
  }
  return last;
}
