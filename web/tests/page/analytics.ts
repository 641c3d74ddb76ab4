// The analytics host as a page test sees it: requests to ANALYTICS_ORIGIN never leave the browser;
// the test answers them and keeps the events the page's client posted.
import { gunzipSync } from "node:zlib";
import type { BrowserContext, Request } from "playwright-core";

export const ANALYTICS_ORIGIN = "https://analytics.pravik.test";
export const ANALYTICS_KEY = `phc_${"Pk7".repeat(14)}xy`;

export interface SentEvent {
  event: string;
  distinct_id?: string;
  properties: Record<string, unknown>;
}

// posthog-js posts JSON, often gzip-compressed.
function eventsOf(request: Request): SentEvent[] {
  const body = request.postDataBuffer();
  if (!body) return [];
  const gzip = body[0] === 0x1f && body[1] === 0x8b;
  const text = (gzip ? gunzipSync(body) : body).toString("utf8");
  const payload = JSON.parse(text) as SentEvent | SentEvent[] | { batch: SentEvent[] };
  if (Array.isArray(payload)) return payload;
  return "batch" in payload ? payload.batch : [payload];
}

export interface AnalyticsRecord {
  events: SentEvent[];
  // Every request to the host, as method and path.
  requests: string[];
}

export async function interceptAnalytics(context: BrowserContext): Promise<AnalyticsRecord> {
  const record: AnalyticsRecord = { events: [], requests: [] };
  await context.route(`${ANALYTICS_ORIGIN}/**`, async (route) => {
    const request = route.request();
    record.requests.push(`${request.method()} ${new URL(request.url()).pathname}`);
    if (request.method() === "POST") record.events.push(...eventsOf(request));
    await route.fulfill({ status: 200, contentType: "application/json", body: '{"status":"Ok"}' });
  });
  return record;
}
